/*
 * Builds the one-at-a-time design as probabilities in the unit cube and turns the outputs of its
 * runs into per-parameter indices. OatSample checks the deviates and fills the design matrix.
 * AnalyseOat maps each run back to parameter values, fits a line or monotone spline per output and
 * parameter, and summarises that curve over a 1000-point quantile grid of the parameter.
 */
#include "study/oat.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <string>

#include "study/monotonespline.h"
#include "study/normal.h"
#include "study/samplestats.h"
#include "study/studyerror.h"

namespace tesmo {

namespace {

constexpr std::size_t kGrid = 1000;

// The least-squares line through the points.
struct Line {
    double intercept, slope;
    double operator()(double x) const { return intercept + slope * x; }
};
// Ordinary least squares on centred sums; x and y are paired by index.
Line FitLine(const std::vector<double>& x, const std::vector<double>& y) {
    const double mx = Mean(x), my = Mean(y);
    double sxy = 0.0, sxx = 0.0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        sxy += (x[i] - mx) * (y[i] - my);
        sxx += (x[i] - mx) * (x[i] - mx);
    }
    const double slope = sxy / sxx;
    return {my - slope * mx, slope};
}

}  // namespace

OatDesign OatSample(std::size_t parameters, std::vector<double> deviates) {
    if (parameters == 0 || deviates.empty()) {
        throw EStudyError("A one-at-a-time analysis needs at least one parameter and one deviate");
    }
    // Sorting makes any duplicates adjacent, so one pass comparing neighbours finds them, and
    // orders each parameter's rows by deviate: {1, -1} becomes {-1, 1}.
    std::sort(deviates.begin(), deviates.end());
    for (std::size_t k = 0; k < deviates.size(); ++k) {
        if (!std::isfinite(deviates[k]) || deviates[k] == 0.0 ||
            (k > 0 && deviates[k] == deviates[k - 1])) {
            throw EStudyError("One-at-a-time deviates must be finite, distinct and not zero");
        }
    }
    OatDesign design;
    design.parameters = parameters;
    design.deviates = std::move(deviates);
    for (double z : design.deviates)
        design.probabilities.push_back(NormalCdf(z));
    // Every cell starts at probability 0.5, the median; with 2 parameters and 6 deviates this
    // gives 13 rows.
    design.unit = Matrix(1 + parameters * design.deviates.size(), parameters, 0.5);
    for (std::size_t j = 0; j < parameters; ++j) {
        for (std::size_t k = 0; k < design.deviates.size(); ++k) {
            // Only parameter j's own column moves in its rows; every other parameter stays at its
            // median.
            design.unit(design.Row(j, k), j) = design.probabilities[k];
        }
    }
    return design;
}

std::vector<std::vector<OatIndex>> AnalyseOat(const OatDesign& design, const ParameterSpace& space,
                                              const Matrix& outputs, OatFit fit) {
    if (outputs.Rows() != design.Runs() || space.Size() != design.parameters) {
        throw EStudyError(
            "One-at-a-time analysis: the outputs or parameters do not fit the "
            "design");
    }
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::size_t d = design.parameters, nk = design.deviates.size();
    // The run points of each parameter, in increasing order: the deviates below the median,
    // the median, those above.
    const auto below = static_cast<std::size_t>(
        std::lower_bound(design.deviates.begin(), design.deviates.end(), 0.0) -
        design.deviates.begin());

    std::vector<std::vector<OatIndex>> result(outputs.Cols(), std::vector<OatIndex>(d));
    for (std::size_t j = 0; j < d; ++j) {
        const FreeParameter& p = space[j];
        std::vector<double> grid(kGrid);
        for (std::size_t g = 0; g < kGrid; ++g) {
            // Midpoints of equal-probability slices: g = 0 gives probability 0.0005 and g = 999
            // gives 0.9995.
            grid[g] = p.FromUnit((static_cast<double>(g) + 0.5) / kGrid);
        }
        const double gridMean = Mean(grid);
        const double cv = std::sqrt(SampleVariance(grid)) / gridMean;
        std::vector<std::size_t> rows;
        for (std::size_t k = 0; k < nk; ++k) {
            // below counts the negative deviates, so row 0 goes just before the first positive
            // one. For -3 … 3, below is 3 and the order is R(j,0), R(j,1), R(j,2), 0, R(j,3) and
            // so on.
            if (k == below) rows.push_back(0);
            rows.push_back(design.Row(j, k));
        }
        // When every deviate is negative, the loop never reaches k == below, so the median run
        // goes last.
        if (below == nk) rows.push_back(0);

        for (std::size_t out = 0; out < outputs.Cols(); ++out) {
            OatIndex& index = result[out][j];
            index.parameterCv = cv;
            std::vector<double> x, y;
            for (std::size_t r : rows) {
                const double value = p.FromUnit(design.unit(r, j));
                index.values.push_back(value);
                index.outputs.push_back(outputs(r, out));
                // Failed runs stay in values and outputs for reporting but are left out of the
                // fitted points.
                if (std::isfinite(outputs(r, out))) {
                    x.push_back(value);
                    y.push_back(outputs(r, out));
                }
            }
            // The median run is shared by every parameter, so its failure blanks this output for
            // all of them.
            if (!std::isfinite(outputs(0, out)) || x.size() < 2) {
                index.sensitivity = index.elasticity = index.variance = nan;
                continue;
            }
            std::vector<double> curve(kGrid);
            const double median = p.Median();
            if (fit == OatFit::Linear) {
                const Line line = FitLine(x, y);
                index.sensitivity = line.slope;
                for (std::size_t g = 0; g < kGrid; ++g)
                    curve[g] = line(grid[g]);
            } else {
                const MonotoneSpline spline(x, y);
                // The spline's slope is taken at the parameter's median, matching the point where
                // every other parameter was held.
                index.sensitivity = spline.Derivative(median);
                for (std::size_t g = 0; g < kGrid; ++g)
                    curve[g] = spline(grid[g]);
            }
            // The slope is scaled by the ratio of the mean parameter to the mean fitted output,
            // both taken over the same quantile grid.
            index.elasticity = index.sensitivity * gridMean / Mean(curve);
            index.variance = SampleVariance(curve);
        }
    }
    for (auto& perOutput : result) {
        double sum = 0.0;
        for (const auto& index : perOutput) {
            // Parameters whose variance is NaN are left out of the total rather than poisoning it.
            if (std::isfinite(index.variance)) sum += index.variance;
        }
        for (auto& index : perOutput) {
            // A zero total, as when every curve is flat, gives NaN instead of dividing by zero.
            index.partialVariance =
                sum > 0.0 && std::isfinite(index.variance) ? index.variance / sum : nan;
        }
    }
    return result;
}

}  // namespace tesmo
