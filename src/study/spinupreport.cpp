#include "study/spinupreport.h"

#include <charconv>
#include <cmath>

namespace tesmo {

namespace {

void AppendNumber(std::string& line, double v) {
    line += ',';
    if (!std::isfinite(v)) return;
    char text[32];
    const auto [end, ec] = std::to_chars(text, text + sizeof text, v);
    line.append(text, end);
}

}  // namespace

std::string FormatSpinupReport(const std::vector<SpinupPool>& pools, const SpinupResult& result) {
    std::string text = "cycle,years";
    for (const SpinupPool& p : pools)
        text += "," + p.symbol + "," + p.symbol + "_drift," + p.symbol + "_tolerance";
    text += ",settled,converged,humus_set\r\n";

    text += "0,0";
    for (std::size_t i = 0; i < pools.size(); ++i) {
        AppendNumber(text, i < result.initialValues.size() ? result.initialValues[i] : NAN);
        text += ',';
        AppendNumber(text, pools[i].tolerance);
    }
    text += ",0,0,0\r\n";

    for (std::size_t n = 0; n < result.cycles.size(); ++n) {
        const SpinupCycle& c = result.cycles[n];
        text += std::to_string(c.number);
        AppendNumber(text, c.years);
        for (std::size_t i = 0; i < pools.size(); ++i) {
            AppendNumber(text, c.values[i]);
            AppendNumber(text, c.drifts[i]);
            AppendNumber(text, pools[i].tolerance);
        }
        const bool converged = result.Converged() && n + 1 == result.cycles.size();
        text += c.settled ? ",1" : ",0";
        text += converged ? ",1" : ",0";
        text += c.humusSet ? ",1\r\n" : ",0\r\n";
    }
    return text;
}

}  // namespace tesmo
