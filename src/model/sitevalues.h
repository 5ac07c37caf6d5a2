// The values that describe one site: every parameter, every initial state with its hold and
// reset marks, and the total residual that parameter files carry. A plain value, cheap to copy:
// studies make one per member and change it freely; runs only read it.
#pragma once

#include "model/catalogue.h"
#include "model/types.h"

namespace tesmo {

struct SiteValues {
    ParameterTable par = TheCatalogue().par;  // entries 1..NumParameters
    statearray stat = TheCatalogue().stat;    // entries 1..NumStates, with their marks
    // The goodness of fit a calibration left in the parameter file; 999 when it holds none.
    double residual = 0.0;
};

}  // namespace tesmo
