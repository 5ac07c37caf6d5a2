/*
 * Copies of the window's inputs become a Morris plan. Its members run on a thread executor, and
 * the tables, failures, counts and elapsed time are gathered into one outcome. Progress, status
 * and cancel all go through the JobFeedback, and TimeLeftText turns the pace so far into a
 * readable estimate.
 */
#include "ui/sensitivityjob.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>

#include "fileio/driverseries.h"
#include "study/memberexecutor.h"
#include "study/threadpool.h"
#include "ui/longjob.h"

namespace tesmo {

std::string TimeLeftText(double seconds) {
    // A negative or NaN estimate fails the first test and an infinite one fails the second; both
    // give an empty string.
    if (!(seconds >= 0.0) || !std::isfinite(seconds)) return "";
    const long s = std::lround(seconds);
    // Under a minute, at least 1 s is shown, so 0.3 s reads "about 1 s left"; 200 s gives "about 3
    // min 20 s left" and 3725 s gives "about 1 h 2 min left".
    if (s < 60) return "about " + std::to_string(std::max(1L, s)) + " s left";
    if (s < 3600) {
        return "about " + std::to_string(s / 60) + " min " + std::to_string(s % 60) + " s left";
    }
    return "about " + std::to_string(s / 3600) + " h " + std::to_string(s % 3600 / 60) +
           " min left";
}

SensitivityOutcome RunSensitivityJob(const SensitivityInputs& in, JobFeedback& feedback) {
    EnsembleSetup setup;
    setup.site = in.site;
    setup.runSettings = in.runSettings;
    setup.outputs = in.outputs;
    setup.aggregate = Aggregate::Run;
    setup.drivers = ReadDriverSeries(in.driverFile);
    // Driver problems are raised here, before planning and before any run.
    RequireDriverData(*setup.drivers);
    const SensitivityPlan plan = PlanSensitivity(std::move(setup), in.space, in.options);

    SensitivityOutcome outcome;
    outcome.outputs = in.outputs;
    outcome.runs = plan.Runs();
    outcome.threads = ResolveJobs(in.jobs);

    const auto started = std::chrono::steady_clock::now();
    const std::atomic<bool>* cancel = feedback.CancelFlag();
    ExecuteOptions options;
    options.jobs = in.jobs;
    options.cancelled = [cancel] { return cancel && cancel->load(std::memory_order_relaxed); };
    // Calls within an already reported percent are skipped, except the final one (done == total),
    // which is always passed on.
    int shownPercent = -1;  // the progress callback comes one call at a time
    options.progress = [&](std::size_t done, std::size_t total, std::size_t failed) {
        // Integer division: 37 of 120 done gives 30 %; a zero total counts as finished.
        const int percent = total == 0 ? 100 : static_cast<int>(100 * done / total);
        if (percent == shownPercent && done != total) return;
        shownPercent = percent;
        feedback.Progress(percent, static_cast<double>(done));
        const double elapsed =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        std::string text = std::to_string(done) + " of " + std::to_string(total) + " runs";
        if (failed > 0) text += ", " + std::to_string(failed) + " failed";
        // The estimate is elapsed × remaining / done: 20 of 100 done after 10 s gives 10 × 80 / 20
        // = 40 s. It is skipped when nothing is done yet.
        if (done > 0 && done < total) {
            text += ", " + TimeLeftText(elapsed * static_cast<double>(total - done) /
                                        static_cast<double>(done));
        }
        feedback.Status(text);
    };
    ThreadExecutor threads;
    const ExecuteMembers execute = [&](const MemberPlan& members, const MemberConsumer& consume) {
        const ExecuteSummary summary = threads.Execute(members, consume, options);
        // The bootstrap of the intervals follows, and takes a moment with many runs.
        if (!summary.cancelled) feedback.Status("Computing the indices");
        return summary;
    };
    SensitivityResult result = RunSensitivity(plan, execute);
    outcome.tables = std::move(result.tables);
    outcome.failures = std::move(result.failures);
    outcome.summary = result.summary;
    outcome.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    return outcome;
}

}  // namespace tesmo
