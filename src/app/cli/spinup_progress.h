// What a spin-up shows on the terminal: a progress line redrawn after the cycles (years done,
// the largest drift against its tolerance, elapsed and remaining time) and the table of the
// pools at the end.
#pragma once

#include <chrono>
#include <ostream>
#include <string>
#include <vector>

#include "study/spinup.h"

namespace tesmo::cli {

class SpinupTerminalProgress {
  public:
    SpinupTerminalProgress(std::ostream& err, bool draw, const std::vector<SpinupPool>& pools)
        : err_(err), draw_(draw), pools_(pools) {}

    void CycleDone(const SpinupProgress& p);
    // Ends the progress line, so that what follows starts on a line of its own.
    void Finish();

  private:
    using Clock = std::chrono::steady_clock;
    std::ostream& err_;
    bool draw_;
    const std::vector<SpinupPool>& pools_;
    Clock::time_point lastDraw_{};
    std::size_t lastWidth_ = 0;
};

// The progress line's text, without the carriage return.
std::string SpinupProgressLine(const SpinupProgress& p, const std::vector<SpinupPool>& pools);

// Each pool at the start and the end, its last drift and its tolerance, as a table.
std::string SpinupPoolTable(const std::vector<SpinupPool>& pools, const SpinupResult& result);

// "CTS 0.83 g C m-2 ground yr-1 (tolerance 0.5)" for each pool whose last drift is not below its
// tolerance, joined by "; ".
std::string RemainingDriftText(const std::vector<SpinupPool>& pools, const SpinupResult& result);

}  // namespace tesmo::cli
