// Run feedback for runs started from Python: Ctrl-C (or any exception a Python signal handler
// raises) cancels the runs after their step in progress, and the run's messages are kept for
// Python to show as warnings.
//
// Signals are handled by Python on its main thread only, and only with the GIL. A run on the
// main thread therefore takes the GIL now and then to let Python's handlers run; every 50 ms,
// not more often, because taking it may mean waiting for another Python thread to hand it
// over (up to the interpreter's switch interval): at every 5 ms a run on the main thread
// beside a busy Python thread took three times as long. Long studies (spin-up, calibration)
// instead go to a thread of their own while the main thread watches without the GIL, so
// that they never wait for it and their progress reaches Python on the caller's thread.
// What a handler raises is kept and raised again once the runs have ended.
#pragma once

#include <pybind11/pybind11.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "run/feedback.h"

namespace tesmo::python {

class SignalWatch {
  public:
    // With the GIL held, on the thread that starts the runs.
    SignalWatch();
    ~SignalWatch();
    SignalWatch(const SignalWatch&) = delete;
    SignalWatch& operator=(const SignalWatch&) = delete;

    // Runs `work` on this thread without the GIL (called with it). Run feedback on this
    // thread calls Poll, which looks for signals when this is the main thread.
    void RunHere(const std::function<void()>& work);
    // Runs `work` without the GIL on a thread of its own, while this thread looks for signals
    // (when it is the main thread) and calls `tick` (with the GIL) every `interval`; a Python
    // exception from either stops the runs and is kept for RaisePending. Called with the GIL;
    // returns when the work has ended, rethrowing what it threw.
    void RunWatched(const std::function<void()>& work, const std::function<void()>& tick = {},
                    std::chrono::milliseconds interval = kInterval);

    // From any run thread, without the GIL: true once the runs should stop. On the main
    // thread, under RunHere, takes the GIL every kInterval to let signal handlers run.
    bool Poll();
    // Stop every run that polls (a failed member under fail-fast).
    void RequestStop() noexcept { stop_.store(true, std::memory_order_relaxed); }
    const std::atomic<bool>& StopFlag() const noexcept { return stop_; }

    // With the GIL held: whether a signal handler or `tick` raised, and the exception.
    bool Pending() const noexcept { return type_ != nullptr; }
    pybind11::object PendingException() const;
    // With the GIL held: raises (error_already_set) what was kept, if anything.
    void RaisePending();

  private:
    static constexpr std::chrono::milliseconds kInterval{50};

    // With the GIL held: keeps the Python error in flight and stops the runs.
    void Keep();

    std::atomic<bool> stop_{false};
    bool mainThread_ = false;
    std::thread::id owner_;
    std::chrono::steady_clock::time_point next_{};
    PyObject* type_ = nullptr;
    PyObject* value_ = nullptr;
    PyObject* traceback_ = nullptr;
};

class PythonFeedback final : public RunFeedback {
  public:
    explicit PythonFeedback(SignalWatch& watch) : watch_(watch) {}

    void Progress(int, double) override {
        if (watch_.Poll()) Cancel();
    }
    void Message(const std::string& text) override { messages_.push_back(text); }

    const std::vector<std::string>& Messages() const { return messages_; }

  private:
    SignalWatch& watch_;
    std::vector<std::string> messages_;
};

}  // namespace tesmo::python
