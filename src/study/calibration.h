// A calibration from start to end, the same for the command line and the desktop program:
//   1. one run with the start values (the site's own): the "before" figures;
//   2. the fit: Minimise (optimiser.h) over the free parameters, the first start at the start
//      values and the others from the design;
//   3. the uncertainty at the best values: EstimateUncertainty (hessian.h), unless turned off;
//   4. on request, a posterior sample by DE-MCzs (dezs.h) with the log-likelihood as target;
//   5. one run with the best values: the "after" figures.
// Every run is counted here, over all phases; a run that fails scores +infinity and is counted
// as failed; a run cut short by the cancel flag is neither. Cancel stops the phase in progress
// after its runs in progress, skips the phases after it, and the result holds the best values
// so far, marked as cancelled.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "study/calibrationproblem.h"
#include "study/dezs.h"
#include "study/hessian.h"
#include "study/optimiser.h"

namespace tesmo {

enum class CalibrationPhase { Start, Fit, Uncertainty, Posterior, Final };

const char* CalibrationPhaseName(CalibrationPhase phase);

struct CalibrationOptions {
    // Method, evaluation budget, starts and their design, xtol, ftol. `initial` is set to the
    // start values; seed and jobs come from below; cancel and progress are the calibration's.
    OptimOptions optim{};
    bool uncertainty = true;
    double hessianStep = 1e-3;  // of each parameter's range
    // Chains, generations, burn-in, thinning; seed, jobs, cancel and progress as below.
    std::optional<McmcOptions> mcmc{};
    std::uint64_t seed = 1;
    int jobs = 1;  // threads in every phase; 0: one per hardware thread
};

struct CalibrationProgress {
    CalibrationPhase phase = CalibrationPhase::Start;
    std::size_t runs = 0;  // over all phases so far
    std::size_t failures = 0;
    std::size_t phaseRuns = 0;
    // The runs the phase may take: the fit's budget (an upper bound, as a fit usually converges
    // before), 1 + 2 d^2 for the uncertainty, chains x generations for the posterior.
    std::size_t phasePlanned = 0;
    double best = 0.0;  // the best objective so far; +inf before a run succeeded
    double elapsedSeconds = 0.0;
    double phaseSeconds = 0.0;
};

// The runs of one phase as counted by the calibration: runs cut short by Cancel are left out,
// where the engines count them among their evaluations and failures.
struct PhaseRuns {
    std::size_t runs = 0;
    std::size_t failures = 0;
};

struct CalibrationResult {
    std::vector<std::string> symbols;
    std::vector<double> startValues;
    std::vector<double> bestValues;
    double startObjective = 0.0;
    double bestObjective = 0.0;
    std::vector<StreamFit> before;
    std::vector<StreamFit> after;

    OptimResult fit;
    std::optional<Uncertainty> uncertainty;
    std::optional<McmcResult> posterior;

    std::size_t runs = 0;
    std::size_t failures = 0;
    PhaseRuns fitRuns;
    PhaseRuns uncertaintyRuns;
    PhaseRuns posteriorRuns;
    double wallSeconds = 0.0;
    bool cancelled = false;
    CalibrationPhase cancelledIn = CalibrationPhase::Final;  // the phase cut short
    // The phases done and how each ended, for people: "fit: 4 starts, 312 runs, ...".
    std::vector<std::string> notes;

    // The site with the best values (states, other parameters and residual as they were).
    SiteValues fitted;
};

// Runs the calibration. Raises EStudyError before the fit when the run with the start values
// fails or a stream has no point within the run; the engine's errors for options that do not
// fit together. `progress` is called after every run, one call at a time, from the thread that
// ran it.
CalibrationResult Calibrate(const CalibrationProblem& problem, const CalibrationOptions& options,
                            const std::atomic<bool>* cancel = nullptr,
                            const std::function<void(const CalibrationProgress&)>& progress = {});

}  // namespace tesmo
