#include "run/calculateprocesses.h"

#include "fileio/driverfile.h"
#include "model/equations.h"
#include "model/exceptions.h"
#include "model/model.h"

namespace tesmo {

void CalculateProcesses(Model& m, const std::string& driverFileName) {
    if (!OpenDriverFile(m, driverFileName, m.ModelDef.NumDrivers, m.drive, false)) {
        EInOutError error(kFileNotFound);
        error.SetLocation(driverFileName, 0);
        throw error;
    }
    try {
        m.PrevDriverTime = 0;
        m.NextDriverTime = 0;
        GetCurrentDrivers(m, m.drive, m.CalcTime);
    } catch (...) {
        m.DriverFile.CloseQuietly();
        throw;
    }
    CloseDriverFile(m);
    EvalContext ctx{m.StartTime, m.RunOptions.DiscreteStep, m.YearRollover};
    ProcessCalcs(ctx, m.drive, m.par, m.stat, m.CalcTime, m.proc, false);
}

}  // namespace tesmo
