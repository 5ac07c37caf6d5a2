/*
 * Builds a Morris design on a grid in the unit cube and turns the outputs of its runs into
 * elementary-effect statistics. MorrisSample holds each trajectory's position as integer grid
 * levels. It moves one parameter per row, by half the levels, in a shuffled order, and records in
 * factor which parameter each step changed. AnalyseMorris relies on that layout: it pairs each
 * trajectory's consecutive rows and turns each pair with finite outputs into an effect of the
 * recorded parameter. It then summarises the effects per output and parameter, with a bootstrap
 * interval for mu*.
 */
#include "study/morris.h"

#include <cmath>
#include <limits>
#include <numeric>
#include <string>

#include "study/random.h"
#include "study/studyerror.h"

namespace tesmo {

MorrisDesign MorrisSample(std::size_t parameters, std::size_t trajectories, std::uint64_t seed,
                          int levels) {
    // An odd count, or one below 2, leaves no whole number of levels for the half-grid jump.
    if (levels < 2 || levels % 2 != 0) {
        throw EStudyError("Morris screening needs an even number of levels, not " +
                          std::to_string(levels));
    }
    if (parameters == 0 || trajectories == 0) {
        throw EStudyError("Morris screening needs at least one parameter and one trajectory");
    }
    MorrisDesign design;
    design.parameters = parameters;
    design.trajectories = trajectories;
    design.levels = levels;
    const double step = 1.0 / (levels - 1);
    // For levels = 4, step is 1/3 and delta is 4/6 = 2/3, which is jump = 2 levels times step.
    design.delta = levels / (2.0 * (levels - 1));
    design.unit = Matrix(trajectories * (parameters + 1), parameters);
    design.factor.resize(trajectories * parameters);

    // Positions are held as grid levels (integers), so that every coordinate is exactly
    // level / (p - 1); delta is p/2 levels.
    const int jump = levels / 2;
    Random random(seed);
    std::vector<int> level(parameters);
    std::vector<int> direction(parameters);
    std::vector<std::size_t> order(parameters);
    const auto store = [&](std::size_t row) {
        for (std::size_t i = 0; i < parameters; ++i)
            design.unit(row, i) = level[i] * step;
    };
    for (std::size_t t = 0; t < trajectories; ++t) {
        // Each parameter moves between a low level and low + delta; the low levels are those
        // from which delta stays in the cube, 0 .. p/2 - 1. Starting at the low or the high
        // end (the random direction) makes both the start and the end uniform on the grid.
        for (std::size_t i = 0; i < parameters; ++i) {
            // For levels = 4, low is 0 or 1. Going up starts at low and ends at low + 2, and going
            // down starts at low + 2 and ends at low, so every coordinate stays within levels
            // 0..3.
            const int low = static_cast<int>(random.Below(jump));
            const bool up = random.Below(2) == 0;
            level[i] = up ? low : low + jump;
            direction[i] = up ? jump : -jump;
        }
        std::iota(order.begin(), order.end(), std::size_t{0});
        // Shuffles the order in which the parameters move by swapping each position with a random
        // one at or before it.
        for (std::size_t i = parameters; i > 1; --i) {
            std::swap(order[i - 1], order[random.Below(i)]);
        }
        const std::size_t base = t * (parameters + 1);
        store(base);
        for (std::size_t s = 0; s < parameters; ++s) {
            const std::size_t i = order[s];
            level[i] += direction[i];
            store(base + s + 1);
            // Row base + s + 1 differs from row base + s only in parameter i.
            design.factor[t * parameters + s] = i;
        }
    }
    return design;
}

std::vector<std::vector<MorrisIndex>> AnalyseMorris(const MorrisDesign& design,
                                                    const Matrix& outputs,
                                                    const BootstrapOptions& bootstrap) {
    // Each output row must match a run, or the trajectory row offsets would not line up.
    if (outputs.Rows() != design.Runs()) {
        throw EStudyError("Morris analysis: " + std::to_string(outputs.Rows()) +
                          " rows of outputs for a design of " + std::to_string(design.Runs()) +
                          " runs");
    }
    const std::size_t d = design.parameters;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::vector<std::vector<MorrisIndex>> result(outputs.Cols(), std::vector<MorrisIndex>(d));
    std::vector<std::vector<double>> effects(d);
    for (std::size_t k = 0; k < outputs.Cols(); ++k) {
        // The effect lists are emptied, not rebuilt, for each output column.
        for (auto& e : effects)
            e.clear();
        for (std::size_t t = 0; t < design.trajectories; ++t) {
            const std::size_t base = t * (d + 1);
            for (std::size_t s = 0; s < d; ++s) {
                const std::size_t i = design.factor[t * d + s];
                const double y0 = outputs(base + s, k), y1 = outputs(base + s + 1, k);
                if (!std::isfinite(y0) || !std::isfinite(y1)) continue;
                // dx is plus or minus delta, so the effect's sign follows the output's change per
                // unit rise of the parameter.
                const double dx = design.unit(base + s + 1, i) - design.unit(base + s, i);
                effects[i].push_back((y1 - y0) / dx);
            }
        }
        for (std::size_t i = 0; i < d; ++i) {
            const auto& e = effects[i];
            MorrisIndex& index = result[k][i];
            index.effects = e.size();
            // A parameter whose steps all had a non-finite output gets NaN statistics and an
            // effects count of 0.
            if (e.empty()) {
                index.mu = index.sigma = nan;
                index.muStar = {nan, nan, nan};
                continue;
            }
            std::vector<double> absolute(e.size());
            for (std::size_t j = 0; j < e.size(); ++j)
                absolute[j] = std::abs(e[j]);
            index.mu = Mean(e);
            index.sigma = std::sqrt(SampleVariance(e));  // NaN from a single effect
            const double muStar = Mean(absolute);
            // The stream of each (output, parameter) is its own, so that adding an output
            // leaves the intervals of the others as they were.
            Random random = Random::Stream(bootstrap.seed, k * d + i);
            // Each replicate is the mean of as many absolute effects, drawn with replacement, as
            // there are effects.
            std::vector<double> replicates(bootstrap.resamples);
            for (auto& r : replicates) {
                double s = 0.0;
                for (std::size_t j = 0; j < absolute.size(); ++j) {
                    s += absolute[random.Below(absolute.size())];
                }
                r = s / static_cast<double>(absolute.size());
            }
            index.muStar = PercentileInterval(muStar, std::move(replicates), bootstrap.level);
        }
    }
    return result;
}

}  // namespace tesmo
