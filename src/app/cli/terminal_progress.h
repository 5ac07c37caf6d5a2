// The run's feedback on the command line: a progress bar on standard error (percent, simulated
// time, elapsed and remaining wall time), the run's messages as warnings, and Ctrl-C turned into
// a cancel of the run.
#pragma once

#include <chrono>
#include <cstddef>
#include <ostream>
#include <string>

#include "run/feedback.h"
#include "run/runsettings.h"

namespace tesmo::cli {

class TerminalProgress : public RunFeedback {
  public:
    // Draws the bar only when `draw` (standard error is a terminal and --quiet is off), for a
    // run of `runSettings`.
    TerminalProgress(std::ostream& err, bool draw, const RunSettings& runSettings)
        : err_(err), draw_(draw), start_(runSettings.StartTime), stop_(runSettings.StopTime) {}

    void RunStarting() override;
    void Progress(int percent, double reached) override;
    void StepDone() override;
    void Message(const std::string& text) override;
    void RunEnded() override;

    // Wall time from RunStarting to RunEnded (or to now while running).
    double ElapsedSeconds() const;

    // Steps reported so far, and the time the last of them reached.
    long StepsDone() const { return steps_; }
    double LastReached() const { return lastReached_; }

  private:
    using Clock = std::chrono::steady_clock;
    void Draw(int percent, double presentTime);
    void ClearBar();

    std::ostream& err_;
    bool draw_;
    double start_;
    double stop_;
    Clock::time_point started_{};
    Clock::time_point ended_{};
    bool running_ = false;
    Clock::time_point lastDraw_{};
    int lastPercent_ = -1;
    std::size_t lastWidth_ = 0;
    long steps_ = 0;
    double lastReached_ = 0;
};

// How often a progress line is drawn again: often enough to look alive, rarely enough to cost
// nothing next to the model. And the width of its bar.
inline constexpr auto kProgressRedrawInterval = std::chrono::milliseconds(200);
inline constexpr std::size_t kProgressBarWidth = 30;

// "0:07", "12:30", "1:02:03": a wall-clock span for people.
std::string FormatDuration(double seconds);

}  // namespace tesmo::cli
