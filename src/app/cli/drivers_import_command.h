// `tesmo-cli drivers import`: a driver file and its site description from a daily weather
// file (Daymet single-pixel CSV or a plain daily CSV), deriving the drivers the file lacks.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace tesmo::cli {

struct DriversImportArgs {
    std::string input;
    std::string out;
    std::string format = "auto";
    std::vector<std::string> columns;
    std::vector<std::string> where;
    std::string from;
    std::string to;
    std::string latitude;
    std::string longitude;
    std::string elevation;
    std::string co2;
    std::string ndep;
    std::string nh4Share;
    std::string krs;
    std::string soilTau;
    std::string soilDamping;
    std::string maxGap;
    std::string missingPrcp = "refuse";
    bool quiet = false;
};

// Adds "drivers" with its subcommand "import"; returns "import".
CLI::App* AddDriversImportCommand(CLI::App& app, DriversImportArgs& args);
int ExecuteDriversImport(const DriversImportArgs& args, std::ostream& out, std::ostream& err);

}  // namespace tesmo::cli
