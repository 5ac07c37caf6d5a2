// What `ensemble` and `sensitivity` share on the command line: the site and its run span, the
// outputs, the free parameters, the threads, and running the members with a progress bar and
// Ctrl-C.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "study/ensemble.h"
#include "study/ensembledesign.h"
#include "study/freeparams.h"
#include "study/memberexecutor.h"

namespace CLI {
class App;
}

namespace tesmo::cli {

struct StudyRunArgs {
    std::string parFile;
    std::string driverFile;
    std::string start = "1";
    std::string stop;
    std::vector<std::string> outputs;
    int jobs = 0;
    bool quiet = false;
};

// --par, --drivers, --start, --stop, --outputs, --jobs, --quiet. `required` marks --par and
// --drivers as required (a command with a subcommand checks them itself).
void AddStudyRunOptions(CLI::App* cmd, StudyRunArgs& args, bool required = true);

// The site, the run span (stop by default the day after the driver data's last row, so the
// run covers every row) and the outputs. UsageError for values that cannot be used; the
// readers' errors for the files. Warnings about the parameter file go to `err`.
EnsembleSetup LoadStudySetup(const StudyRunArgs& args, Aggregate aggregate, std::ostream& err);

struct FreeArgs {
    std::vector<std::string> free;
    std::string spread = "20";
};

// --free (repeatable) and --spread.
void AddFreeOptions(CLI::App* cmd, FreeArgs& args, const std::string& group);

// Each --free is a file of `SYMBOL LOWER UPPER` lines, `SYMBOL=LOWER:UPPER`, or a bare symbol,
// which varies the site's value by --spread percent either way. Parameters and states.
ParameterSpace LoadFreeParameters(const FreeArgs& args, const SiteValues& site);

// "3/8" -> {3, 8}; UsageError unless 1 <= I <= N.
std::pair<std::size_t, std::size_t> ParseShard(const std::string& text);

// Runs the plan on `executor` (threads when null) with a progress bar on `err` when `draw`,
// and Ctrl-C as a cancel.
ExecuteSummary RunMembers(MemberExecutor* executor, const MemberPlan& plan,
                          const MemberConsumer& consume, ExecuteOptions options, std::ostream& err,
                          bool draw, const std::string& noun);

// "2 threads", or "2 MPI ranks x 2 threads" under MPI.
std::string ParallelText(MemberExecutor* executor, int jobs);

}  // namespace tesmo::cli
