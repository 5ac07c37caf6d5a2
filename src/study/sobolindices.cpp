/*
 * Builds the Saltelli design from a Sobol sample of twice the parameter count and estimates
 * first-order and total indices, with bootstrap intervals, for every output column. SaltelliSample
 * groups rows by base sample, and the Estimators accessors read an output column with the same
 * stride of d + 2, so the two must agree on that layout. For each output, base samples with any
 * non-finite run are dropped. The point estimates then use the remaining samples, and resamples of
 * those same samples give the intervals.
 */
#include "study/sobolindices.h"

#include <cmath>
#include <limits>
#include <string>

#include "study/random.h"
#include "study/studyerror.h"

namespace tesmo {

namespace {

// Holds the three point estimates for one parameter from one set of base samples.
struct Point {
    double s1, s1Jansen, st;
};

// The three estimators for parameter j over the base samples `use` (indices into f, which holds
// each base sample's d + 2 outputs in design order).
class Estimators {
  public:
    Estimators(std::size_t d, const std::vector<double>& f) : d_(d), f_(f) {}

    // With d = 3 the stride is 5: base sample i = 2 has A at 10, A_B^j at 11 + j and B at 14.
    double A(std::size_t i) const { return f_[i * (d_ + 2)]; }
    double AB(std::size_t i, std::size_t j) const { return f_[i * (d_ + 2) + 1 + j]; }
    double B(std::size_t i) const { return f_[i * (d_ + 2) + d_ + 1]; }

    // The variance of the outputs of A and B (divisor 2N).
    double Variance(const std::vector<std::size_t>& use) const {
        double sum = 0.0;
        for (std::size_t i : use)
            sum += A(i) + B(i);
        // A and B outputs are pooled as 2N values. A base sample drawn twice in a resample counts
        // twice.
        const double mean = sum / (2.0 * use.size());
        double ss = 0.0;
        for (std::size_t i : use) {
            ss += (A(i) - mean) * (A(i) - mean) + (B(i) - mean) * (B(i) - mean);
        }
        return ss / (2.0 * use.size());
    }

    Point Indices(const std::vector<std::size_t>& use, std::size_t j, double v) const {
        double s1 = 0.0, jansen = 0.0, total = 0.0;
        for (std::size_t i : use) {
            const double a = A(i), b = B(i), ab = AB(i, j);
            s1 += b * (ab - a);
            jansen += (b - ab) * (b - ab);
            total += (a - ab) * (a - ab);
        }
        const double n = static_cast<double>(use.size());
        // Each sum is divided by the number of samples in `use`, not by N, so dropped samples do
        // not shrink the means.
        return {s1 / n / v, 1.0 - jansen / (2.0 * n) / v, total / (2.0 * n) / v};
    }

  private:
    std::size_t d_;
    // Only a reference to the column is held, so an Estimators object must not outlive the vector
    // it was built on.
    const std::vector<double>& f_;
};

}  // namespace

SaltelliDesign SaltelliSample(std::size_t parameters, std::size_t baseSamples,
                              const SobolOptions& sobol) {
    if (parameters == 0 || baseSamples < 2) {
        throw EStudyError("A Sobol analysis needs at least one parameter and two base samples");
    }
    // Columns 0..d-1 of each Sobol point form A and columns d..2d-1 form B, so A and B come from
    // disjoint dimensions.
    const Matrix base = SobolPoints(baseSamples, 2 * parameters, sobol);
    SaltelliDesign design;
    design.parameters = parameters;
    design.baseSamples = baseSamples;
    design.unit = Matrix(baseSamples * (parameters + 2), parameters);
    for (std::size_t i = 0; i < baseSamples; ++i) {
        const auto row = base.Row(i);
        for (std::size_t c = 0; c < parameters; ++c) {
            design.unit(design.RowA(i), c) = row[c];
            design.unit(design.RowB(i), c) = row[parameters + c];
            for (std::size_t j = 0; j < parameters; ++j) {
                // A_B^j copies row A in every column except j, which it takes from B.
                design.unit(design.RowAB(i, j), c) = c == j ? row[parameters + c] : row[c];
            }
        }
    }
    return design;
}

std::vector<SobolOutput> AnalyseSobol(const SaltelliDesign& design, const Matrix& outputs,
                                      const BootstrapOptions& bootstrap) {
    // The outputs must have exactly one row per run of the design, or the grouped indexing below
    // would read the wrong rows.
    if (outputs.Rows() != design.Runs()) {
        throw EStudyError("Sobol analysis: " + std::to_string(outputs.Rows()) +
                          " rows of outputs for a design of " + std::to_string(design.Runs()) +
                          " runs");
    }
    const std::size_t d = design.parameters, n = design.baseSamples;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::vector<SobolOutput> result(outputs.Cols());
    for (std::size_t k = 0; k < outputs.Cols(); ++k) {
        const std::vector<double> f = outputs.Column(k);
        std::vector<std::size_t> use;
        for (std::size_t i = 0; i < n; ++i) {
            bool finite = true;
            // RowA through RowB spans the whole group of d + 2 runs of base sample i.
            for (std::size_t r = design.RowA(i); r <= design.RowB(i); ++r) {
                finite = finite && std::isfinite(f[r]);
            }
            if (finite) use.push_back(i);
        }
        SobolOutput& out = result[k];
        out.samples = use.size();
        out.excluded = n - use.size();
        // Every index starts as NaN, and stays NaN when fewer than two samples remain or the
        // variance is not positive.
        out.parameters.assign(d, SobolIndex{{nan, nan, nan}, {nan, nan, nan}, {nan, nan, nan}});
        const Estimators estimators(d, f);
        out.variance = use.empty() ? nan : estimators.Variance(use);
        // The negated comparison also skips a NaN variance.
        if (use.size() < 2 || !(out.variance > 0.0)) continue;

        std::vector<Point> point(d);
        for (std::size_t j = 0; j < d; ++j)
            point[j] = estimators.Indices(use, j, out.variance);

        // One resample of the base samples serves every parameter, as the estimates of one
        // output share their V.
        std::vector<std::vector<double>> s1(d), jansen(d), total(d);
        Random random = Random::Stream(bootstrap.seed, k);
        std::vector<std::size_t> resample(use.size());
        for (std::size_t b = 0; b < bootstrap.resamples; ++b) {
            for (auto& r : resample)
                r = use[random.Below(use.size())];
            const double v = estimators.Variance(resample);
            for (std::size_t j = 0; j < d; ++j) {
                // A resample whose variance is not positive, such as one that drew a single sample
                // every time, adds NaN replicates, which PercentileInterval leaves out.
                const Point p = v > 0.0 ? estimators.Indices(resample, j, v) : Point{nan, nan, nan};
                s1[j].push_back(p.s1);
                jansen[j].push_back(p.s1Jansen);
                total[j].push_back(p.st);
            }
        }
        // The replicates are moved in, since PercentileInterval takes them by value and sorts
        // them.
        for (std::size_t j = 0; j < d; ++j) {
            out.parameters[j].firstOrder =
                PercentileInterval(point[j].s1, std::move(s1[j]), bootstrap.level);
            out.parameters[j].firstOrderJansen =
                PercentileInterval(point[j].s1Jansen, std::move(jansen[j]), bootstrap.level);
            out.parameters[j].total =
                PercentileInterval(point[j].st, std::move(total[j]), bootstrap.level);
        }
    }
    return result;
}

}  // namespace tesmo
