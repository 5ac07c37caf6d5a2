// Adaptive fourth-order Runge-Kutta integration with step-doubling error control.
#pragma once

#include "model/types.h"

namespace tesmo {

class Model;

// Carries ystart[1..n] from x1 to x2. h1 is the first step to try and, on return, the step
// that the error control proposes next. On any exception ystart and h1 keep their values.
// Raises EIntStepTooSmall or ETooManySteps; faults of the equations other than a division by
// zero pass through.
void ODEIntegrator(Model& m, StateVector& ystart, int n, double& h1, double x1, double x2,
                   double eps, double hmin, const DriverTable& drivers,
                   const ParameterTable& parameters, int& nok, int& nbad);

}  // namespace tesmo
