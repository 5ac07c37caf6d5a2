#include "run/calculateprocesses.h"

#include "fileio/drivercursor.h"
#include "model/equations.h"
#include "model/fpenv.h"

namespace tesmo {

void CalculateProcesses(const DriverSeries& drivers, const RunSettings& spec, double time,
                        const ParameterTable& par, statearray& stat, DriverTable& drive,
                        ProcessTable& proc) {
    const StandardFloatingPoint environment;
    DriverCursor cursor(drivers);
    cursor.Get(drive, time, spec.StopTime);
    EvalContext ctx;
    ctx.StartTime = spec.StartTime;
    ctx.DiscreteStep = spec.RunOptions.DiscreteStep;
    ProcessCalcs(ctx, drive, par, stat, time, proc, false);
}

}  // namespace tesmo
