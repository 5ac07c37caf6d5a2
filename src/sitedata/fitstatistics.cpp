/*
 * Compares model values with observations in two passes: the first gathers sums for the means and
 * the bias, the second gathers squared deviations about those means. From these come the RMSE, the
 * NSE, the squared correlation and a Gaussian log-likelihood.
 */
#include "sitedata/fitstatistics.h"

#include <numbers>

namespace tesmo {

FitStatistics ComputeFitStatistics(const std::vector<double>& model,
                                   const std::vector<double>& observed,
                                   const std::vector<double>& sd) {
    FitStatistics s;
    const std::size_t n = model.size();
    s.n = static_cast<long>(n);
    // With no pairs only n is set, and every statistic stays NaN.
    if (n == 0) return s;
    const double count = static_cast<double>(n);

    double sumModel = 0;
    double sumObs = 0;
    double sumDiff = 0;
    for (std::size_t i = 0; i < n; ++i) {
        sumModel += model[i];
        sumObs += observed[i];
        sumDiff += model[i] - observed[i];
    }
    const double meanModel = sumModel / count;
    const double meanObs = sumObs / count;
    s.bias = sumDiff / count;

    // Second pass about the means, for accuracy when the values are far from 0.
    double sse = 0;
    double ssObs = 0;
    double ssModel = 0;
    double cross = 0;
    double logLikGiven = 0;
    double sseWithout = 0;
    long without = 0;
    const double halfLog2Pi = 0.5 * std::log(2 * std::numbers::pi);
    for (std::size_t i = 0; i < n; ++i) {
        const double r = model[i] - observed[i];
        const double dm = model[i] - meanModel;
        const double dobs = observed[i] - meanObs;
        sse += r * r;
        ssObs += dobs * dobs;
        ssModel += dm * dm;
        cross += dm * dobs;
        // A NaN sd puts the pair in the pooled group, whose common sd is estimated after the loop.
        if (std::isnan(sd[i])) {
            sseWithout += r * r;
            ++without;
        } else {
            logLikGiven += -halfLog2Pi - std::log(sd[i]) - r * r / (2 * sd[i] * sd[i]);
            ++s.withSd;
        }
    }
    s.rmse = std::sqrt(sse / count);
    if (ssObs > 0) s.nse = 1 - sse / ssObs;
    if (ssObs > 0 && ssModel > 0) s.r2 = cross * cross / (ssObs * ssModel);
    double logLik = logLikGiven;
    if (without > 0) {
        const double k = static_cast<double>(without);
        const double variance = sseWithout / k;
        // For example, two pooled residuals of 1 and -1 give variance 1 and add -(ln 2 pi + 1),
        // about -2.84, to the log-likelihood.
        s.sigmaEstimated = std::sqrt(variance);
        // A perfect fit has no finite likelihood.
        logLik =
            variance > 0 ? logLik - k / 2 * (std::log(2 * std::numbers::pi * variance) + 1) : NAN;
    }
    s.logLikelihood = logLik;
    return s;
}

}  // namespace tesmo
