/*
 * Computes Gaussian NLLs. GaussianNll uses given standard deviations, GaussianNllMlSigma uses the
 * profile form with MlVariance, and TotalNll picks between the two for each stream by whether its
 * sd is empty, then sums the weighted values. A non-finite residual gives +inf rather than an
 * exception, and +inf ranks above every finite NLL.
 */
#include "study/likelihood.h"

#include <cmath>
#include <limits>
#include <numbers>

#include "study/studyerror.h"

namespace tesmo {

namespace {
constexpr double kImpossibleNll = std::numeric_limits<double>::infinity();
const double kHalfLog2Pi = 0.5 * std::log(2.0 * std::numbers::pi);
}  // namespace

double GaussianNll(std::span<const double> residuals, std::span<const double> sd) {
    if (sd.size() != residuals.size()) {
        throw EStudyError("Each residual needs its standard deviation");
    }
    double nll = 0.0;
    for (std::size_t i = 0; i < residuals.size(); ++i) {
        if (!std::isfinite(sd[i]) || !(sd[i] > 0.0)) {
            throw EStudyError("A standard deviation of an observation must be positive");
        }
        if (!std::isfinite(residuals[i])) return kImpossibleNll;
        const double z = residuals[i] / sd[i];
        // Each term is log sd + log(2 pi)/2 + z^2/2, with z the residual in units of its sd.
        nll += std::log(sd[i]) + kHalfLog2Pi + 0.5 * z * z;
    }
    return nll;
}

double MlVariance(std::span<const double> residuals) {
    if (residuals.empty()) return std::numeric_limits<double>::quiet_NaN();
    double ss = 0.0;
    for (double r : residuals)
        ss += r * r;
    // Example: all residuals zero give about 2.2e-308, whose log is near -708, so the NLL stays
    // finite.
    return std::max(ss / static_cast<double>(residuals.size()), std::numeric_limits<double>::min());
}

double GaussianNllMlSigma(std::span<const double> residuals) {
    // Returns before MlVariance, which would give NaN for no residuals.
    if (residuals.empty()) return 0.0;
    for (double r : residuals) {
        if (!std::isfinite(r)) return kImpossibleNll;
    }
    const double n = static_cast<double>(residuals.size());
    return 0.5 * n * (1.0 + std::log(2.0 * std::numbers::pi * MlVariance(residuals)));
}

double TotalNll(std::span<const StreamResiduals> streams) {
    double total = 0.0;
    for (const auto& s : streams) {
        if (!std::isfinite(s.weight) || s.weight < 0.0) {
            throw EStudyError("The weight of stream " + s.name + " must be a number >= 0");
        }
        // Skipped before evaluation, so a zero-weight stream's sd are not checked and an infinite
        // NLL is never multiplied by 0, which would give NaN.
        if (s.weight == 0.0) continue;
        const double nll =
            s.sd.empty() ? GaussianNllMlSigma(s.residuals) : GaussianNll(s.residuals, s.sd);
        total += s.weight * nll;
    }
    return total;
}

}  // namespace tesmo
