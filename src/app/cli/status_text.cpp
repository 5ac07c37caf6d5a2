/*
 * Builds the closing status line of a single run from its settings and result, writing wall time
 * and rate with a fixed count of decimals.
 */
#include "status_text.h"

#include <charconv>
#include <cmath>

#include "fileio/numtext.h"
#include "model/catalogue.h"

namespace tesmo::cli {

std::string FixedText(double value, int decimals) {
    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    // to_chars reports an error when the buffer is too small, which fixed notation of a very large
    // value can need; the general format is used then.
    if (result.ec != std::errc()) return FormatGeneral(value, 6);
    return std::string(buffer, result.ptr);
}

std::string RunSummaryText(const RunSettings& runSettings, const RunResult& result,
                           const std::string& outFile, double wallSeconds) {
    const std::string& unit = TheCatalogue().ModelDef.TimeUnit;
    // The simulated span is the run's end time minus its start, in the catalogue's time unit. The
    // rate is added only when wall time is positive and the span finite; for example, 365 days in
    // 1.52 s gives '240 days/s'.
    const double simulated = result.presentTime - runSettings.StartTime;
    std::string text = std::to_string(result.rowsWritten) + " rows written to " + outFile + "; " +
                       FormatGeneral(simulated, 15) + " " + unit + " simulated in " +
                       FixedText(wallSeconds, 2) + " s";
    if (wallSeconds > 0 && std::isfinite(simulated)) {
        text += " (" + FixedText(simulated / wallSeconds, 0) + " " + unit + "/s)";
    }
    if (result.end == RunEnd::SteadyState) {
        text += "; steady state reached at time " + FormatGeneral(result.presentTime, 15);
    }
    return text;
}

}  // namespace tesmo::cli
