// A progress bar of a study on the command line: how many runs are done of how many, how many
// failed, and the elapsed and remaining wall time.
#pragma once

#include <chrono>
#include <cstddef>
#include <ostream>
#include <string>

namespace tesmo::cli {

class CountProgress {
  public:
    // Draws only when `draw`; `noun` names what is counted ("members", "runs").
    CountProgress(std::ostream& err, bool draw, std::string noun);

    void Update(std::size_t done, std::size_t total, std::size_t failed);
    // Ends the bar's line.
    void Finish();
    double ElapsedSeconds() const;

  private:
    using Clock = std::chrono::steady_clock;
    std::ostream& err_;
    bool draw_;
    std::string noun_;
    Clock::time_point started_;
    Clock::time_point lastDraw_{};
    std::size_t lastWidth_ = 0;
};

}  // namespace tesmo::cli
