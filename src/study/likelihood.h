// Gaussian negative log-likelihoods of model-data residuals, the objective of a calibration.
//
// With given standard deviations sd_i (from the observation file):
//   NLL = sum_i [ log(sd_i) + log(2 pi) / 2 + r_i^2 / (2 sd_i^2) ].
// Without them, one sigma per stream is estimated by maximum likelihood: sigma^2 = mean r_i^2,
// and putting it back gives the profile NLL = n/2 (1 + log(2 pi sigma^2)). Each stream then
// weighs by its own scale (its units cancel up to a constant), so streams of different units
// can be summed fairly.
// A stream with a weight w adds w NLL (w = 1 is the likelihood proper; other weights make it a
// weighted pseudo-likelihood, which the standard errors then describe only roughly).
#pragma once

#include <span>
#include <string>
#include <vector>

namespace tesmo {

// The NLL with given standard deviations (each finite and positive: EStudyError otherwise).
// +inf when a residual is not finite.
double GaussianNll(std::span<const double> residuals, std::span<const double> sd);

// The maximum-likelihood sigma^2 = mean r^2, floored at the smallest normal double, so that a
// perfect fit (a twin experiment without noise) scores a large finite value instead of -inf.
double MlVariance(std::span<const double> residuals);

// The profile NLL with sigma estimated by maximum likelihood: n/2 (1 + log(2 pi sigma^2)).
// 0 for no residuals; +inf when a residual is not finite.
double GaussianNllMlSigma(std::span<const double> residuals);

struct StreamResiduals {
    std::string name;
    std::vector<double> residuals;  // model - observation, at the points that count
    std::vector<double> sd;         // one per residual, or empty: sigma by maximum likelihood
    double weight = 1.0;
};

// The sum over streams of weight x NLL.
double TotalNll(std::span<const StreamResiduals> streams);

}  // namespace tesmo
