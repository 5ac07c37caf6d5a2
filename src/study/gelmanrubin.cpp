/*
 * Computes the potential scale reduction of equal-length chains. With split, each chain is cut
 * into two halves that count as separate sequences. It returns NaN when there are no chains, the
 * lengths differ, or there are fewer than two sequences or fewer than two draws per sequence.
 */
#include "study/gelmanrubin.h"

#include <cmath>
#include <limits>
#include <span>

#include "study/samplestats.h"

namespace tesmo {

double GelmanRubin(const std::vector<std::vector<double>>& chains, bool split) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    if (chains.empty()) return nan;
    std::vector<std::span<const double>> seq;
    const std::size_t length = chains.front().size();
    for (const auto& c : chains) {
        if (c.size() != length) return nan;
        if (split) {
            // An odd draw in the middle belongs to neither half.
            const std::size_t half = c.size() / 2;
            seq.emplace_back(c.data(), half);
            seq.emplace_back(c.data() + c.size() - half, half);
        } else {
            seq.emplace_back(c.data(), c.size());
        }
    }
    const std::size_t m = seq.size(), n = seq.front().size();
    if (m < 2 || n < 2) return nan;
    std::vector<double> means(m);
    double w = 0.0;
    for (std::size_t j = 0; j < m; ++j) {
        means[j] = Mean(seq[j]);
        w += SampleVariance(seq[j]);
    }
    w /= static_cast<double>(m);
    // B is n times the sample variance of the sequence means.
    const double b = static_cast<double>(n) * SampleVariance(means);
    const double nn = static_cast<double>(n);
    // All sequences are constant: 1 when their means also agree, infinity when they differ.
    if (w == 0.0) return b == 0.0 ? 1.0 : std::numeric_limits<double>::infinity();
    // sqrt(((n-1)/n W + B/n) / W); for example, n 100, W 1 and B 2 give sqrt(0.99 + 0.02), about
    // 1.005.
    return std::sqrt(((nn - 1.0) / nn * w + b / nn) / w);
}

}  // namespace tesmo
