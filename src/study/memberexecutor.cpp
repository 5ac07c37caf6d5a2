/*
 * Runs a plan's members on a thread pool and hands the results on in plan order. Compute tasks run
 * RunMember for each position. The deliver callback passes each result to OrderedDelivery, which
 * counts it, applies failFast and calls the consumer. One atomic stop flag ties the two together:
 * delivery or cancellation sets it, compute checks it before starting a member, and StopFeedback
 * checks it after each step. Finish then fills every undelivered position with NotRun.
 */
#include "study/memberexecutor.h"

#include <algorithm>
#include <atomic>

#include "study/threadpool.h"

namespace tesmo {

std::vector<std::size_t> ShardMembers(std::size_t count, std::size_t index, std::size_t shards) {
    std::vector<std::size_t> rows;
    // Example: count 10, index 2, shards 3 gives rows 1, 4 and 7.
    if (shards == 0 || index == 0 || index > shards) return rows;
    for (std::size_t m = index - 1; m < count; m += shards)
        rows.push_back(m);
    return rows;
}

std::size_t DefaultWindow(const ExecuteOptions& options, int threads) {
    if (options.window > 0) return options.window;
    // Example: 4 threads give max(64, 32) = 64; 16 threads give 128.
    return std::max<std::size_t>(64, 8 * static_cast<std::size_t>(std::max(threads, 1)));
}

bool OrderedDelivery::Deliver(std::size_t position, MemberResult&& result) {
    const std::size_t member = plan_.members[position];
    // Once stopped, every later result, even one already computed, becomes a bare NotRun, so
    // failFast outcomes do not depend on which runs finished first.
    if (stopped_ || result.status == MemberStatus::NotRun) {
        result = MemberResult{};
        result.status = MemberStatus::NotRun;
    }
    result.member = member;
    switch (result.status) {
        case MemberStatus::Ok:
            ++summary_.ok;
            break;
        case MemberStatus::Failed:
            ++summary_.failed;
            if (options_.failFast) {
                stopped_ = true;
                summary_.stoppedAtFailure = true;
            }
            break;
        case MemberStatus::NotRun:
            ++summary_.notRun;
            break;
    }
    consume_(std::move(result));
    // Positions are taken to arrive in plan order; next_ is what Finish resumes from.
    next_ = position + 1;
    if (options_.progress) options_.progress(next_, plan_.members.size(), summary_.failed);
    return !stopped_;
}

ExecuteSummary OrderedDelivery::Finish(bool cancelled) {
    while (next_ < plan_.members.size()) {
        MemberResult r;
        r.status = MemberStatus::NotRun;
        Deliver(next_, std::move(r));
    }
    // A failFast stop is not also reported as cancelled.
    summary_.cancelled = cancelled && !summary_.stoppedAtFailure;
    return summary_;
}

namespace {

// Ends a member's run after its step once the work is to stop.
class StopFeedback final : public RunFeedback {
  public:
    StopFeedback(const std::atomic<bool>& stop, const std::function<bool()>& cancelled)
        : stop_(stop), cancelled_(cancelled) {}
    void StepDone() override {
        if (stop_.load(std::memory_order_relaxed) || (cancelled_ && cancelled_())) Cancel();
    }

  private:
    // Both references point into Execute's stop flag and options, which outlive each feedback
    // built inside compute.
    const std::atomic<bool>& stop_;
    const std::function<bool()>& cancelled_;
};

}  // namespace

ExecuteSummary ThreadExecutor::Execute(const MemberPlan& plan, const MemberConsumer& consume,
                                       const ExecuteOptions& options) {
    ThreadPool pool(options.jobs);
    OrderedDelivery delivery(plan, consume, options);
    std::atomic<bool> stop{false};
    bool cancelled = false;

    const std::function<MemberResult(std::size_t, int)> compute = [&](std::size_t position, int) {
        MemberResult r;
        if (stop.load(std::memory_order_relaxed)) return r;  // NotRun
        StopFeedback feedback(stop, options.cancelled);
        const std::size_t row = plan.members[position];
        return RunMember(*plan.setup, row, plan.values->Row(row), &feedback);
    };
    const std::function<void(std::size_t, MemberResult &&)> deliver = [&](std::size_t position,
                                                                          MemberResult&& r) {
        // Sets the shared atomic flag, so compute tasks not yet started return NotRun and running
        // ones end after their step.
        if (!delivery.Deliver(position, std::move(r))) stop = true;
        if (options.cancelled && options.cancelled()) {
            cancelled = true;
            stop = true;
        }
    };
    pool.ForEachOrdered<MemberResult>(plan.members.size(), compute, deliver, &stop,
                                      DefaultWindow(options, pool.Jobs()));
    // Catches a cancellation raised after the last delivery.
    if (options.cancelled && options.cancelled()) cancelled = true;
    return delivery.Finish(cancelled);
}

}  // namespace tesmo
