// The progress of a calibration on the command line: one line on standard error, redrawn in
// place, with the phase, the runs done (and failed), the best objective so far and the elapsed
// and remaining wall time.
#pragma once

#include <chrono>
#include <cstddef>
#include <ostream>
#include <string>

#include "study/calibration.h"

namespace tesmo::cli {

class CalibrationProgressLine {
  public:
    // Draws only when `draw` (standard error is a terminal and --quiet is off). Otherwise, with
    // `log` (--quiet is off), writes one plain line as each phase's first run ends, so that a
    // log of a long fit shows where it went.
    CalibrationProgressLine(std::ostream& err, bool draw, bool log = false)
        : err_(err), draw_(draw), log_(log) {}

    // After every run; redraws at most five times a second, and at once when a phase begins.
    void Update(const CalibrationProgress& progress);
    // Ends the line, so that what follows starts on a line of its own.
    void Finish();

    // The text of the line for `progress`.
    static std::string Text(const CalibrationProgress& progress);

  private:
    using Clock = std::chrono::steady_clock;
    std::ostream& err_;
    bool draw_;
    bool log_;
    Clock::time_point lastDraw_{};
    CalibrationPhase lastPhase_ = CalibrationPhase::Final;
    std::size_t lastWidth_ = 0;
};

}  // namespace tesmo::cli
