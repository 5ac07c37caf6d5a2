#include "status_text.h"

#include <charconv>
#include <cmath>

#include "fileio/numtext.h"
#include "model/model.h"
#include "run/simulation.h"

namespace tesmo::cli {

std::string FixedText(double value, int decimals) {
    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    if (result.ec != std::errc()) return FormatGeneral(value, 6);
    return std::string(buffer, result.ptr);
}

std::string RunSummaryText(const Model& m, const RunSummary& summary, const std::string& outFile,
                           double wallSeconds) {
    const double simulated = m.PresentTime - m.StartTime;
    std::string text = std::to_string(summary.rowsWritten) + " rows written to " + outFile + "; " +
                       FormatGeneral(simulated, 15) + " " + m.ModelDef.TimeUnit + " simulated in " +
                       FixedText(wallSeconds, 2) + " s";
    if (wallSeconds > 0 && std::isfinite(simulated)) {
        text += " (" + FixedText(simulated / wallSeconds, 0) + " " + m.ModelDef.TimeUnit + "/s)";
    }
    if (summary.steadyState) {
        text += "; steady state reached at time " + FormatGeneral(m.PresentTime, 15);
    }
    return text;
}

}  // namespace tesmo::cli
