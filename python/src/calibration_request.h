// What Site.calibrate asks for, as tesmo/calibration.py hands it over (each keyword already of
// its Python type), and the core's calibration problem and options made from it with the
// checks and messages of tesmo-cli calibrate, the options named as the keywords.
#pragma once

#include <pybind11/pybind11.h>

#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "site_core.h"
#include "study/calibration.h"

namespace tesmo::python {

// A table of observations from a frame: its name, the model day of each row, and its columns
// as (symbol, values, standard deviations or empty).
using FrameColumns = std::vector<std::tuple<std::string, std::vector<double>, std::vector<double>>>;
using FrameObservations = std::tuple<std::string, std::vector<double>, FrameColumns>;

// A per-stream setting: ("", value) for every stream, (symbol, value) for one.
template <class T>
using PerStream = std::vector<std::pair<std::string, T>>;

// What tesmo/calibration.py hands over, each keyword already of its Python type.
struct CalibrateRequest {
    std::string origin;                          // the date of time 1, or empty
    std::vector<pybind11::object> observations;  // paths (str) and FrameObservations
    std::string format = "auto";
    double minQuality = 0.8;
    std::string freeFile;
    std::vector<std::tuple<std::string, double, double>> free;
    std::vector<std::string> freeHalf;  // 50 % either way of the site's value
    std::vector<std::string> fit;
    PerStream<double> weight;
    PerStream<std::string> aggregate;
    PerStream<double> minValid;
    PerStream<std::string> sigma;
    std::optional<double> start;
    std::optional<double> stop;
    std::string method = "bobyqa";
    long starts = 4;
    std::string design = "sobol";
    long maxRuns = 2000;
    long long seed = 1;
    int jobs = 0;
    bool uncertainty = true;
    std::optional<long> mcmc;
    long chains = 3;
    std::optional<long> burnIn;
    long thin = 1;
    double progressSeconds = 0.25;
};

// Reads the observation files, makes the frames' tables and the free parameters, and builds
// the problem. Refuses (OptionError, or the readers' and the study's errors) before any run.
CalibrationProblem MakeCalibrationProblem(const SiteCore& site, const CalibrateRequest& q);
// The method, starts, budget, seed, threads, uncertainty and posterior; OptionError for a
// value the calibration cannot use.
CalibrationOptions MakeCalibrationOptions(const CalibrateRequest& q);

void RegisterCalibrateRequest(pybind11::module_& m);

}  // namespace tesmo::python
