/*
 * Formats spin-up progress for the terminal: a status line, the final pool table, and the text
 * listing pools still drifting. SpinupTerminalProgress redraws the line in place with a carriage
 * return, at most once per kProgressRedrawInterval, and Finish ends it with a newline.
 */
#include "spinup_progress.h"

#include <cmath>
#include <sstream>

#include "terminal_progress.h"
#include "text_table.h"

namespace tesmo::cli {

std::string SpinupProgressLine(const SpinupProgress& p, const std::vector<SpinupPool>& pools) {
    // largestDriftPool indexes both the pool list and the cycle's drifts, so the two must be in
    // the same order.
    const SpinupPool& worst = pools[static_cast<std::size_t>(p.largestDriftPool)];
    const double drift = p.cycle.drifts[static_cast<std::size_t>(p.largestDriftPool)];
    std::string line = TableFigure(p.yearsDone, 10) + " of at most " + TableFigure(p.maxYears, 10) +
                       " years  largest drift " + worst.symbol + " " + TableFigure(drift, 3) + " " +
                       DriftUnits(worst) + " (" + TableFigure(p.largestDriftShare, 3) +
                       " x tolerance)  elapsed " + FormatDuration(p.secondsElapsed) + "  left ";
    line += p.secondsLeft ? "about " + FormatDuration(*p.secondsLeft) : "-:--";
    return line;
}

void SpinupTerminalProgress::CycleDone(const SpinupProgress& p) {
    if (!draw_) return;
    const auto now = Clock::now();
    // Redraws that come too soon after the last one are skipped. lastDraw_ starts at the clock's
    // epoch, so the first cycle normally draws.
    if (now - lastDraw_ < kProgressRedrawInterval) return;
    lastDraw_ = now;
    // Built step by step: GCC 12 takes "\r" + string for an overlapping copy.
    std::string line = "\r";
    line += SpinupProgressLine(p, pools_);
    const std::size_t width = line.size();
    // Pads with spaces when the new line is shorter than the last one; a 60-character line after a
    // 64-character one gets 4 spaces, so no stale tail stays on screen.
    if (width < lastWidth_) line += std::string(lastWidth_ - width, ' ');
    lastWidth_ = width;
    err_ << line << std::flush;
}

void SpinupTerminalProgress::Finish() {
    // A newline is written only when a line was drawn, and resetting lastWidth_ makes a second
    // call do nothing.
    if (draw_ && lastWidth_ > 0) err_ << '\n' << std::flush;
    lastWidth_ = 0;
}

std::string SpinupPoolTable(const std::vector<SpinupPool>& pools, const SpinupResult& result) {
    TextTable table({false, true, true, true, true, false});
    table.AddRow({"pool", "start", "end", "last drift", "tolerance", "units (drift: per year)"});
    for (std::size_t i = 0; i < pools.size(); ++i) {
        // start falls back to NaN when initialValues is short, and end falls back to start when no
        // cycle completed, so the table still prints for a run that stopped at once.
        const double start = i < result.initialValues.size() ? result.initialValues[i] : NAN;
        const double end = result.cycles.empty() ? start : result.cycles.back().values[i];
        const double drift = result.cycles.empty() ? NAN : result.cycles.back().drifts[i];
        table.AddRow({pools[i].symbol, TableFigure(start, 8), TableFigure(end, 8),
                      TableFigure(drift, 3), TableFigure(pools[i].tolerance),
                      std::string(pools[i].units)});
    }
    std::ostringstream text;
    table.Print(text);
    return text.str();
}

std::string RemainingDriftText(const std::vector<SpinupPool>& pools, const SpinupResult& result) {
    if (result.cycles.empty()) return "no cycle completed";
    std::string text;
    for (std::size_t i = 0; i < pools.size(); ++i) {
        const double drift = result.cycles.back().drifts[i];
        // Skips pools below their tolerance; the drift is compared by absolute value, so a falling
        // pool counts as drifting too.
        if (std::fabs(drift) < pools[i].tolerance) continue;
        if (!text.empty()) text += "; ";
        text += pools[i].symbol + " " + TableFigure(drift, 3) + " " + DriftUnits(pools[i]) +
                " (tolerance " + TableFigure(pools[i].tolerance) + ")";
    }
    return text.empty() ? "every pool below its tolerance in the last cycle" : text;
}

}  // namespace tesmo::cli
