// Small summaries of samples shared by the analyses.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace tesmo {

double Mean(std::span<const double> x);
// The sample variance (divisor n - 1); NaN for fewer than two values.
double SampleVariance(std::span<const double> x);
// The p-quantile with linear interpolation between order statistics (Hyndman and Fan type 7,
// R's and NumPy's default). Sorts a copy.
double Quantile(std::vector<double> x, double p);

// A value with a confidence interval.
struct Estimate {
    double value = 0.0;
    double low = 0.0;
    double high = 0.0;
};

// Settings of the bootstrap intervals (Efron's percentile interval from `resamples` resamples
// with replacement at confidence `level`).
struct BootstrapOptions {
    std::size_t resamples = 1000;
    double level = 0.95;
    std::uint64_t seed = 0;
};

// The percentile interval of bootstrap replicates: the (1 - level)/2 and (1 + level)/2
// quantiles. Non-finite replicates are left out; NaN bounds when none is finite.
Estimate PercentileInterval(double value, std::vector<double> replicates, double level);

}  // namespace tesmo
