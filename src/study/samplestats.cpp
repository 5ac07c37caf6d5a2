/*
 * Computes basic sample summaries: the mean, the variance with divisor n - 1, an interpolated
 * quantile, and a bootstrap percentile interval built from two such quantiles.
 */
#include "study/samplestats.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tesmo {

double Mean(std::span<const double> x) {
    if (x.empty()) return std::numeric_limits<double>::quiet_NaN();
    double s = 0.0;
    for (double v : x)
        s += v;
    return s / static_cast<double>(x.size());
}

double SampleVariance(std::span<const double> x) {
    if (x.size() < 2) return std::numeric_limits<double>::quiet_NaN();
    const double m = Mean(x);
    double s = 0.0;
    for (double v : x)
        s += (v - m) * (v - m);
    return s / static_cast<double>(x.size() - 1);
}

double Quantile(std::vector<double> x, double p) {
    if (x.empty()) return std::numeric_limits<double>::quiet_NaN();
    std::sort(x.begin(), x.end());
    // h is the fractional rank. For 5 values and p = 0.3, h = 4 * 0.3 = 1.2, so lo = 1, hi = 2 and
    // the result is x[1] + 0.2 (x[2] - x[1]). A p outside [0, 1] is clamped to the ends.
    const double h = (static_cast<double>(x.size()) - 1.0) * std::clamp(p, 0.0, 1.0);
    const auto lo = static_cast<std::size_t>(std::floor(h));
    // At p = 1, lo is already the last index, so hi stays there and the read never goes past the
    // end.
    const std::size_t hi = std::min(lo + 1, x.size() - 1);
    return x[lo] + (h - static_cast<double>(lo)) * (x[hi] - x[lo]);
}

Estimate PercentileInterval(double value, std::vector<double> replicates, double level) {
    std::erase_if(replicates, [](double v) { return !std::isfinite(v); });
    const double nan = std::numeric_limits<double>::quiet_NaN();
    if (replicates.empty()) return {value, nan, nan};
    std::sort(replicates.begin(), replicates.end());
    // For level 0.95 the bounds are the 0.025 and 0.975 quantiles of the finite replicates.
    return {value, Quantile(replicates, 0.5 * (1.0 - level)),
            Quantile(std::move(replicates), 0.5 * (1.0 + level))};
}

}  // namespace tesmo
