// The command line of tesmo-cli: its subcommands, their options and the exit status.
#pragma once

#include <ostream>

namespace tesmo {
class MemberExecutor;
}

namespace tesmo::cli {

// Parses the arguments, runs the chosen subcommand and returns the exit status. Help and
// results go to `out`, messages and errors to `err`. `errIsTerminal` turns on the run's
// progress bar. `members` runs the members of ensembles and sensitivity analyses: the ranks
// of an MPI job; this process's threads when null.
int RunCli(int argc, const char* const* argv, std::ostream& out, std::ostream& err,
           bool errIsTerminal, MemberExecutor* members = nullptr);

}  // namespace tesmo::cli
