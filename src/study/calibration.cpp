/*
 * Runs a calibration in five phases: one run at the start values, the fit by Minimise, an optional
 * uncertainty estimate at the best values, optional DE-MCzs posterior sampling, and a final run at
 * the best values. Every phase scores parameter values through one objective, which calls the
 * problem's negative log-likelihood and reports each run to a RunCounter. The counter keeps the
 * run and failure counts, the best objective of the start and fit phases and the elapsed times
 * under a mutex, and passes them to the progress callback. Cancellation skips the later optional
 * phases, but never the final phase. Each phase adds a note with its run and failure counts.
 */
#include "study/calibration.h"

#include <chrono>
#include <cmath>
#include <limits>
#include <mutex>

#include "fileio/numtext.h"

namespace tesmo {

namespace {

// The best objective starts at +inf, so the first finite objective replaces it.
constexpr double kNoObjectiveYet = std::numeric_limits<double>::infinity();
using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point t) {
    return std::chrono::duration<double>(Clock::now() - t).count();
}

// Counts the runs of every phase and reports them, one report at a time.
class RunCounter {
  public:
    // Keeps a reference to the callback, which must outlive the counter. In Calibrate that
    // callback is Calibrate's own parameter.
    explicit RunCounter(const std::function<void(const CalibrationProgress&)>& progress)
        : progress_(progress), started_(Clock::now()), phaseStarted_(started_) {
        state_.best = kNoObjectiveYet;
    }

    void BeginPhase(CalibrationPhase phase, std::size_t planned) {
        std::lock_guard lock(mutex_);
        state_.phase = phase;
        state_.phaseRuns = 0;
        state_.phasePlanned = planned;
        // Failures are counted over the whole calibration. The count at the start of the phase
        // lets Phase report this phase's failures alone.
        phaseFailuresBefore_ = state_.failures;
        phaseStarted_ = Clock::now();
    }

    // After a run: failed, or its objective (which, in the fit, may be the best so far).
    void RunDone(bool failed, double value) {
        std::lock_guard lock(mutex_);
        ++state_.runs;
        ++state_.phaseRuns;
        if (failed) ++state_.failures;
        // Only the start and fit phases move the best; runs in later phases leave it as it is.
        const bool fitting =
            state_.phase == CalibrationPhase::Start || state_.phase == CalibrationPhase::Fit;
        if (!failed && fitting && value < state_.best) state_.best = value;
        // Without a callback the counts are still kept.
        if (!progress_) return;
        state_.elapsedSeconds = SecondsSince(started_);
        state_.phaseSeconds = SecondsSince(phaseStarted_);
        progress_(state_);
    }

    // The runs since the phase began.
    PhaseRuns Phase() {
        std::lock_guard lock(mutex_);
        return {state_.phaseRuns, state_.failures - phaseFailuresBefore_};
    }

    // Read without the lock; Calibrate calls these after the last phase.
    std::size_t Runs() const { return state_.runs; }
    std::size_t Failures() const { return state_.failures; }
    double Elapsed() const { return SecondsSince(started_); }

  private:
    const std::function<void(const CalibrationProgress&)>& progress_;
    std::mutex mutex_;
    CalibrationProgress state_;
    std::size_t phaseFailuresBefore_ = 0;
    Clock::time_point started_;
    Clock::time_point phaseStarted_;
};

// Uses the singular only for exactly 1, so Count(0, "run", "runs") gives "0 runs".
std::string Count(std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// Why a stream has no point to fit, in words.
std::string NoPointsMessage(const CalibrationProblem& problem, const ObservedStream& stream,
                            const StreamFit& fit) {
    const ObservedQuantity& q = *stream.observed;
    const RunSettings& runSettings = problem.Settings();
    std::string text = "Stream " + stream.name + ": ";
    // Short periods are explained by the least share of valid days; for example, a minValidShare
    // of 0.75 reads "75 %".
    if (fit.comparison.periodsShort > 0) {
        return text + "no " + AggregationName(q.Options().aggregation) +
               " has observations on at least " +
               FormatGeneral(100 * q.Options().minValidShare, 6) +
               " % of its days within the run; lower the least share of valid days or compare "
               "by day";
    }
    // Otherwise no observation falls in the run. The run's days end at StopTime - 1, because the
    // row at time d + 1 closes day d.
    return text + "none of its " +
           Count(static_cast<std::size_t>(q.Observations()), "observation", "observations") +
           " (days " + FormatGeneral(q.FirstDay(), 15) + " to " + FormatGeneral(q.LastDay(), 15) +
           ") falls on a day of the run (days " + FormatGeneral(runSettings.StartTime, 15) +
           " to " + FormatGeneral(runSettings.StopTime - 1, 15) +
           ", with a row every day: the row at time d + 1 ends day d)";
}

}  // namespace

const char* CalibrationPhaseName(CalibrationPhase phase) {
    switch (phase) {
        case CalibrationPhase::Start:
            return "start";
        case CalibrationPhase::Fit:
            return "fit";
        case CalibrationPhase::Uncertainty:
            return "uncertainty";
        case CalibrationPhase::Posterior:
            return "posterior";
        // Final, and any value outside the enum, reach the return after the switch.
        case CalibrationPhase::Final:
            break;
    }
    return "final";
}

CalibrationResult Calibrate(const CalibrationProblem& problem, const CalibrationOptions& options,
                            const std::atomic<bool>* cancel,
                            const std::function<void(const CalibrationProgress&)>& progress) {
    const ParameterSpace& space = problem.Space();
    const std::size_t d = space.Size();
    RunCounter counter(progress);
    CalibrationResult result;
    result.symbols = space.Symbols();
    result.startValues = problem.StartValues();

    // The objective every phase uses, counting its runs.
    const Objective objective = [&](const std::vector<double>& values) {
        double value;
        try {
            value = problem.Nll(values, cancel);
        } catch (const ERunCancelled&) {
            throw;  // the engines score it +inf; it is no run of ours
        } catch (...) {
            // Any failure other than cancellation is counted as a failed run before it propagates.
            counter.RunDone(true, 0.0);
            throw;
        }
        // A non-finite objective counts as a failed run but is still returned to the engine
        // unchanged.
        counter.RunDone(!std::isfinite(value), value);
        return value;
    };
    // A null cancel pointer means the calibration is never cancelled.
    const auto isCancelled = [&] { return cancel && cancel->load(std::memory_order_relaxed); };

    // 1. The start values.
    counter.BeginPhase(CalibrationPhase::Start, 1);
    {
        OutputSeries rows;
        try {
            rows = problem.Run(result.startValues);
        } catch (const std::exception& e) {
            // A start run that throws ends the calibration, because there is no fit without a
            // starting objective.
            counter.RunDone(true, 0.0);
            throw EStudyError(std::string("The run with the start values failed: ") + e.what());
        }
        result.before = problem.FitRows(rows);
        result.startObjective = TotalNll(problem.Residuals(rows));
        counter.RunDone(!std::isfinite(result.startObjective), result.startObjective);
    }
    for (std::size_t s = 0; s < result.before.size(); ++s) {
        // Every stream needs at least one compared point at the start values; otherwise the
        // calibration stops and gives the reason.
        if (result.before[s].comparison.fit.n == 0) {
            throw EStudyError(NoPointsMessage(problem, problem.Streams()[s], result.before[s]));
        }
    }
    if (!std::isfinite(result.startObjective)) {
        throw EStudyError("The start values give no finite objective");
    }
    result.bestValues = result.startValues;
    result.bestObjective = result.startObjective;

    // 2. The fit.
    OptimOptions optim = options.optim;
    optim.initial = result.startValues;
    optim.seed = options.seed;
    optim.jobs = options.jobs;
    optim.cancel = cancel;
    // The engines' own progress is switched off, so progress comes only from the counter's
    // RunDone.
    optim.progress = {};
    // The planned count is the engine's evaluation limit, so the fit may finish with fewer runs.
    counter.BeginPhase(CalibrationPhase::Fit, optim.maxEvaluations);
    result.fit = Minimise(space, objective, optim);
    result.fitRuns = counter.Phase();
    // The fit's values replace the start values on a tie as well. If the fit returned no best, the
    // start values stay.
    if (!result.fit.best.empty() && result.fit.value <= result.bestObjective) {
        result.bestValues = result.fit.best;
        result.bestObjective = result.fit.value;
    }
    {
        std::string note = std::string("fit: ") + std::string(OptimMethodName(optim.method)) +
                           ", " + Count(optim.starts, "start", "starts") + ", " +
                           Count(result.fitRuns.runs, "run", "runs") + " (" +
                           std::to_string(result.fitRuns.failures) + " failed)";
        if (!result.fit.best.empty()) {
            const StartResult& best = result.fit.starts[result.fit.bestStart];
            note += "; best from start " + std::to_string(result.fit.bestStart + 1) + " (" +
                    best.status + ")";
        }
        result.notes.push_back(note);
    }
    if (result.fit.cancelled || isCancelled()) {
        result.cancelled = true;
        result.cancelledIn = CalibrationPhase::Fit;
    }

    // 3. The uncertainty at the best values.
    if (options.uncertainty && !result.cancelled) {
        // Planned as 1 + 2·d·d runs, which gives 19 for three parameters.
        counter.BeginPhase(CalibrationPhase::Uncertainty, 1 + 2 * d * d);
        HessianOptions h;
        h.relativeStep = options.hessianStep;
        h.jobs = options.jobs;
        h.cancel = cancel;
        result.uncertainty = EstimateUncertainty(space, objective, result.bestValues, h);
        result.uncertaintyRuns = counter.Phase();
        if (result.uncertainty->cancelled || isCancelled()) {
            result.cancelled = true;
            result.cancelledIn = CalibrationPhase::Uncertainty;
        }
        result.notes.push_back("uncertainty: " + Count(result.uncertaintyRuns.runs, "run", "runs") +
                               " (" + std::to_string(result.uncertaintyRuns.failures) + " failed)" +
                               (result.uncertainty->message.empty()
                                    ? std::string()
                                    : "; " + result.uncertainty->message));
    }

    // 4. The posterior.
    if (options.mcmc && !result.cancelled) {
        McmcOptions m = *options.mcmc;
        m.seed = options.seed;
        m.jobs = options.jobs;
        m.cancel = cancel;
        m.progress = {};
        // The planned count is chains times generations, so 4 chains of 1000 generations give
        // 4000.
        counter.BeginPhase(CalibrationPhase::Posterior, m.chains * m.generations);
        // The profile likelihood of the streams whose sigma is estimated is, up to a constant,
        // their marginal likelihood with sigma integrated out under the prior 1/sigma, so the
        // chains sample the parameters' posterior with sigma as a nuisance.
        result.posterior = RunDezs(
            space, [&](const std::vector<double>& values) { return -objective(values); }, m);
        result.posteriorRuns = counter.Phase();
        if (result.posterior->cancelled || isCancelled()) {
            result.cancelled = true;
            result.cancelledIn = CalibrationPhase::Posterior;
        }
        result.notes.push_back(
            "posterior: DE-MCzs, " + Count(m.chains, "chain", "chains") + ", " +
            Count(result.posterior->generationsDone, "generation", "generations") + ", " +
            Count(result.posteriorRuns.runs, "run", "runs") + " (" +
            std::to_string(result.posteriorRuns.failures) + " failed), " +
            Count(result.posterior->sample.Rows(), "draw", "draws") + " kept");
    }

    // 5. The best values, once more, for the figures after the fit.
    counter.BeginPhase(CalibrationPhase::Final, 1);
    {
        // Unlike the start run, this run is not wrapped, so a failure here propagates unchanged.
        const OutputSeries rows = problem.Run(result.bestValues);
        result.after = problem.FitRows(rows);
        // bestObjective is taken from this run and replaces the engine's value.
        result.bestObjective = TotalNll(problem.Residuals(rows));
        // Counted as not failed whatever its objective; since the phase is Final, the best in the
        // progress state does not move.
        counter.RunDone(false, result.bestObjective);
    }
    result.fitted = problem.SiteWith(result.bestValues);
    result.runs = counter.Runs();
    result.failures = counter.Failures();
    result.wallSeconds = counter.Elapsed();
    return result;
}

}  // namespace tesmo
