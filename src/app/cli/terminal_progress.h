// The run's observer on the command line: a progress bar on standard error (percent, simulated
// time, elapsed and remaining wall time) and Ctrl-C turned into a cancel of the run.
#pragma once

#include <chrono>
#include <ostream>
#include <string>

#include "run/observer.h"

namespace tesmo::cli {

class TerminalProgress : public IRunObserver {
  public:
    // Draws the bar only when `draw` (standard error is a terminal and --quiet is off).
    TerminalProgress(std::ostream& err, bool draw) : err_(err), draw_(draw) {}

    void RunStarting(Model& m) override;
    void Progress(Model& m, int percent, double presentTime) override;
    void ProcessMessages(Model& m) override;
    void RunEnded(Model& m) override;

    // Wall time from RunStarting to RunEnded (or to now while running).
    double ElapsedSeconds() const;

    // Steps reported so far, and the time the last of them reached.
    long StepsDone() const { return steps_; }
    double LastReached() const { return lastReached_; }

  private:
    using Clock = std::chrono::steady_clock;
    void Draw(const Model& m, int percent, double presentTime);

    std::ostream& err_;
    bool draw_;
    Clock::time_point started_{};
    Clock::time_point ended_{};
    bool running_ = false;
    Clock::time_point lastDraw_{};
    int lastPercent_ = -1;
    std::size_t lastWidth_ = 0;
    long steps_ = 0;
    double lastReached_ = 0;
};

// "0:07", "12:30", "1:02:03": a wall-clock span for people.
std::string FormatDuration(double seconds);

}  // namespace tesmo::cli
