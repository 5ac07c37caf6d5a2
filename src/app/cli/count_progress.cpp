/*
 * Draws a one-line progress bar on the error stream, redrawn in place after a carriage return.
 * Update throttles redraws to kProgressRedrawInterval except for the final one, and estimates the
 * remaining time from the share done. It pads each line to the previous line's width so that no
 * old characters remain. Finish ends the line only if something was drawn.
 */
#include "count_progress.h"

#include "terminal_progress.h"

namespace tesmo::cli {

CountProgress::CountProgress(std::ostream& err, bool draw, std::string noun)
    : err_(err), draw_(draw), noun_(std::move(noun)), started_(Clock::now()) {}

void CountProgress::Update(std::size_t done, std::size_t total, std::size_t failed) {
    if (!draw_) return;
    const auto now = Clock::now();
    // An update with done equal to total is never skipped, so the bar always ends at its true
    // count.
    if (done < total && now - lastDraw_ < kProgressRedrawInterval) return;
    lastDraw_ = now;
    const double share = total > 0 ? static_cast<double>(done) / static_cast<double>(total) : 1.0;
    const double elapsed = ElapsedSeconds();
    // The elapsed time is scaled by the share left: 30 s elapsed at 25% done gives 90 s. With
    // nothing done yet, -1 is passed instead. A total of 0 counts as fully done.
    const double remaining = share > 0 ? elapsed * (1.0 - share) / share : -1.0;
    const auto percent = static_cast<int>(share * 100.0);
    const auto filled = static_cast<std::size_t>(share * kProgressBarWidth);

    std::string line = "\r";
    const std::string percentText = std::to_string(percent);
    // Right-aligns the percentage in three columns, e.g. "  7".
    line += std::string(3 - std::min<std::size_t>(3, percentText.size()), ' ') + percentText;
    line += "% [" + std::string(filled, '#') + std::string(kProgressBarWidth - filled, '.') + "] ";
    line += std::to_string(done) + " of " + std::to_string(total) + " " + noun_;
    if (failed > 0) line += ", " + std::to_string(failed) + " failed";
    line += "  elapsed " + FormatDuration(elapsed) + "  remaining " + FormatDuration(remaining);
    const std::size_t width = line.size();
    if (width < lastWidth_) line += std::string(lastWidth_ - width, ' ');
    lastWidth_ = width;
    err_ << line << std::flush;
}

void CountProgress::Finish() {
    if (draw_ && lastWidth_ > 0) err_ << '\n' << std::flush;
    lastWidth_ = 0;
}

double CountProgress::ElapsedSeconds() const {
    return std::chrono::duration<double>(Clock::now() - started_).count();
}

}  // namespace tesmo::cli
