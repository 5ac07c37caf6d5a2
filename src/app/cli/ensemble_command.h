// `tesmo-cli ensemble`: many runs of one site whose members set parameters and initial states
// from a design file or a sampled design, results streamed in member order to a tidy CSV or a
// NetCDF file with a status table of every member; `--shard I/N` runs a part of the design and
// `tesmo-cli ensemble merge` joins the parts.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "study_args.h"

namespace CLI {
class App;
}

namespace tesmo {
class MemberExecutor;
}

namespace tesmo::cli {

struct EnsembleArgs {
    StudyRunArgs run;
    std::string design;
    std::string sample;
    std::string n;
    FreeArgs free;
    std::string seed = "1";
    std::string aggregate = "year";
    std::string out;
    std::string shard;
    bool failFast = false;
    // ensemble merge
    std::vector<std::string> shards;
    std::string mergeOut;
};

struct EnsembleCommand {
    CLI::App* ensemble = nullptr;
    CLI::App* merge = nullptr;
};

EnsembleCommand AddEnsembleCommand(CLI::App& app, EnsembleArgs& args);

// `executor` runs the members (threads when null). Returns the exit status.
int ExecuteEnsemble(const EnsembleArgs& args, MemberExecutor* executor, std::ostream& out,
                    std::ostream& err, bool errIsTerminal);
int ExecuteEnsembleMerge(const EnsembleArgs& args, std::ostream& out, std::ostream& err);

}  // namespace tesmo::cli
