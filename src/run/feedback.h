// How a run talks with whoever started it, in both directions: the run reports progress and
// passes on messages; the caller may ask it to stop. The desktop program's progress window, the
// command line's progress bar, a study's worker and a test's recorder each implement the calls
// they need; a run without feedback passes nullptr.
//
// The run calls these on its own thread. Cancel() may be called from any thread: the run stops
// after the step in progress, with its rows kept.
#pragma once

#include <atomic>
#include <string>

namespace tesmo {

class RunFeedback {
  public:
    virtual ~RunFeedback() = default;

    // The run is about to begin its output.
    virtual void RunStarting() {}
    // After each step: the progress bar position (0..100) and the time the step reached.
    virtual void Progress(int /*percent*/, double /*reached*/) {}
    // Once per step, when the drivers of the next step are in place: a caller that runs the
    // model on its own event loop's thread serves pending input here.
    virtual void StepDone() {}
    // Something the user should be told, which does not stop the run.
    virtual void Message(const std::string& /*text*/) {}
    // The output is closed; called on every way out of a run that called RunStarting.
    virtual void RunEnded() {}

    void Cancel() noexcept { cancel_.store(true, std::memory_order_relaxed); }
    void ClearCancel() noexcept { cancel_.store(false, std::memory_order_relaxed); }
    bool CancelRequested() const noexcept { return cancel_.load(std::memory_order_relaxed); }
    // The flag itself, for the studies, which take a `const std::atomic<bool>*` to stop on.
    const std::atomic<bool>* CancelFlag() const noexcept { return &cancel_; }

  private:
    std::atomic<bool> cancel_{false};
};

}  // namespace tesmo
