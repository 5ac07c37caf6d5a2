// The process calculation outside a run: all processes once at one time, from the drivers of a
// driver series at that time, as the parameter editor shows them.
#pragma once

#include "fileio/driverseries.h"
#include "model/types.h"
#include "run/runsettings.h"

namespace tesmo {

// Reads the drivers at `time` from the series (from its first row, as a run starts) into
// `drive` and evaluates the processes once into `proc`, without the discrete update, with the
// yearly reset when `time` is the run's start time. Like every evaluation it stores the reset
// and the clamp of negative pools in `stat`. runSettings.StopTime bounds the driver search as in a
// run. Sets the floating-point environment of a run for the call.
void CalculateProcesses(const DriverSeries& drivers, const RunSettings& runSettings, double time,
                        const ParameterTable& par, statearray& stat, DriverTable& drive,
                        ProcessTable& proc);

}  // namespace tesmo
