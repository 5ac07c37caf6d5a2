// What tesmo-cli tells the shell, and the error for command-line values it cannot use.
#pragma once

#include <stdexcept>

namespace tesmo::cli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;        // the run or a file operation failed
inline constexpr int kExitUsage = 2;         // an option value was refused
inline constexpr int kExitNotConverged = 3;  // a spin-up reached its year limit first
inline constexpr int kExitCancelled = 130;   // stopped by Ctrl-C, as shells report SIGINT

// An option value that cannot be used; the text names the option and says why.
class UsageError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

}  // namespace tesmo::cli
