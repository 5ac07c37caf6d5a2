// Runs a golden case in this process, through the core's own functions rather than the
// program, so that several can run at once on threads. Only this adapter follows changes of
// the core's interface; the golden tests themselves stay as they are.
#pragma once

#include <string>
#include <vector>

namespace tesmo::testing {

// `args` as for `tesmo-cli run` (GoldenRunArgs); throws on any failure.
void RunCaseInProcess(const std::vector<std::string>& args);

}  // namespace tesmo::testing
