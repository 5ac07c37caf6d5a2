/*
 * Evaluates every process once at a single time outside a run: it reads the drivers at that time,
 * then runs one process calculation without the discrete update.
 */
#include "run/calculateprocesses.h"

#include "fileio/drivercursor.h"
#include "model/equations.h"
#include "model/fpenv.h"

namespace tesmo {

void CalculateProcesses(const DriverSeries& drivers, const RunSettings& runSettings, double time,
                        const ParameterTable& par, statearray& stat, DriverTable& drive,
                        ProcessTable& proc) {
    const StandardFloatingPoint environment;
    DriverCursor cursor(drivers);
    cursor.Get(drive, time, runSettings.StopTime);
    EvalContext ctx;
    ctx.StartTime = runSettings.StartTime;
    ctx.DiscreteStep = runSettings.RunOptions.DiscreteStep;
    // The final false skips the discrete update; ctx.StartTime lets this evaluation apply the
    // yearly reset when `time` equals the run's start time.
    ProcessCalcs(ctx, drive, par, stat, time, proc, false);
}

}  // namespace tesmo
