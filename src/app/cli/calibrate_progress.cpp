/*
 * Renders calibration progress as one status line on standard error. Text builds the line from a
 * CalibrationProgress snapshot. Update either redraws that line in place behind a carriage return
 * or, when not drawing, logs one plain line per phase. Finish ends the line.
 */
#include "calibrate_progress.h"

#include <cmath>

#include "fileio/numtext.h"
#include "terminal_progress.h"

namespace tesmo::cli {

std::string CalibrationProgressLine::Text(const CalibrationProgress& p) {
    std::string text = std::string(CalibrationPhaseName(p.phase)) + ": ";
    text += std::to_string(p.phaseRuns);
    // Start and Final show only a count; Fit shows its budget as an upper bound and the other
    // phases their planned total.
    if (p.phase != CalibrationPhase::Start && p.phase != CalibrationPhase::Final) {
        text += (p.phase == CalibrationPhase::Fit ? " of at most " : " of ") +
                std::to_string(p.phasePlanned);
    }
    text += p.phaseRuns == 1 &&
                    (p.phase == CalibrationPhase::Start || p.phase == CalibrationPhase::Final)
                ? " run"
                : " runs";
    if (p.failures > 0) text += " (" + std::to_string(p.failures) + " failed in all)";
    if (std::isfinite(p.best)) text += ", best " + FormatGeneral(p.best, 8);
    text += ", " + FormatDuration(p.elapsedSeconds) + " elapsed";
    // Needs at least one run to divide by. For example, 100 fit runs in 50 s with 2000 planned
    // give 50 / 100 × 1900 = 950 s left.
    if (p.phaseRuns > 0 && p.phasePlanned > p.phaseRuns) {
        // The fit's budget is an upper bound: a fit usually converges well before.
        const double left = p.phaseSeconds / static_cast<double>(p.phaseRuns) *
                            static_cast<double>(p.phasePlanned - p.phaseRuns);
        text += (p.phase == CalibrationPhase::Fit ? ", at most " : ", ") + FormatDuration(left) +
                " left";
    }
    return text;
}

void CalibrationProgressLine::Update(const CalibrationProgress& p) {
    if (!draw_) {
        if (log_ && p.phase != lastPhase_) err_ << Text(p) << '\n' << std::flush;
        lastPhase_ = p.phase;
        return;
    }
    const auto now = Clock::now();
    // A phase change always redraws; within a phase, redraws closer together than
    // kProgressRedrawInterval are skipped. lastDraw_ starts at the clock's epoch, so the first
    // update draws.
    if (p.phase == lastPhase_ && now - lastDraw_ < kProgressRedrawInterval) return;
    lastPhase_ = p.phase;
    lastDraw_ = now;
    // Built step by step: GCC 12 mistakes "\r" + string for an overlapping copy.
    std::string line = "\r";
    line += Text(p);
    const std::size_t width = line.size();
    // Pads with blanks to cover the tail of a longer previous line; for example, 60 characters
    // followed by 50 adds 10 spaces.
    if (width < lastWidth_) line += std::string(lastWidth_ - width, ' ');
    lastWidth_ = width;
    err_ << line << std::flush;
}

void CalibrationProgressLine::Finish() {
    // A newline is written only if a line was drawn, and the width is reset so the next line is
    // not padded.
    if (draw_ && lastWidth_ > 0) err_ << '\n' << std::flush;
    lastWidth_ = 0;
}

}  // namespace tesmo::cli
