#include "study/mpi/mpiexecutor.h"

#include <mpi.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <iostream>
#include <limits>
#include <list>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>

#include "study/memberwire.h"
#include "study/threadpool.h"

namespace tesmo {

namespace {

// The messages of a session. Rank 0 sends Phase (the setup), Work (members to run; none left
// when empty), Stop (drop the rest) and Quit; the other ranks send Request (how many members
// they want), Results and Done (nothing of the phase is left on this rank).
enum Tag : int { kPhase = 101, kQuit, kRequest, kWork, kResults, kStop, kDone };

// Before any member has finished, a rank knows nothing of their length: it looks for messages
// every millisecond and asks for two members per thread.
constexpr auto kFirstPollInterval = std::chrono::milliseconds(1);

// How often a rank looks for messages, and how many members it keeps in hand, from the mean time
// of the members it has run. A rank that polls every millisecond beside model threads on the
// same core takes a thousand context switches a second from them, which members of 40 ms do not
// need: a quarter of a member's time (1 to 10 ms) answers well within the slack that the members
// in hand give. Members shorter than 10 ms are held by the 20 ms of work they add up to, so a
// rank never runs dry while its request travels.
class MemberPace {
  public:
    // With the caller's lock held.
    void Record(std::chrono::steady_clock::duration took) {
        total_ += took;
        ++count_;
    }
    std::chrono::steady_clock::duration PollInterval() const {
        if (count_ == 0) return kFirstPollInterval;
        return std::clamp<std::chrono::steady_clock::duration>(Mean() / 4, kMinPoll, kMaxPoll);
    }
    // Members to hold (queued and running) on `jobs` threads.
    int Hold(int jobs) const {
        int perThread = 2;
        if (count_ > 0 && Mean() > std::chrono::steady_clock::duration::zero()) {
            const auto fill = (kHeldWork + Mean() - std::chrono::nanoseconds(1)) / Mean();
            perThread = static_cast<int>(std::clamp<std::int64_t>(fill, 2, kMaxPerThread));
        }
        return perThread * jobs;
    }

  private:
    static constexpr std::chrono::steady_clock::duration kMinPoll = std::chrono::milliseconds(1);
    static constexpr std::chrono::steady_clock::duration kMaxPoll = std::chrono::milliseconds(10);
    static constexpr std::chrono::steady_clock::duration kHeldWork = std::chrono::milliseconds(20);
    static constexpr std::int64_t kMaxPerThread = 1024;

    std::chrono::steady_clock::duration Mean() const { return total_ / count_; }

    std::chrono::steady_clock::duration total_{};
    std::int64_t count_ = 0;
};

bool Poll(int source, MPI_Status& status) {
    int flag = 0;
    MPI_Iprobe(source, MPI_ANY_TAG, MPI_COMM_WORLD, &flag, &status);
    return flag != 0;
}

std::vector<char> Receive(const MPI_Status& status) {
    int count = 0;
    MPI_Get_count(&status, MPI_BYTE, &count);
    std::vector<char> bytes(static_cast<std::size_t>(count));
    MPI_Recv(bytes.data(), count, MPI_BYTE, status.MPI_SOURCE, status.MPI_TAG, MPI_COMM_WORLD,
             MPI_STATUS_IGNORE);
    return bytes;
}

// Sends without blocking: a blocking send of a large message waits for the receiver's receive,
// and two ranks sending each other large messages at once would wait for ever.
class Outbox {
  public:
    void Send(std::vector<char> bytes, int dest, int tag) {
        if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
            throw std::length_error("an ensemble message exceeds 2 GB");
        }
        pending_.push_back({std::move(bytes), MPI_REQUEST_NULL});
        Pending& p = pending_.back();
        MPI_Isend(p.bytes.data(), static_cast<int>(p.bytes.size()), MPI_BYTE, dest, tag,
                  MPI_COMM_WORLD, &p.request);
    }
    // Lets finished sends go.
    void Progress() {
        for (auto it = pending_.begin(); it != pending_.end();) {
            int done = 0;
            MPI_Test(&it->request, &done, MPI_STATUS_IGNORE);
            it = done ? pending_.erase(it) : std::next(it);
        }
    }
    void WaitAll() {
        Progress();
        while (!pending_.empty()) {
            std::this_thread::sleep_for(std::chrono::microseconds(100));
            Progress();
        }
    }

  private:
    struct Pending {
        std::vector<char> bytes;
        MPI_Request request;
    };
    std::list<Pending> pending_;  // a list: a pending send's buffer must not move
};

std::vector<char> IntMessage(std::int32_t v) {
    WireWriter w;
    w.Put(v);
    return w.Take();
}

// Ends a member's run after its step once the work is to stop.
class StopFeedback final : public RunFeedback {
  public:
    StopFeedback(const std::atomic<bool>& stop, const std::function<bool()>* cancelled)
        : stop_(stop), cancelled_(cancelled) {}
    void StepDone() override {
        if (stop_.load(std::memory_order_relaxed) || (cancelled_ && *cancelled_ && (*cancelled_)()))
            Cancel();
    }

  private:
    const std::atomic<bool>& stop_;
    const std::function<bool()>* cancelled_;
};

class MpiExecutor final : public MemberExecutor {
  public:
    explicit MpiExecutor(int size) : size_(size) {}

    ExecuteSummary Execute(const MemberPlan& plan, const MemberConsumer& consume,
                           const ExecuteOptions& options) override;
    int Processes() const override { return size_; }

  private:
    int size_;
};

ExecuteSummary MpiExecutor::Execute(const MemberPlan& plan, const MemberConsumer& consume,
                                    const ExecuteOptions& options) {
    if (size_ <= 1) return ThreadExecutor().Execute(plan, consume, options);

    const int jobs = ResolveJobs(options.jobs);
    Outbox outbox;
    {
        const std::vector<char> setup = EncodeSetup(*plan.setup, jobs);
        for (int w = 1; w < size_; ++w)
            outbox.Send(setup, w, kPhase);
    }

    OrderedDelivery delivery(plan, consume, options);
    const std::size_t count = plan.members.size();
    const std::size_t window = DefaultWindow(options, jobs * size_);
    std::mutex m;
    std::condition_variable cv;
    std::vector<std::optional<MemberResult>> ring(window);
    std::size_t next = 0;      // the next position to hand out
    std::size_t consumed = 0;  // positions below are delivered
    std::atomic<bool> stop{false};
    bool cancelled = false;
    std::exception_ptr error;
    int localRunning = 0;
    MemberPace pace;

    const auto handOut = [&]() -> std::optional<std::size_t> {  // with m held
        if (stop || next >= count || next >= consumed + window) return std::nullopt;
        return next++;
    };

    std::vector<std::thread> threads;
    for (int j = 0; j < jobs; ++j) {
        threads.emplace_back([&] {
            std::unique_lock lock(m);
            for (;;) {
                cv.wait(lock, [&] { return stop || next >= count || next < consumed + window; });
                const std::optional<std::size_t> pos = handOut();
                if (!pos) return;
                ++localRunning;
                lock.unlock();
                const std::size_t row = plan.members[*pos];
                StopFeedback feedback(stop, &options.cancelled);
                const auto started = std::chrono::steady_clock::now();
                MemberResult r = RunMember(*plan.setup, row, plan.values->Row(row), &feedback);
                const auto took = std::chrono::steady_clock::now() - started;
                lock.lock();
                if (r.status != MemberStatus::NotRun) pace.Record(took);
                --localRunning;
                ring[*pos % window] = std::move(r);
                cv.notify_all();
            }
        });
    }

    struct Rank {
        std::int32_t wanted = 0;
        bool noMoreSent = false;
        bool done = false;
    };
    std::vector<Rank> ranks(static_cast<std::size_t>(size_));
    int ranksDone = 0;
    bool stopSent = false;

    std::unique_lock lock(m);
    for (;;) {
        lock.unlock();
        MPI_Status status;
        while (Poll(MPI_ANY_SOURCE, status)) {
            const std::vector<char> bytes = Receive(status);
            Rank& rank = ranks[static_cast<std::size_t>(status.MPI_SOURCE)];
            WireReader reader(bytes);
            if (status.MPI_TAG == kRequest) {
                rank.wanted = reader.Get<std::int32_t>();
            } else if (status.MPI_TAG == kResults) {
                const auto n = reader.Get<std::uint64_t>();
                std::lock_guard guard(m);
                for (std::uint64_t k = 0; k < n; ++k) {
                    const auto pos = static_cast<std::size_t>(reader.Get<std::uint64_t>());
                    MemberResult r = DecodeResult(reader);
                    if (pos >= consumed && pos < consumed + window)
                        ring[pos % window] = std::move(r);
                }
            } else if (status.MPI_TAG == kDone) {
                rank.done = true;
                ++ranksDone;
            }
        }
        lock.lock();

        // Work for the ranks that asked, as far as the window allows.
        for (int w = 1; w < size_ && !stop; ++w) {
            Rank& rank = ranks[static_cast<std::size_t>(w)];
            if (rank.wanted <= 0 || rank.noMoreSent) continue;
            WireWriter work;
            std::vector<std::size_t> given;
            while (static_cast<std::int32_t>(given.size()) < rank.wanted) {
                const std::optional<std::size_t> pos = handOut();
                if (!pos) break;
                given.push_back(*pos);
            }
            if (!given.empty()) {
                work.Put<std::uint64_t>(given.size());
                for (const std::size_t pos : given) {
                    const std::size_t row = plan.members[pos];
                    work.Put<std::uint64_t>(pos);
                    work.Put<std::uint64_t>(row);
                    work.PutDoubles(plan.values->Row(row));
                }
                rank.wanted = 0;
                outbox.Send(work.Take(), w, kWork);
            } else if (next >= count) {
                work.Put<std::uint64_t>(0);
                rank.wanted = 0;
                rank.noMoreSent = true;
                outbox.Send(work.Take(), w, kWork);
            }
        }

        // Results in member order.
        while (!stop && consumed < count && ring[consumed % window].has_value()) {
            MemberResult r = std::move(*ring[consumed % window]);
            ring[consumed % window].reset();
            lock.unlock();
            try {
                if (!delivery.Deliver(consumed, std::move(r))) stop = true;
            } catch (...) {
                error = std::current_exception();
                stop = true;
            }
            lock.lock();
            ++consumed;
            cv.notify_all();
        }
        if (!stop && options.cancelled && options.cancelled()) {
            cancelled = true;
            stop = true;
        }
        if (stop && !stopSent) {
            stopSent = true;
            cv.notify_all();
            for (int w = 1; w < size_; ++w) {
                if (!ranks[static_cast<std::size_t>(w)].done) outbox.Send({}, w, kStop);
            }
        }

        const bool finished = stop || consumed == count;
        if (finished && ranksDone == size_ - 1 && localRunning == 0) break;
        outbox.Progress();
        cv.wait_for(lock, pace.PollInterval(), [&] {
            return consumed < count && ring[consumed % window].has_value() && !stop;
        });
    }
    lock.unlock();
    for (std::thread& t : threads)
        t.join();
    outbox.WaitAll();
    if (error) std::rethrow_exception(error);
    return delivery.Finish(cancelled);
}

// One phase on a rank other than 0: members come from rank 0 on request and run on this
// rank's threads; results go back as they finish.
void ServePhase(const std::vector<char>& setupBytes) {
    int jobs = 1;
    const EnsembleSetup setup = DecodeSetup(setupBytes, jobs);
    jobs = std::max(jobs, 1);

    struct Item {
        std::uint64_t position;
        std::uint64_t row;
        std::vector<double> values;
    };
    std::mutex m;
    std::condition_variable cv;
    std::deque<Item> queue;
    std::vector<std::pair<std::uint64_t, MemberResult>> results;
    int running = 0;
    MemberPace pace;
    bool exitThreads = false;
    std::atomic<bool> stop{false};

    std::vector<std::thread> threads;
    for (int j = 0; j < jobs; ++j) {
        threads.emplace_back([&] {
            std::unique_lock lock(m);
            for (;;) {
                cv.wait(lock, [&] { return exitThreads || !queue.empty(); });
                if (queue.empty()) return;
                Item item = std::move(queue.front());
                queue.pop_front();
                ++running;
                lock.unlock();
                StopFeedback feedback(stop, nullptr);
                const auto started = std::chrono::steady_clock::now();
                MemberResult r =
                    stop ? MemberResult{} : RunMember(setup, item.row, item.values, &feedback);
                const auto took = std::chrono::steady_clock::now() - started;
                lock.lock();
                if (r.status != MemberStatus::NotRun) pace.Record(took);
                --running;
                results.emplace_back(item.position, std::move(r));
                cv.notify_all();
            }
        });
    }

    Outbox outbox;
    bool noMore = false;
    bool requested = false;
    std::unique_lock lock(m);
    for (;;) {
        lock.unlock();
        MPI_Status status;
        while (Poll(0, status)) {
            const std::vector<char> bytes = Receive(status);
            if (status.MPI_TAG == kWork) {
                WireReader reader(bytes);
                const auto n = reader.Get<std::uint64_t>();
                std::lock_guard guard(m);
                requested = false;
                if (n == 0) noMore = true;
                for (std::uint64_t k = 0; k < n; ++k) {
                    Item item;
                    item.position = reader.Get<std::uint64_t>();
                    item.row = reader.Get<std::uint64_t>();
                    item.values = reader.GetDoubles();
                    if (!stop) queue.push_back(std::move(item));
                }
                cv.notify_all();
            } else if (status.MPI_TAG == kStop) {
                std::lock_guard guard(m);
                stop = true;
                queue.clear();
            }
        }
        lock.lock();

        if (!results.empty()) {
            WireWriter w;
            w.Put<std::uint64_t>(results.size());
            for (const auto& [position, r] : results) {
                w.Put(position);
                EncodeResult(w, r);
            }
            results.clear();
            if (!stop) outbox.Send(w.Take(), 0, kResults);
        }
        // Asks for more once half of what the rank should hold is left, so that the threads
        // have work while the request travels.
        const int held = static_cast<int>(queue.size()) + running;
        const int hold = pace.Hold(jobs);
        if (!noMore && !stop && !requested && held <= hold / 2) {
            outbox.Send(IntMessage(static_cast<std::int32_t>(hold - held)), 0, kRequest);
            requested = true;
        }
        if ((noMore || stop) && queue.empty() && running == 0 && results.empty()) break;
        outbox.Progress();
        cv.wait_for(lock, pace.PollInterval(), [&] { return !results.empty(); });
    }
    exitThreads = true;
    cv.notify_all();
    lock.unlock();
    for (std::thread& t : threads)
        t.join();
    outbox.Send({}, 0, kDone);
    outbox.WaitAll();
}

}  // namespace

bool MpiSession::Launched() {
    for (const char* name : {"OMPI_COMM_WORLD_SIZE", "PMIX_RANK", "PMI_RANK", "PMI_SIZE"}) {
        if (const char* v = std::getenv(name); v && *v) return true;
    }
    return false;
}

MpiSession::MpiSession(int* argc, char*** argv) {
    int provided = 0;
    MPI_Init_thread(argc, argv, MPI_THREAD_FUNNELED, &provided);
    if (provided < MPI_THREAD_FUNNELED) {
        MPI_Finalize();
        throw std::runtime_error("the MPI library does not allow threads (MPI_THREAD_FUNNELED)");
    }
    MPI_Comm_rank(MPI_COMM_WORLD, &rank_);
    MPI_Comm_size(MPI_COMM_WORLD, &size_);
    if (rank_ == 0) executor_ = std::make_unique<MpiExecutor>(size_);
}

MpiSession::~MpiSession() {
    if (rank_ == 0) {
        Outbox outbox;
        for (int w = 1; w < size_; ++w)
            outbox.Send({}, w, kQuit);
        outbox.WaitAll();
    }
    MPI_Finalize();
}

int MpiSession::ServeRankZero() {
    for (;;) {
        MPI_Status status;
        while (!Poll(0, status))
            std::this_thread::sleep_for(kFirstPollInterval);
        const std::vector<char> bytes = Receive(status);
        if (status.MPI_TAG == kQuit) return 0;
        if (status.MPI_TAG != kPhase) continue;  // a Stop that crossed this rank's Done
        try {
            ServePhase(bytes);
        } catch (const std::exception& e) {
            std::cerr << "tesmo-cli (MPI rank " << rank_ << "): " << e.what() << '\n';
            MPI_Abort(MPI_COMM_WORLD, 1);
        }
    }
}

MemberExecutor& MpiSession::Executor() {
    if (!executor_) throw std::logic_error("the MPI executor is rank 0's");
    return *executor_;
}

}  // namespace tesmo
