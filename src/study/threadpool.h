// The threads of the studies. Every study hands out its runs (ensemble members, optimiser starts,
// Hessian points, chains of one generation) by index; each result goes to a slot that belongs to
// its index, so the order in which the threads finish never changes a result.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <limits>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace tesmo {

// The number of threads to use for `jobs`: jobs itself when positive, otherwise one per hardware
// thread (at least one).
int ResolveJobs(int jobs);

class ThreadPool {
  public:
    // `jobs` threads take part in each call, the calling thread included (so jobs = 1 starts no
    // thread); 0 means one per hardware thread.
    explicit ThreadPool(int jobs = 0);
    ~ThreadPool();
    ThreadPool(const ThreadPool&) = delete;
    ThreadPool& operator=(const ThreadPool&) = delete;

    int Jobs() const { return static_cast<int>(threads_.size()) + 1; }

    // body(index, worker) for every index in [0, count), worker in [0, Jobs()). Returns when
    // every call that started has returned, with the number of calls that returned normally.
    // Once `cancel` is set, or a call throws, no further index is handed out; the exception of
    // the lowest index that threw is then rethrown. Calls from inside a body of the same pool
    // are refused (std::logic_error): they would wait for themselves.
    using Body = std::function<void(std::size_t index, int worker)>;
    std::size_t ForEach(std::size_t count, const Body& body,
                        const std::atomic<bool>* cancel = nullptr);

    // Computes compute(index, worker) on the threads and hands each result to consume(index,
    // result) in index order, one call at a time, as soon as the results before it are
    // consumed: results can stream to a file while the rest are computed. At most `window`
    // results (0: four per thread) are computed ahead of the consumer, so memory stays flat
    // however many indices there are. Cancel and exceptions as ForEach; results computed
    // before a cancel are still consumed. Returns the number consumed.
    template <class T>
    std::size_t ForEachOrdered(std::size_t count,
                               const std::function<T(std::size_t index, int worker)>& compute,
                               const std::function<void(std::size_t index, T&& result)>& consume,
                               const std::atomic<bool>* cancel = nullptr, std::size_t window = 0);

  private:
    // Runs job(worker) once on every thread of the pool, the caller's as worker 0.
    void RunOnAll(const std::function<void(int)>& job);
    void WorkerLoop(int worker);

    std::vector<std::thread> threads_;
    std::mutex runMutex_;  // one call at a time
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    const std::function<void(int)>* job_ = nullptr;
    std::uint64_t generation_ = 0;
    int running_ = 0;
    bool stopping_ = false;
};

// ForEach on a pool of `jobs` threads made for the call.
std::size_t ParallelFor(int jobs, std::size_t count, const ThreadPool::Body& body,
                        const std::atomic<bool>* cancel = nullptr);

// ---------------------------------------------------------------------------------------------

template <class T>
std::size_t ThreadPool::ForEachOrdered(std::size_t count,
                                       const std::function<T(std::size_t, int)>& compute,
                                       const std::function<void(std::size_t, T&&)>& consume,
                                       const std::atomic<bool>* cancel, std::size_t window) {
    if (window == 0) window = 4 * static_cast<std::size_t>(Jobs());
    std::vector<std::optional<T>> ring(window);
    std::mutex m;
    std::condition_variable cv;
    std::size_t next = 0;        // the next index to hand out
    std::size_t consumed = 0;    // indices below this one are consumed
    bool consuming = false;      // a thread is handing results to consume()
    bool stop = false;           // no further index is handed out
    bool consumeFailed = false;  // consume() threw: nothing more is consumed
    std::exception_ptr error;
    std::size_t errorIndex = std::numeric_limits<std::size_t>::max();

    const auto cancelled = [&] { return cancel && cancel->load(std::memory_order_relaxed); };
    const auto fail = [&](std::size_t index) {  // with m held
        if (index < errorIndex) {
            errorIndex = index;
            error = std::current_exception();
        }
        stop = true;
        cv.notify_all();
    };
    // With m held: hands the ready results from `consumed` on to consume(), unless another
    // thread is doing so already (it will find them).
    const auto drain = [&](std::unique_lock<std::mutex>& lock) {
        if (consuming) return;
        consuming = true;
        while (!consumeFailed && consumed < next && consumed < errorIndex &&
               ring[consumed % window].has_value()) {
            const std::size_t index = consumed;
            T result = std::move(*ring[index % window]);
            ring[index % window].reset();
            lock.unlock();
            try {
                consume(index, std::move(result));
            } catch (...) {
                lock.lock();
                consumeFailed = true;
                fail(index);
                break;
            }
            lock.lock();
            ++consumed;
            cv.notify_all();
        }
        consuming = false;
    };

    RunOnAll([&](int worker) {
        std::unique_lock lock(m);
        for (;;) {
            cv.wait(lock, [&] {
                return stop || cancelled() || next >= count || next < consumed + window;
            });
            if (stop || cancelled() || next >= count) return;
            const std::size_t index = next++;
            lock.unlock();
            std::optional<T> result;
            try {
                result.emplace(compute(index, worker));
            } catch (...) {
                lock.lock();
                fail(index);
                return;
            }
            lock.lock();
            ring[index % window] = std::move(result);
            drain(lock);
        }
    });

    // Every call has returned: what is left ready is consumed here, in order, up to the first
    // index that failed.
    if (!consumeFailed) {
        while (consumed < next && consumed < errorIndex && ring[consumed % window].has_value()) {
            const std::size_t index = consumed;
            T result = std::move(*ring[index % window]);
            ring[index % window].reset();
            consume(index, std::move(result));
            ++consumed;
        }
    }
    if (error) std::rethrow_exception(error);
    return consumed;
}

}  // namespace tesmo
