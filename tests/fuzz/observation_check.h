// What an observation reader hands on: finite days and values of quantities the model has,
// standard deviations that are positive or absent, qualities that are fractions or absent.
#pragma once

#include "sitedata/observations.h"

namespace tesmo::fuzz {

void CheckObservations(const ObservationSet& set, double minQuality);

}  // namespace tesmo::fuzz
