// `tesmo-cli run`: one simulation run from a parameter file and a driver file into an output
// file, with every run and output option on the command line.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "model/types.h"
#include "run/balance.h"
#include "run/runsettings.h"
#include "site_args.h"

namespace CLI {
class App;
}

namespace tesmo::cli {

// The options as typed; an empty text means "not given".
struct RunArgs {
    std::string parFile;
    std::string driverFile;
    std::string outFile;
    std::string start = "1";
    std::string stop;
    std::string timeStep;
    std::string discreteStep;
    std::string outputStep;
    std::string outputOffset;
    bool endOnly = false;
    bool append = false;
    std::string initialDriveTime;
    bool useRunTime = false;
    std::string repeatEvery;
    std::string resetEvery;
    std::string steadyPercent;
    std::string steadyEvery;
    std::vector<std::string> hold;
    std::vector<std::string> reset;
    std::vector<std::string> balanceTolerance;  // "R" for every element or "C=R", "N=R", "W=R"
    bool strictBalance = false;
    SiteArgs site;  // the calendar and location of a .csv or .nc table
    bool quiet = false;
};

CLI::App* AddRunCommand(CLI::App& app, RunArgs& args);

// The run settings of the options, and the hold and reset marks put on the states of
// `stat`, refusing (UsageError) every value the run cannot use, with the step checks' own
// messages. Leaves the values of the table alone.
void ApplyRunArgs(const RunArgs& args, RunSettings& runSettings, statearray& stat);

// The end of a run's report on its balance: the closure lines (unless `quiet`) and, with
// `strict`, the error of a balance beyond its tolerance. The warning itself came from the run.
// Returns kExitFailed when `strict` and an element went beyond its tolerance, else kExitOk.
int ReportBalance(const std::optional<BalanceReport>& balance, bool quiet, bool strict,
                  std::ostream& err);

// Reads the parameter file, runs, reports. Returns the exit status.
int ExecuteRun(const RunArgs& args, std::ostream& out, std::ostream& err, bool errIsTerminal);

}  // namespace tesmo::cli
