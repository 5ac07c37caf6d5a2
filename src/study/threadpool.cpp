/*
 * Runs one job on a fixed set of threads plus the caller. The constructor starts jobs − 1 workers
 * that sleep on wake_. RunOnAll publishes the job and bumps generation_ under mutex_, runs the job
 * as worker 0, then waits on done_ until every worker has finished it. ForEach lets every thread
 * pull indices from one shared counter.
 */
#include "study/threadpool.h"

#include <stdexcept>

namespace tesmo {

namespace {
// The pool whose job the current thread is running, to refuse calls that would wait for
// themselves.
thread_local const ThreadPool* tInsidePool = nullptr;

// Restores the previous pool on exit, so a job of one pool may still run a different pool's job;
// only a call back into the same pool is refused.
struct InsidePool {
    explicit InsidePool(const ThreadPool* pool) : previous(tInsidePool) { tInsidePool = pool; }
    ~InsidePool() { tInsidePool = previous; }
    const ThreadPool* previous;
};
}  // namespace

int ResolveJobs(int jobs) {
    if (jobs > 0) return jobs;
    const unsigned hardware = std::thread::hardware_concurrency();
    return hardware > 0 ? static_cast<int>(hardware) : 1;
}

ThreadPool::ThreadPool(int jobs) {
    const int n = ResolveJobs(jobs);
    // With jobs = 1 no thread starts, and every call runs on the caller alone.
    threads_.reserve(n - 1);
    for (int worker = 1; worker < n; ++worker) {
        threads_.emplace_back([this, worker] { WorkerLoop(worker); });
    }
}

ThreadPool::~ThreadPool() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (auto& t : threads_)
        t.join();
}

void ThreadPool::WorkerLoop(int worker) {
    // Each worker remembers the last generation it ran, so a spurious wake sends it back to sleep,
    // and each job runs exactly once per worker.
    std::uint64_t seen = 0;
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return stopping_ || generation_ != seen; });
        if (stopping_) return;
        seen = generation_;
        const auto* job = job_;
        lock.unlock();
        {
            InsidePool inside(this);
            (*job)(worker);
        }
        lock.lock();
        if (--running_ == 0) done_.notify_all();
    }
}

void ThreadPool::RunOnAll(const std::function<void(int)>& job) {
    if (tInsidePool == this) {
        throw std::logic_error("ThreadPool: a job of this pool cannot start another job on it");
    }
    std::lock_guard run(runMutex_);
    {
        std::lock_guard lock(mutex_);
        job_ = &job;
        // Only the started threads are counted; the caller's share is done once job(0) returns,
        // before the wait.
        running_ = static_cast<int>(threads_.size());
        ++generation_;
    }
    wake_.notify_all();
    {
        InsidePool inside(this);
        job(0);
    }
    std::unique_lock lock(mutex_);
    done_.wait(lock, [&] { return running_ == 0; });
    job_ = nullptr;
}

std::size_t ThreadPool::ForEach(std::size_t count, const Body& body,
                                const std::atomic<bool>* cancel) {
    std::atomic<std::size_t> next{0};
    std::atomic<std::size_t> completed{0};
    std::atomic<bool> stop{false};
    std::mutex errorMutex;
    std::exception_ptr error;
    std::size_t errorIndex = std::numeric_limits<std::size_t>::max();

    RunOnAll([&](int worker) {
        for (;;) {
            // Stop and cancel are checked before each index is taken, so after a throw or a cancel
            // each thread finishes at most its current call. The exception kept belongs to the
            // lowest index, whichever thread threw first.
            if (stop.load(std::memory_order_relaxed)) return;
            if (cancel && cancel->load(std::memory_order_relaxed)) return;
            const std::size_t index = next.fetch_add(1, std::memory_order_relaxed);
            if (index >= count) return;
            try {
                body(index, worker);
                completed.fetch_add(1, std::memory_order_relaxed);
            } catch (...) {
                std::lock_guard lock(errorMutex);
                if (index < errorIndex) {
                    errorIndex = index;
                    error = std::current_exception();
                }
                stop.store(true, std::memory_order_relaxed);
            }
        }
    });
    if (error) std::rethrow_exception(error);
    return completed.load();
}

std::size_t ParallelFor(int jobs, std::size_t count, const ThreadPool::Body& body,
                        const std::atomic<bool>* cancel) {
    ThreadPool pool(jobs);
    return pool.ForEach(count, body, cancel);
}

}  // namespace tesmo
