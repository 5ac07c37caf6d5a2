// `tesmo-cli export`: an output file (.out) converted to CSV or CF NetCDF.
#pragma once

#include <ostream>
#include <string>

#include "site_args.h"

namespace CLI {
class App;
}

namespace tesmo::cli {

struct ExportArgs {
    std::string outFile;
    std::string target;
    SiteArgs site;
    bool quiet = false;
};

CLI::App* AddExportCommand(CLI::App& app, ExportArgs& args);
int ExecuteExport(const ExportArgs& args, std::ostream& out, std::ostream& err);

}  // namespace tesmo::cli
