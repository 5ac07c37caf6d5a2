/*
 * Runs the DE-MCzs sampler over a parameter space's unit cube. It checks the options, builds an
 * archive of prior points and the chains' start points from Latin hypercubes, and evaluates every
 * start. It then advances all chains one generation at a time on a thread pool. Each step reads
 * only the archive and its own chain. Between generations, on the calling thread, it appends chain
 * states to the archive, records kept draws and reports progress. Finally it collects per-chain
 * acceptance, the totals and per-parameter R-hat.
 */
#include "study/dezs.h"

#include <cmath>
#include <limits>
#include <string>

#include "study/designs.h"
#include "study/gelmanrubin.h"
#include "study/random.h"
#include "study/studyerror.h"
#include "study/threadpool.h"

namespace tesmo {

namespace {

constexpr double kNegInf = -std::numeric_limits<double>::infinity();

// One chain's state: its own generator stream, current unit-cube point and log density, and
// counters. Each chain is touched by only one thread per generation.
struct Chain {
    Random random;
    std::vector<double> unit;
    double logDensity = kNegInf;
    std::size_t accepted = 0;
    std::size_t evaluations = 0;
    std::size_t failures = 0;
};

// The negated test also rejects NaN coordinates, since every comparison with NaN is false.
bool InsideCube(const std::vector<double>& u) {
    for (double x : u) {
        if (!(x >= 0.0 && x <= 1.0)) return false;
    }
    return true;
}

}  // namespace

McmcResult RunDezs(const ParameterSpace& space, const LogDensity& logDensity,
                   const McmcOptions& options) {
    const std::size_t d = space.Size();
    const std::size_t nChains = options.chains;
    if (d == 0) throw EStudyError("Nothing to sample: no free parameters");
    if (nChains < 3) throw EStudyError("DE-MCzs needs at least 3 chains");
    if (options.thin == 0 || options.archiveThin == 0) {
        throw EStudyError("Thinning intervals must be at least 1");
    }
    if (options.burnIn >= options.generations) {
        throw EStudyError("The burn-in (" + std::to_string(options.burnIn) +
                          " generations) leaves nothing of the " +
                          std::to_string(options.generations) + " generations");
    }
    if (!options.initial.Empty() &&
        (options.initial.Rows() != nChains || options.initial.Cols() != d)) {
        throw EStudyError(
            "The chains' start values need one row per chain and one column per "
            "free parameter");
    }

    // The evaluation of a point of the cube; failures and out-of-range results are -inf.
    const auto evaluate = [&](const std::vector<double>& unit, Chain& chain) {
        ++chain.evaluations;
        double v;
        try {
            v = logDensity(space.FromUnit(unit));
        } catch (...) {
            v = std::numeric_limits<double>::quiet_NaN();
        }
        // A log density of -inf passes through uncounted, as a valid but impossible point. Only
        // NaN, +inf or a throw count as failures.
        if (std::isnan(v) || v == std::numeric_limits<double>::infinity()) {
            ++chain.failures;
            return kNegInf;
        }
        return v;
    };

    // At least 3 rows are kept so that the step can always draw three distinct archive rows;
    // Below(m - 2) needs m >= 3.
    const std::size_t m0 = options.initialArchive > 0 ? options.initialArchive : 10 * d;
    Matrix archive = LatinHypercube(std::max<std::size_t>(m0, 3), d, options.seed);

    std::vector<Chain> chains;
    for (std::size_t c = 0; c < nChains; ++c) {
        // Chain c draws from stream c + 1 of the seed. Its results therefore do not depend on
        // which thread runs it.
        chains.push_back(Chain{Random::Stream(options.seed, c + 1), {}, kNegInf, 0, 0, 0});
    }
    std::uint64_t startSeed = options.seed;
    SplitMix64(startSeed);  // the chains' starts: a second design, unrelated to the archive's
    const Matrix starts =
        options.initial.Empty() ? LatinHypercube(nChains, d, SplitMix64(startSeed)) : Matrix();
    for (std::size_t c = 0; c < nChains; ++c) {
        if (options.initial.Empty()) {
            chains[c].unit = starts.RowVector(c);
        } else {
            const auto row = options.initial.Row(c);
            space.CheckInside(row);
            chains[c].unit = space.ToUnit(row);
        }
    }

    // More threads than chains would sit idle, since each task is one whole chain.
    ThreadPool pool(std::min<int>(ResolveJobs(options.jobs), static_cast<int>(nChains)));
    // Each task writes only its own chain, so the starts are evaluated in parallel without sharing
    // state.
    pool.ForEach(nChains, [&](std::size_t c, int) {
        chains[c].logDensity = evaluate(chains[c].unit, chains[c]);
    });

    // For example, d = 2 gives 2.38 / sqrt(4) = 1.19.
    const double gammaDe = 2.38 / std::sqrt(2.0 * static_cast<double>(d));
    McmcResult result;
    result.symbols = space.Symbols();
    result.sample = Matrix(0, d);

    const auto step = [&](Chain& chain, bool modeJump) {
        Random& random = chain.random;
        const std::size_t m = archive.Rows();
        // Three distinct archive rows: a, then b != a, then c != a, b.
        const std::size_t a = random.Below(m);
        std::size_t b = random.Below(m - 1);
        // Skipping indices picks three distinct rows uniformly. For example, m = 5, a = 2 and a
        // draw of b = 2 become b = 3. A draw of c = 2 is then bumped past 2 to 3, and past 3 to 4.
        // The taken indices must be visited in ascending order for the bumps to land on a free
        // row.
        if (b >= a) ++b;
        std::size_t c = random.Below(m - 2);
        for (std::size_t taken : {std::min(a, b), std::max(a, b)}) {
            if (c >= taken) ++c;
        }
        std::vector<double> proposal(chain.unit);
        double logCorrection = 0.0;
        if (random.Uniform() >= options.snookerProbability) {
            const double gamma = modeJump ? 1.0 : gammaDe;
            for (std::size_t i = 0; i < d; ++i) {
                proposal[i] +=
                    gamma * (archive(a, i) - archive(b, i)) + options.jitter * random.Normal();
            }
        } else {
            // Snooker: z = row c; project z1 - z2 (rows a, b) onto the line x - z.
            std::vector<double> dir(d);
            double norm2 = 0.0;
            for (std::size_t i = 0; i < d; ++i) {
                dir[i] = chain.unit[i] - archive(c, i);
                norm2 += dir[i] * dir[i];
            }
            const double gamma = 1.2 + random.Uniform();
            // Gamma is drawn before this return, so a skipped move still uses the same draws up to
            // this point.
            if (norm2 == 0.0) return;  // x is z: no line, no move
            double along = 0.0;
            for (std::size_t i = 0; i < d; ++i)
                along += (archive(a, i) - archive(b, i)) * dir[i];
            along /= norm2;
            double newNorm2 = 0.0;
            for (std::size_t i = 0; i < d; ++i) {
                proposal[i] += gamma * along * dir[i];
                const double t = proposal[i] - archive(c, i);
                newNorm2 += t * t;
            }
            if (newNorm2 == 0.0) return;
            // This is the log of (|x* - z| / |x - z|)^(d - 1). For example, d = 3 with a
            // squared-norm ratio of 4 gives 0.5 * 2 * ln 4 = ln 4, a factor of 4 = 2^2.
            logCorrection = 0.5 * (static_cast<double>(d) - 1.0) * std::log(newNorm2 / norm2);
        }
        // Drawn before the cube test, so a proposal outside the cube uses as many draws as one
        // that is evaluated.
        const double logU = std::log(random.UniformOpen());
        if (!InsideCube(proposal)) return;
        const double lp = evaluate(proposal, chain);
        if (lp == kNegInf) return;
        // A chain still at -inf, such as one whose start failed, takes any finite proposal.
        if (chain.logDensity == kNegInf || logU < lp - chain.logDensity + logCorrection) {
            chain.unit = std::move(proposal);
            chain.logDensity = lp;
            ++chain.accepted;
        }
    };

    std::vector<std::vector<std::vector<double>>> kept(d,
                                                       std::vector<std::vector<double>>(nChains));
    std::size_t g = 0;
    while (g < options.generations) {
        if (options.cancel && options.cancel->load()) {
            result.cancelled = true;
            break;
        }
        ++g;
        const bool modeJump = g % 10 == 0;
        // All chains step against the same archive. The archive only grows after ForEach returns.
        pool.ForEach(nChains, [&](std::size_t c, int) { step(chains[c], modeJump); });

        // Appending in chain order keeps the archive, and so later proposals, independent of
        // thread timing.
        if (g % options.archiveThin == 0) {
            for (const auto& chain : chains)
                archive.AppendRow(chain.unit);
        }
        // The first kept generation is burnIn + 1, then every thin-th. For example, burnIn = 2000
        // and thin = 5 keep 2001, 2006, 2011 and so on.
        if (g > options.burnIn && (g - options.burnIn - 1) % options.thin == 0) {
            for (std::size_t c = 0; c < nChains; ++c) {
                const auto values = space.FromUnit(chains[c].unit);
                result.sample.AppendRow(values);
                result.chain.push_back(c);
                result.generation.push_back(g);
                result.logDensity.push_back(chains[c].logDensity);
                for (std::size_t i = 0; i < d; ++i)
                    kept[i][c].push_back(values[i]);
            }
        }
        if (options.progress) {
            McmcProgress p;
            p.generation = g;
            p.generations = options.generations;
            std::size_t accepted = 0;
            for (const auto& chain : chains) {
                accepted += chain.accepted;
                p.evaluations += chain.evaluations;
                p.failures += chain.failures;
            }
            // For example, 30 accepted moves over g = 10 generations of 3 chains give 30 / 30 =
            // 1.0.
            p.acceptance = static_cast<double>(accepted) / static_cast<double>(g * nChains);
            options.progress(p);
        }
    }
    result.generationsDone = g;
    for (const auto& chain : chains) {
        result.evaluations += chain.evaluations;
        result.failures += chain.failures;
        // If cancelled before the first generation, g is 0 and each chain reports 0 rather than
        // dividing by zero.
        result.acceptance.push_back(g > 0 ? static_cast<double>(chain.accepted) / g : 0.0);
    }
    result.rhat.resize(d);
    for (std::size_t i = 0; i < d; ++i)
        result.rhat[i] = GelmanRubin(kept[i], true);
    return result;
}

}  // namespace tesmo
