// `tesmo-cli init-par`: a parameter file with every state and parameter at 0, to fill in.
#pragma once

#include <ostream>
#include <string>

namespace CLI {
class App;
}

namespace tesmo::cli {

struct InitParArgs {
    std::string file;
    bool force = false;
};

CLI::App* AddInitParCommand(CLI::App& app, InitParArgs& args);
int ExecuteInitPar(const InitParArgs& args, std::ostream& out, std::ostream& err);

}  // namespace tesmo::cli
