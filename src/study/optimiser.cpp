#include "study/optimiser.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>

#include <nlopt.hpp>

#include "study/random.h"
#include "study/studyerror.h"
#include "study/threadpool.h"

namespace tesmo {

namespace {

constexpr double kWorstObjective = std::numeric_limits<double>::infinity();

nlopt::algorithm Algorithm(OptimMethod method) {
    switch (method) {
        case OptimMethod::Bobyqa:
            return nlopt::LN_BOBYQA;
        case OptimMethod::NelderMead:
            return nlopt::LN_NELDERMEAD;
        case OptimMethod::Sbplx:
            return nlopt::LN_SBPLX;
        case OptimMethod::Crs2Lm:
            return nlopt::GN_CRS2_LM;
        case OptimMethod::DirectL:
            return nlopt::GN_DIRECT_L;
    }
    return nlopt::LN_BOBYQA;
}

std::string StatusText(nlopt::result r) {
    switch (r) {
        case nlopt::SUCCESS:
            return "converged";
        case nlopt::STOPVAL_REACHED:
            return "target value reached";
        case nlopt::FTOL_REACHED:
            return "objective tolerance reached";
        case nlopt::XTOL_REACHED:
            return "parameter tolerance reached";
        case nlopt::MAXEVAL_REACHED:
            return "evaluation budget used";
        case nlopt::MAXTIME_REACHED:
            return "time limit reached";
        case nlopt::ROUNDOFF_LIMITED:
            return "stopped by round-off";
        case nlopt::FORCED_STOP:
            return "cancelled";
        default:
            return "failed";
    }
}

// What all starts share: the evaluation counts and best value for the progress report.
struct Shared {
    const ParameterSpace& space;
    const Objective& objective;
    const OptimOptions& options;
    std::mutex mutex;
    OptimProgress progress;

    bool Cancelled() const {
        return options.cancel && options.cancel->load(std::memory_order_relaxed);
    }
    void Report(bool failed, double value, bool startDone) {
        if (!options.progress) return;
        std::lock_guard lock(mutex);
        if (!startDone) {
            ++progress.evaluations;
            if (failed) ++progress.failures;
            if (!failed) progress.best = std::min(progress.best, value);
        } else {
            ++progress.startsDone;
        }
        options.progress(progress);
    }
};

// One start: the objective NLopt sees, which keeps the start's own best point.
struct Start {
    Shared& shared;
    nlopt::opt& opt;
    StartResult& result;
    std::size_t budget;
    bool budgetUsed = false;
    std::vector<double> values;

    double Evaluate(const std::vector<double>& unit) {
        if (shared.Cancelled()) {
            opt.force_stop();
            return kWorstObjective;
        }
        // NLopt's own count may run a few past maxeval (CRS2 evaluates in batches); the
        // budget is a promise to the caller, so it is kept here.
        if (result.evaluations >= budget) {
            budgetUsed = true;
            opt.force_stop();
            return kWorstObjective;
        }
        // NLopt keeps to the bounds, up to rounding.
        std::vector<double> u(unit);
        for (double& x : u)
            x = std::clamp(x, 0.0, 1.0);
        values = shared.space.FromUnit(u);
        bool failed = false;
        const double v = EvaluateGuarded(shared.objective, values, failed);
        ++result.evaluations;
        if (failed) ++result.failures;
        if (!failed && v < result.value) {
            result.value = v;
            result.best = values;
        }
        shared.Report(failed, v, false);
        // A failed run is +inf to NLopt too: the local methods then treat it as a wall and
        // step back from it; DIRECT and CRS2 never keep such a point.
        return v;
    }

    static double Callback(const std::vector<double>& x, std::vector<double>&, void* data) {
        return static_cast<Start*>(data)->Evaluate(x);
    }
};

void RunStart(Shared& shared, std::size_t index, std::size_t budget,
              const std::vector<double>& startUnit, StartResult& result) {
    const auto& options = shared.options;
    const std::size_t d = shared.space.Size();
    result.ran = true;
    result.value = kWorstObjective;
    result.start = shared.space.FromUnit(startUnit);

    nlopt::opt opt(Algorithm(options.method), static_cast<unsigned>(d));
    opt.set_lower_bounds(std::vector<double>(d, 0.0));
    opt.set_upper_bounds(std::vector<double>(d, 1.0));
    opt.set_maxeval(static_cast<int>(std::min<std::size_t>(budget, 2'000'000'000)));
    if (options.xtolRel > 0.0) opt.set_xtol_rel(options.xtolRel);
    if (options.ftolAbs > 0.0) opt.set_ftol_abs(options.ftolAbs);
    // CRS2-LM draws from NLopt's random generator, which is per thread: seeding it here, in
    // the thread that runs this start, makes the start's result its own.
    std::uint64_t state = options.seed ^ (0x5851F42D4C957F2DULL * (index + 1));
    nlopt::srand(static_cast<unsigned long>(SplitMix64(state)));

    Start start{shared, opt, result, budget, false, {}};
    opt.set_min_objective(&Start::Callback, &start);
    std::vector<double> x = startUnit;
    double f = kWorstObjective;
    try {
        result.status = StatusText(opt.optimize(x, f));
    } catch (const nlopt::forced_stop&) {
        result.status = StatusText(start.budgetUsed ? nlopt::MAXEVAL_REACHED : nlopt::FORCED_STOP);
    } catch (const nlopt::roundoff_limited&) {
        result.status = StatusText(nlopt::ROUNDOFF_LIMITED);
    } catch (const std::exception& e) {
        // NLopt's own failures (bad arguments, out of memory): the start ends with what it
        // found, like a start that was cancelled.
        result.status = std::string("failed: ") + e.what();
    }
    shared.Report(false, 0.0, true);
}

}  // namespace

std::optional<OptimMethod> ParseOptimMethod(std::string_view name) {
    if (name == "bobyqa") return OptimMethod::Bobyqa;
    if (name == "neldermead" || name == "nelder-mead") return OptimMethod::NelderMead;
    if (name == "sbplx") return OptimMethod::Sbplx;
    if (name == "crs2lm" || name == "crs2-lm" || name == "crs") return OptimMethod::Crs2Lm;
    if (name == "direct" || name == "direct-l" || name == "directl") return OptimMethod::DirectL;
    return std::nullopt;
}

std::string_view OptimMethodName(OptimMethod method) {
    switch (method) {
        case OptimMethod::Bobyqa:
            return "bobyqa";
        case OptimMethod::NelderMead:
            return "neldermead";
        case OptimMethod::Sbplx:
            return "sbplx";
        case OptimMethod::Crs2Lm:
            return "crs2lm";
        case OptimMethod::DirectL:
            return "direct";
    }
    return "";
}

OptimResult Minimise(const ParameterSpace& space, const Objective& objective,
                     const OptimOptions& options) {
    const std::size_t d = space.Size();
    if (d == 0) throw EStudyError("Nothing to fit: no free parameters");
    if (options.starts == 0) throw EStudyError("A fit needs at least one start");
    if (options.maxEvaluations < options.starts) {
        throw EStudyError("The evaluation budget (" + std::to_string(options.maxEvaluations) +
                          ") is smaller than the number of starts (" +
                          std::to_string(options.starts) + ")");
    }
    if (options.startDesign != DesignKind::Sobol &&
        options.startDesign != DesignKind::LatinHypercube) {
        throw EStudyError("Starts come from a Sobol or a Latin-hypercube design");
    }
    if (options.method == OptimMethod::DirectL && options.starts != 1) {
        // Every start would repeat the same search of the whole box.
        throw EStudyError(
            "DIRECT-L searches the whole range and does not use a start point: "
            "give it one start");
    }
    if (!options.initial.empty()) space.CheckInside(options.initial);

    // The start points: the given values first, then the design's points in order.
    const std::size_t fromDesign = options.starts - (options.initial.empty() ? 0 : 1);
    const Matrix design = MakeDesign(options.startDesign, fromDesign, d, options.seed);
    std::vector<std::vector<double>> startUnit;
    if (!options.initial.empty()) startUnit.push_back(space.ToUnit(options.initial));
    for (std::size_t r = 0; r < design.Rows(); ++r)
        startUnit.push_back(design.RowVector(r));

    Shared shared{space, objective, options, {}, {}};
    shared.progress.starts = options.starts;
    shared.progress.best = kWorstObjective;

    OptimResult result;
    result.starts.resize(options.starts);
    const std::size_t share = options.maxEvaluations / options.starts;
    const std::size_t extra = options.maxEvaluations % options.starts;
    ParallelFor(
        std::min<int>(ResolveJobs(options.jobs), static_cast<int>(options.starts)), options.starts,
        [&](std::size_t i, int) {
            RunStart(shared, i, share + (i < extra ? 1 : 0), startUnit[i], result.starts[i]);
        },
        options.cancel);

    result.value = kWorstObjective;
    for (std::size_t i = 0; i < result.starts.size(); ++i) {
        const StartResult& s = result.starts[i];
        result.evaluations += s.evaluations;
        result.failures += s.failures;
        if (s.ran && !s.best.empty() && s.value < result.value) {
            result.value = s.value;
            result.best = s.best;
            result.bestStart = i;
        }
    }
    // Cancelled only if the flag cut something short, not if it came after the last start.
    result.cancelled = std::any_of(result.starts.begin(), result.starts.end(), [](const auto& s) {
        return !s.ran || s.status == StatusText(nlopt::FORCED_STOP);
    });
    return result;
}

}  // namespace tesmo
