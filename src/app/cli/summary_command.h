// `tesmo-cli summary`: the annual summary of an output file, one row per model year, as an
// aligned table or as JSON.
#pragma once

#include <ostream>
#include <string>

namespace CLI {
class App;
}

namespace tesmo::cli {

struct SummaryArgs {
    std::string outFile;
    bool json = false;
};

CLI::App* AddSummaryCommand(CLI::App& app, SummaryArgs& args);
int ExecuteSummaryCommand(const SummaryArgs& args, std::ostream& out);

}  // namespace tesmo::cli
