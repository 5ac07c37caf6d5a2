// Drawing from tesmo-cli: the pictures are drawn by tesmo-plot, the desktop program's chart
// without its windows, since tesmo-cli itself has no Qt.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tesmo::cli {

// tesmo-plot: $TESMO_PLOT if set; else beside this program, or where the build puts it
// (../desktop/tesmo-plot from src/app/cli); else on the PATH. nullopt when none is found.
std::optional<std::string> FindPlotProgram();

// Runs the program with the arguments (no shell), its standard output discarded, and waits;
// its exit status, or -1 when it could not be started.
int RunProgram(const std::string& program, const std::vector<std::string>& args);

}  // namespace tesmo::cli
