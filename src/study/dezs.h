// Differential-evolution Markov chain Monte Carlo with a past archive and snooker updates
// (DE-MCzs; ter Braak and Vrugt 2008, Stat. Comput. 18, 435-446), the sampler of a
// calibration's posterior.
//
// The chains move in the unit cube of the parameter space with the log-likelihood as target,
// which is the posterior under the space's distributions as prior (see freeparams.h); a
// proposal outside the cube is rejected without a run. An archive Z starts with M0 = 10 d
// points drawn from the prior (a Latin hypercube) and takes the current state of every chain
// every K-th generation. In each generation every chain proposes, from Z alone:
//   - with probability 1 - pSnooker, a parallel-direction jump
//       x* = x + gamma (z1 - z2) + e,  gamma = 2.38 / sqrt(2 d), and gamma = 1 every 10th
//     generation (so that the chains can jump between modes); e ~ N(0, b^2) per coordinate
//     with b = 1e-6 of the range, which keeps the chain irreducible and is negligible against
//     any real posterior width;
//   - otherwise a snooker jump along the line through x and an archive point z: the
//     projections of z1 - z2 onto that line times gamma_s ~ U(1.2, 2.2), accepted with the
//     extra factor (|x* - z| / |x - z|)^(d - 1).
// z, z1 and z2 are distinct archive rows. As proposals read only Z, which changes only between
// generations, the chains of a generation are independent: each runs in its own thread with
// its own generator (a stream of the seed), and the archive takes them in chain order, so the
// result does not depend on the threads or their timing.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "study/freeparams.h"
#include "study/matrix.h"

namespace tesmo {

// log p(data | values), e.g. -NLL. May be called from several threads at once; a call that
// throws or returns NaN or +inf is a failed run (counted) and the proposal is rejected.
using LogDensity = std::function<double(const std::vector<double>& values)>;

struct McmcProgress {
    std::size_t generation = 0;
    std::size_t generations = 0;
    std::size_t evaluations = 0;
    std::size_t failures = 0;
    double acceptance = 0.0;  // share of proposals accepted so far, all chains
};

struct McmcOptions {
    std::size_t chains = 3;           // at least 3
    std::size_t generations = 10000;  // per chain, burn-in included
    std::size_t burnIn = 2000;        // generations left out of the sample and R-hat
    std::size_t thin = 1;             // keep every thin-th generation after the burn-in
    std::size_t archiveThin = 10;     // K
    std::size_t initialArchive = 0;   // M0; 0: 10 d
    double snookerProbability = 0.1;
    double jitter = 1e-6;  // b, as a share of each parameter's range
    std::uint64_t seed = 1;
    int jobs = 1;
    // Parameter values to start the chains at, one row per chain; empty: drawn from the prior.
    Matrix initial{};
    const std::atomic<bool>* cancel = nullptr;            // stops after the generation in progress
    std::function<void(const McmcProgress&)> progress{};  // after every generation, this thread
};

struct McmcResult {
    std::vector<std::string> symbols;
    // The posterior sample: one row per kept draw, ordered by generation, then chain.
    Matrix sample;
    std::vector<std::size_t> chain;
    std::vector<std::size_t> generation;  // 1-based
    std::vector<double> logDensity;
    std::vector<double> rhat;        // split R-hat per parameter, over the kept draws
    std::vector<double> acceptance;  // per chain, over all generations
    std::size_t generationsDone = 0;
    std::size_t evaluations = 0;
    std::size_t failures = 0;
    bool cancelled = false;
};

McmcResult RunDezs(const ParameterSpace& space, const LogDensity& logDensity,
                   const McmcOptions& options = {});

}  // namespace tesmo
