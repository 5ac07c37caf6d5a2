// How well model values fit observed ones.
#pragma once

#include <cmath>
#include <vector>

namespace tesmo {

struct FitStatistics {
    long n = 0;                   // pairs used
    double bias = NAN;            // mean of model - observed
    double rmse = NAN;            // root of the mean squared difference
    double r2 = NAN;              // squared Pearson correlation of model and observed
    double nse = NAN;             // Nash-Sutcliffe efficiency, 1 - SSE / sum (obs - mean obs)^2
    double logLikelihood = NAN;   // Gaussian, independent errors; see below
    long withSd = 0;              // pairs whose standard deviation was given
    double sigmaEstimated = NAN;  // the sd used for the pairs without one, NaN when none
};

// Statistics of the pairs (model[i], observed[i]) with standard deviations sd[i] (NaN: not
// given). The log-likelihood is the sum over pairs of log N(observed | model, sd): a pair with
// its sd contributes -ln(2 pi)/2 - ln sd - r^2 / (2 sd^2). The pairs without an sd share one
// unknown sd, taken at its maximum-likelihood value, the root mean square of their residuals
// (the profile likelihood): together they contribute -k/2 (ln(2 pi s^2) + 1). R^2 and NSE are
// NaN when a series does not vary; everything is NaN without pairs.
FitStatistics ComputeFitStatistics(const std::vector<double>& model,
                                   const std::vector<double>& observed,
                                   const std::vector<double>& sd);

}  // namespace tesmo
