// `tesmo-cli calibrate`: fits free parameters of a site to observations (FLUXNET daily or a
// plain CSV) and writes the fitted parameter file, a report, a before/after picture and, on
// request, a posterior sample.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "site_args.h"

namespace CLI {
class App;
}

namespace tesmo::cli {

// The options as typed; an empty text means "not given".
struct CalibrateArgs {
    std::string parFile;
    std::string driverFile;
    std::vector<std::string> observations;
    std::vector<std::string> free;
    std::string start = "1";
    std::string stop;
    std::string outPar;

    // The streams.
    std::vector<std::string> fit;        // symbols to fit; none: every observed quantity
    std::vector<std::string> weight;     // SYMBOL=W
    std::vector<std::string> aggregate;  // [SYMBOL=]day|month|year
    std::vector<std::string> minValid;   // [SYMBOL=]FRACTION
    std::vector<std::string> sigma;      // [SYMBOL=]file|ml
    std::string format = "auto";
    std::string minQuality;
    SiteArgs site;

    // The fit.
    std::string method = "bobyqa";
    std::string starts = "4";
    std::string design = "sobol";
    int jobs = 0;
    std::string maxRuns = "2000";
    std::string seed = "1";
    bool noUncertainty = false;

    // The posterior.
    std::string mcmc;  // generations per chain
    std::string chains = "3";
    std::string burnIn;
    std::string thin = "1";
    std::string posterior;

    std::string report;
    std::string plot;
    bool quiet = false;
};

CLI::App* AddCalibrateCommand(CLI::App& app, CalibrateArgs& args);

// Reads the files, fits, writes. Returns the exit status (130 when cancelled with Ctrl-C, after
// the best values so far are written, marked as such in the report).
int ExecuteCalibrate(const CalibrateArgs& args, std::ostream& out, std::ostream& err,
                     bool errIsTerminal);

}  // namespace tesmo::cli
