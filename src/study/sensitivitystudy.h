// A sensitivity analysis of the model by one of three methods, as tables: the design of runs
// in the unit cube for the method, and, from the runs' outputs, one table of indices per
// output with the bars that picture it. The estimators are those of morris.h, sobolindices.h
// and oat.h; this file only chooses, names and lays out their figures.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "study/freeparams.h"
#include "study/matrix.h"
#include "study/morris.h"
#include "study/oat.h"
#include "study/samplestats.h"
#include "study/sobolindices.h"

namespace tesmo {

enum class SensitivityMethod { Morris, Sobol, Oat };

std::optional<SensitivityMethod> ParseSensitivityMethod(std::string_view name);
std::string_view SensitivityMethodName(SensitivityMethod method);

struct SensitivityOptions {
    SensitivityMethod method = SensitivityMethod::Morris;
    std::size_t trajectories = 20;   // Morris: r
    int levels = 4;                  // Morris: p
    std::size_t baseSamples = 1024;  // Sobol: N, N (d + 2) runs
    OatFit fit = OatFit::MonotoneSpline;
    BootstrapOptions bootstrap;  // Morris and Sobol intervals
    std::uint64_t seed = 1;
};

// The runs of an analysis over d parameters: the design in the unit cube and what the analysis
// needs of it.
struct SensitivityDesign {
    SensitivityOptions options;
    MorrisDesign morris;
    SaltelliDesign sobol;
    OatDesign oat;

    const Matrix& Unit() const;
    std::size_t Runs() const { return Unit().Rows(); }
};

SensitivityDesign MakeSensitivityDesign(std::size_t parameters, const SensitivityOptions& options);

// A series of bars: one value per parameter, with its interval where the method gives one.
struct BarSeries {
    std::string name;
    std::vector<double> value;
    std::vector<double> low;  // empty without intervals
    std::vector<double> high;
};

// The indices of one output: a row per parameter, a column per figure.
struct IndexTable {
    std::string output;
    std::vector<std::string> parameters;
    std::vector<std::string> columns;
    Matrix values;                   // parameters x columns
    std::vector<BarSeries> bars;     // the first is the measure the parameters are ranked by
    std::string measure;             // what the bars show, for a title ("mu*", ...)
    std::vector<std::string> notes;  // per output: runs used, variance, ...
};

// One table per output (a column of `outputs`, one row per run of the design; NaN for runs
// that failed), named by `outputNames`.
std::vector<IndexTable> AnalyseSensitivity(const SensitivityDesign& design,
                                           const ParameterSpace& space, const Matrix& outputs,
                                           const std::vector<std::string>& outputNames);

// The parameters in decreasing order of the first bar series (NaN last).
std::vector<std::size_t> RankByFirstSeries(const IndexTable& table);

}  // namespace tesmo
