// The command line of tesmo-cli: its subcommands, their options and the exit status.
#pragma once

#include <ostream>

namespace tesmo::cli {

// Parses the arguments, runs the chosen subcommand and returns the exit status. Help and
// results go to `out`, messages and errors to `err`. `errIsTerminal` turns on the run's
// progress bar.
int RunCli(int argc, const char* const* argv, std::ostream& out, std::ostream& err,
           bool errIsTerminal);

}  // namespace tesmo::cli
