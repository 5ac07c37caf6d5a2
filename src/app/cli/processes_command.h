// `tesmo-cli processes`: every process value at one time, from a parameter file and the
// drivers of a driver file at that time, as the parameter editor calculates them.
#pragma once

#include <ostream>
#include <string>

namespace CLI {
class App;
}

namespace tesmo::cli {

struct ProcessesArgs {
    std::string parFile;
    std::string driverFile;
    std::string start = "1";
    std::string time;  // empty: the start time
    bool json = false;
};

CLI::App* AddProcessesCommand(CLI::App& app, ProcessesArgs& args);
int ExecuteProcesses(const ProcessesArgs& args, std::ostream& out, std::ostream& err);

}  // namespace tesmo::cli
