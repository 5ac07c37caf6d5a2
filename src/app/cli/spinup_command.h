// `tesmo-cli spinup`: cycles a site's driver record until the chosen pools stop drifting, and
// writes the end states as a parameter file.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "study/spinup.h"

namespace CLI {
class App;
}

namespace tesmo::cli {

// The options as typed; an empty text means "not given".
struct SpinupArgs {
    std::string parFile;
    std::string driverFile;
    std::string outPar;
    std::vector<std::string> pools;
    std::vector<std::string> tolerances;
    std::string maxYears;
    std::string cycleDays;
    std::string report;
    std::string plot;
    bool accelerate = false;
    bool quiet = false;
};

CLI::App* AddSpinupCommand(CLI::App& app, SpinupArgs& args);

// The spin-up options of the arguments; UsageError for values that cannot be used.
SpinupOptions SpinupOptionsOf(const SpinupArgs& args);

int ExecuteSpinup(const SpinupArgs& args, std::ostream& out, std::ostream& err, bool errIsTerminal);

}  // namespace tesmo::cli
