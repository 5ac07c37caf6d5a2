// `tesmo-cli sensitivity`: which parameters matter for which outputs, by Morris screening,
// Sobol indices or PEcAn's one-at-a-time analysis, over the same ensemble machinery (threads,
// MPI ranks): a CSV of indices and a bar chart per output, and the runs themselves.
#pragma once

#include <ostream>
#include <string>

#include "study_args.h"

namespace CLI {
class App;
}

namespace tesmo {
class MemberExecutor;
}

namespace tesmo::cli {

struct SensitivityArgs {
    StudyRunArgs run;
    FreeArgs free;
    std::string method;
    std::string trajectories = "20";
    std::string levels = "4";
    std::string n = "1024";
    std::string bootstrap = "1000";
    std::string fit = "spline";
    std::string seed = "1";
    std::string out;
    bool noPlot = false;
};

CLI::App* AddSensitivityCommand(CLI::App& app, SensitivityArgs& args);

int ExecuteSensitivity(const SensitivityArgs& args, MemberExecutor* executor, std::ostream& out,
                       std::ostream& err, bool errIsTerminal);

}  // namespace tesmo::cli
