// `tesmo-cli compare`: an output file against observations (FLUXNET daily or a plain CSV):
// per quantity the points used, bias, RMSE, R^2, Nash-Sutcliffe efficiency and the Gaussian
// log-likelihood, as a table or JSON, and optionally a picture and the pairs.
#pragma once

#include <ostream>
#include <string>

#include "site_args.h"

namespace CLI {
class App;
}

namespace tesmo::cli {

struct CompareArgs {
    std::string outFile;
    std::string observations;
    std::string format = "auto";
    std::string aggregate = "day";
    std::string minValid;
    std::string minQuality;
    std::string plot;
    std::string pairs;
    SiteArgs site;
    bool json = false;
};

CLI::App* AddCompareCommand(CLI::App& app, CompareArgs& args);
int ExecuteCompare(const CompareArgs& args, std::ostream& out, std::ostream& err);

}  // namespace tesmo::cli
