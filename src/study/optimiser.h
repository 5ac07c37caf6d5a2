// Minimising an objective over the free parameters with NLopt, from several starts in parallel.
//
// The optimiser works in the unit cube (each parameter mapped to [0, 1] by its distribution
// function, which for the default uniform is its range), so that one tolerance and one initial
// step suit parameters of any scale. The starts are the first points
// of a scrambled Sobol or Latin-hypercube design (or, for the first, the values given); each
// start is one optimisation with its own share of the evaluation budget and, for the random
// CRS2-LM, its own seed, run on a pool of `jobs` threads. Every start's result depends only on
// its own inputs, and the results are combined in start order (the lowest value wins, the
// earlier start on a tie), so the same seed and options give the same result for any number
// of threads.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "study/designs.h"
#include "study/freeparams.h"
#include "study/objective.h"

namespace tesmo {

enum class OptimMethod {
    Bobyqa,      // local, quadratic models within bounds (Powell 2009); the default
    NelderMead,  // local simplex
    Sbplx,       // local, Nelder-Mead on subspaces (Rowan's Subplex)
    Crs2Lm,      // global, controlled random search with local mutation
    DirectL,     // global, locally biased DIRECT; deterministic and blind to the start point,
                 // so it takes exactly one start
};

// "bobyqa", "neldermead" (or "nelder-mead"), "sbplx", "crs2lm" (or "crs2-lm", "crs"),
// "direct" (or "direct-l", "directl").
std::optional<OptimMethod> ParseOptimMethod(std::string_view name);
std::string_view OptimMethodName(OptimMethod method);

struct OptimProgress {
    std::size_t evaluations = 0;  // over all starts so far
    std::size_t failures = 0;
    std::size_t startsDone = 0;
    std::size_t starts = 0;
    double best = 0.0;  // +inf until a run succeeds
};

struct OptimOptions {
    OptimMethod method = OptimMethod::Bobyqa;
    // The budget of evaluations over all starts, shared equally (the first starts take the
    // remainder); failed runs count.
    std::size_t maxEvaluations = 2000;
    std::size_t starts = 1;
    DesignKind startDesign = DesignKind::Sobol;  // Sobol (scrambled) or LatinHypercube
    std::uint64_t seed = 1;
    int jobs = 1;  // threads; 0: one per hardware thread
    // Parameter values for the first start (e.g. the current ones); empty: all from the design.
    std::vector<double> initial{};
    // Stop when a step changes every unit-cube coordinate by less than this (relative), or the
    // objective by less than ftolAbs (0: not used).
    double xtolRel = 1e-8;
    double ftolAbs = 0.0;
    // Set from any thread: every start stops after its evaluation in progress and the best
    // point so far is returned.
    const std::atomic<bool>* cancel = nullptr;
    // Called after every evaluation, one call at a time, from the thread that ran it.
    std::function<void(const OptimProgress&)> progress{};
};

struct StartResult {
    std::vector<double> start;  // parameter values
    std::vector<double> best;   // parameter values; empty when no evaluation succeeded
    double value = 0.0;         // +inf when none succeeded
    std::size_t evaluations = 0;
    std::size_t failures = 0;
    bool ran = false;    // false when cancelled before it began
    std::string status;  // how NLopt ended ("tolerance reached", "budget used", ...)
};

struct OptimResult {
    std::vector<double> best;  // parameter values; empty when no evaluation succeeded
    double value = 0.0;
    std::size_t bestStart = 0;
    std::size_t evaluations = 0;
    std::size_t failures = 0;
    bool cancelled = false;
    std::vector<StartResult> starts;
};

OptimResult Minimise(const ParameterSpace& space, const Objective& objective,
                     const OptimOptions& options = {});

}  // namespace tesmo
