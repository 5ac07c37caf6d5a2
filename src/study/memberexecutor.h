// Running the members of an ensemble and handing their results on in member order, however
// many threads or processes run them. The order in which runs finish never shows: every member
// of the plan reaches the consumer exactly once, in the plan's order, so the same plan gives the
// same files on one thread, on many, or across the ranks of an MPI job (mpiexecutor.h).
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "study/ensemble.h"
#include "study/matrix.h"

namespace tesmo {

struct MemberPlan {
    const EnsembleSetup* setup = nullptr;
    const Matrix* values = nullptr;    // the design: one row per member
    std::vector<std::size_t> members;  // the rows to run, in order: all, or one shard's
};

// The rows of `count` members that shard `index` (1-based) of `shards` runs: every shards-th
// member from the index-th on.
std::vector<std::size_t> ShardMembers(std::size_t count, std::size_t index, std::size_t shards);

struct ExecuteOptions {
    int jobs = 0;  // threads per process; 0: one per hardware thread
    // Stop at the first member, in plan order, that fails: the members after it are NotRun,
    // whatever finished meanwhile, so the result does not depend on timing.
    bool failFast = false;
    // Polled from every thread between the steps of a run; true stops the work: runs in
    // progress end after their step and, like the members not started, are NotRun.
    std::function<bool()> cancelled;
    // After each member reaches the consumer, from the consuming thread: members handed on,
    // the plan's size, and how many of them failed.
    std::function<void(std::size_t done, std::size_t total, std::size_t failed)> progress;
    // Results computed ahead of the consumer at most (0: eight per thread, at least 64), so
    // memory stays flat however many members there are.
    std::size_t window = 0;
};

struct ExecuteSummary {
    std::size_t ok = 0;
    std::size_t failed = 0;
    std::size_t notRun = 0;
    bool cancelled = false;
    bool stoppedAtFailure = false;  // failFast ended the work
};

// Receives each member's result, in plan order, one call at a time.
using MemberConsumer = std::function<void(MemberResult&& result)>;

class MemberExecutor {
  public:
    virtual ~MemberExecutor() = default;
    // Runs the plan; an exception of the consumer stops the work and is rethrown.
    virtual ExecuteSummary Execute(const MemberPlan& plan, const MemberConsumer& consume,
                                   const ExecuteOptions& options) = 0;
    // The processes that run members (the ranks of an MPI job), each on `jobs` threads.
    virtual int Processes() const { return 1; }
};

// The members on this process's threads.
class ThreadExecutor final : public MemberExecutor {
  public:
    ExecuteSummary Execute(const MemberPlan& plan, const MemberConsumer& consume,
                           const ExecuteOptions& options) override;
};

// What the executors share: the result of a member that was not run, and the bookkeeping of
// the summary, fail-fast and progress as results reach the consumer in order.
class OrderedDelivery {
  public:
    OrderedDelivery(const MemberPlan& plan, const MemberConsumer& consume,
                    const ExecuteOptions& options)
        : plan_(plan), consume_(consume), options_(options) {}

    // Hands on the result of plan position `position` (the next in order). Returns false once
    // the work should stop (failFast met a failure).
    bool Deliver(std::size_t position, MemberResult&& result);
    // Hands on NotRun results for every position from the next one on; `cancelled` marks the
    // summary.
    ExecuteSummary Finish(bool cancelled);

    std::size_t Delivered() const { return next_; }
    bool Stopped() const { return stopped_; }

  private:
    const MemberPlan& plan_;
    const MemberConsumer& consume_;
    const ExecuteOptions& options_;
    ExecuteSummary summary_;
    std::size_t next_ = 0;
    bool stopped_ = false;
};

std::size_t DefaultWindow(const ExecuteOptions& options, int threads);

}  // namespace tesmo
