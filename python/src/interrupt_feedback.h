// Run feedback for runs started from Python: Ctrl-C (or any exception a Python signal handler
// raises) cancels the runs after their step in progress, and the run's messages are kept for
// Python to show as warnings.
//
// Signals are handled by Python on its main thread only, and only with the GIL. So while the
// GIL is released, the run on the thread that started it (when that is the main thread) takes
// the GIL at most every few milliseconds and lets Python's handlers run. What they raise is
// kept and raised again once the runs have ended.
#pragma once

#include <pybind11/pybind11.h>

#include <atomic>
#include <chrono>
#include <mutex>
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

    // From any run thread, without the GIL: true once the runs should stop. Only the starting
    // thread looks for signals.
    bool Poll();
    // Stop every run that polls (a failed member under fail-fast).
    void RequestStop() noexcept { stop_.store(true, std::memory_order_relaxed); }
    const std::atomic<bool>& StopFlag() const noexcept { return stop_; }

    // With the GIL held: raises (error_already_set) what a signal handler raised, if anything.
    void RaisePending();

  private:
    static constexpr std::chrono::milliseconds kInterval{5};

    std::atomic<bool> stop_{false};
    bool watching_ = false;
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
