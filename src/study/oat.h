// One-at-a-time sensitivity and variance decomposition in the manner of PEcAn (LeBauer et al.
// 2013, Ecol. Monogr. 83, 133-154): each parameter in turn is set to the quantiles of its
// distribution at -3, -2, -1, +1, +2, +3 standard normal deviates (the probabilities 0.00135,
// 0.0228, 0.159, 0.841, 0.977, 0.99865) with every other parameter at its median, plus one run
// with all at their medians: 1 + 6 d runs. Quantiles rather than mean +/- k sd keep every run
// within the bounds, whatever the distribution (for a uniform one, +3 sd would leave them).
//
// For each output and parameter a curve through the runs (a monotone spline, or a straight line
// fitted by least squares) gives
//   sensitivity        = the slope of the curve at the parameter's median,
//   elasticity         = sensitivity x mean parameter / mean output (the relative change of the
//                        output per relative change of the parameter),
//   variance           = the variance of the curve over the parameter's distribution (the
//                        output variance this parameter alone explains),
//   partial variance   = that variance / the sum over the parameters,
// where the means and the variance are taken over 1000 equally spaced quantiles of the
// parameter's distribution (the midpoints of 1000 equal-probability slices).
#pragma once

#include <cstddef>
#include <vector>

#include "study/freeparams.h"
#include "study/matrix.h"

namespace tesmo {

struct OatDesign {
    std::size_t parameters = 0;
    std::vector<double> deviates;       // in standard normal deviates, without the median
    std::vector<double> probabilities;  // NormalCdf of each deviate
    // 1 + parameters * deviates rows: row 0 all medians, then parameter j at deviate k in row
    // Row(j, k).
    Matrix unit;

    std::size_t Runs() const { return unit.Rows(); }
    std::size_t Row(std::size_t j, std::size_t k) const { return 1 + j * deviates.size() + k; }
};

OatDesign OatSample(std::size_t parameters,
                    std::vector<double> deviates = {-3.0, -2.0, -1.0, 1.0, 2.0, 3.0});

enum class OatFit { MonotoneSpline, Linear };

struct OatIndex {
    // The parameter values of its runs, increasing, its median among them, and their outputs
    // (NaN where a run failed; those points are left out of the curve).
    std::vector<double> values;
    std::vector<double> outputs;
    double sensitivity = 0.0;
    double elasticity = 0.0;
    double variance = 0.0;
    double partialVariance = 0.0;
    double parameterCv = 0.0;  // the parameter's coefficient of variation, sd / mean
};

// result[output][parameter]. A parameter with fewer than two finite points, or an output whose
// median run failed, gives NaN.
std::vector<std::vector<OatIndex>> AnalyseOat(const OatDesign& design, const ParameterSpace& space,
                                              const Matrix& outputs,
                                              OatFit fit = OatFit::MonotoneSpline);

}  // namespace tesmo
