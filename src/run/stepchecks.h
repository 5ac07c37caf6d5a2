// Checks of the output and discrete time steps against the integrator time step and the run
// length, and of the output offset against the stop time. The options dialog answers a failed
// check with a warning and the corrected value; the command line refuses the value.
#pragma once

#include "run/runsettings.h"

namespace tesmo {

// Each check tests, in this order, and stops at the first failure:
//  1. step < TimeStep: step := TimeStep, EStepTooSmall;
//  2. step > StopTime - StartTime: step := that run length, EStepTooLarge;
//  3. step not a whole multiple of TimeStep (within 1e-8): step := TimeStep, EStepNotMultiple.
// TimeStep comes from runSettings.RunOptions. The messages end with a blank.
void CheckOutputStep(const RunSettings& runSettings, double& step);
void CheckDiscreteStep(const RunSettings& runSettings, double& step);

// Raises Exception "Output offset is greater than simulation length. " when offset > StopTime.
void CheckOutputOffset(const RunSettings& runSettings, double offset);

}  // namespace tesmo
