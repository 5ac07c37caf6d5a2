/*
 * Implements the run's feedback as one progress line on `err_` that is redrawn in place by
 * starting with a carriage return. RunStarting resets the clock and counters, Progress counts
 * every step and redraws only when the percent changes or the redraw interval has passed, StepDone
 * polls for Ctrl-C and cancels, and Message and RunEnded end the bar's line so that other text
 * starts on a fresh one. `lastWidth_` is shared by Draw and ClearBar: the width of the line now on
 * screen, or 0 when there is none.
 */
#include "terminal_progress.h"

#include <algorithm>
#include <cmath>

#include "fileio/numtext.h"
#include "interrupt.h"
#include "model/catalogue.h"

namespace tesmo::cli {

std::string FormatDuration(double seconds) {
    // Negative, NaN (every comparison is false) and huge spans print "-:--"; Draw relies on this
    // for its remaining time of -1. Worked example: 3723.4 s rounds to 3723, giving h=1, min=2,
    // s=3 and "1:02:03"; 450 s gives "7:30".
    if (!(seconds >= 0 && seconds < 1e12)) return "-:--";
    const auto total = static_cast<long long>(std::llround(seconds));
    const long long h = total / 3600;
    const long long min = total / 60 % 60;
    const long long s = total % 60;
    auto two = [](long long v) {
        std::string text = std::to_string(v);
        if (text.size() < 2) text.insert(text.begin(), '0');
        return text;
    };
    if (h > 0) return std::to_string(h) + ":" + two(min) + ":" + two(s);
    return std::to_string(min) + ":" + two(s);
}

void TerminalProgress::RunStarting() {
    started_ = Clock::now();
    running_ = true;
    steps_ = 0;
    // With -1 here, the first Progress call at any non-negative percent draws at once.
    lastPercent_ = -1;
    lastDraw_ = {};
}

void TerminalProgress::Progress(int percent, double presentTime) {
    // Counted before the `draw_` check, so StepsDone and LastReached hold even with the bar off.
    ++steps_;
    lastReached_ = presentTime;
    if (!draw_) return;
    const auto now = Clock::now();
    // A redraw is skipped only when the percent is unchanged and less than 200 ms have passed; a
    // new percent always redraws.
    if (percent == lastPercent_ && now - lastDraw_ < kProgressRedrawInterval) return;
    lastPercent_ = percent;
    lastDraw_ = now;
    Draw(percent, presentTime);
}

void TerminalProgress::Draw(int percent, double presentTime) {
    const double elapsed = ElapsedSeconds();
    const double length = stop_ - start_;
    // A span of zero or less counts as done, so no division by zero happens here.
    const double done = length > 0 ? (presentTime - start_) / length : 1.0;
    // Linear extrapolation of wall time: 10 s elapsed at done 0.25 gives 10 * 0.75 / 0.25 = 30 s.
    // Before any progress it is -1, shown as "-:--".
    const double remaining = done > 0 ? elapsed * (1.0 - done) / done : -1.0;
    // Multiplying before dividing keeps integer precision: 50% of a 30-wide bar gives 15 '#' and
    // 15 '.'.
    const int filled = percent * static_cast<int>(kProgressBarWidth) / 100;

    std::string line = "\r";
    std::string percentText = std::to_string(percent);
    // Right-aligns the percent to three columns, so "7" becomes "  7".
    line += std::string(3 - std::min<std::size_t>(3, percentText.size()), ' ') + percentText;
    line += "% [" + std::string(static_cast<std::size_t>(filled), '#') +
            std::string(kProgressBarWidth - static_cast<std::size_t>(filled), '.') + "] ";
    line += TheCatalogue().ModelDef.TimeUnit + " " + FormatGeneral(presentTime, 6) + " of " +
            FormatGeneral(stop_, 6);
    line += "  elapsed " + FormatDuration(elapsed) + "  remaining " + FormatDuration(remaining);
    const std::size_t width = line.size();
    // Blank out what a longer previous line left behind.
    if (width < lastWidth_) line += std::string(lastWidth_ - width, ' ');
    lastWidth_ = width;
    err_ << line << std::flush;
}

void TerminalProgress::StepDone() {
    if (InterruptRequested()) Cancel();
}

void TerminalProgress::ClearBar() {
    // Moves the cursor below the bar only when one is on screen. Resetting the width keeps the
    // next Draw from padding against a line that is gone.
    if (draw_ && lastWidth_ > 0) err_ << '\n' << std::flush;
    lastWidth_ = 0;
}

void TerminalProgress::Message(const std::string& text) {
    // On a line of its own; the bar is drawn again below it at the next redraw.
    ClearBar();
    // Forces the next Progress call to draw the bar again below the message.
    lastPercent_ = -1;
    err_ << "tesmo-cli: warning: " << text << '\n' << std::flush;
}

void TerminalProgress::RunEnded() {
    ended_ = Clock::now();
    running_ = false;
    ClearBar();
}

double TerminalProgress::ElapsedSeconds() const {
    // After RunEnded the elapsed time stays fixed at `ended_`.
    const auto end = running_ ? Clock::now() : ended_;
    return std::chrono::duration<double>(end - started_).count();
}

}  // namespace tesmo::cli
