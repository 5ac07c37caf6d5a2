/*
 * Writes a spin-up result as the CSV report and reads such a report back. Formatting emits a
 * header built from the pools, a row 0 with initial values and tolerances, then one row per cycle.
 * Parsing takes the pool symbols from the header, skips row 0, and keeps the years, each pool's
 * drift share, the converged flag and the years of humus settings.
 */
#include "study/spinupreport.h"

#include <charconv>
#include <cmath>
#include <sstream>

#include "study/studyerror.h"

namespace tesmo {

namespace {

// Writes the separator before the number, so callers never add commas themselves; NaN or infinity
// leaves the field empty. Without a precision, to_chars gives the shortest text that reads back as
// the same double.
void AppendCsvNumber(std::string& line, double v) {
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

    // In row 0 each pool gets its initial value (NaN, so empty, when there are fewer initial
    // values than pools), an empty drift field from the bare comma, and its tolerance.
    text += "0,0";
    for (std::size_t i = 0; i < pools.size(); ++i) {
        AppendCsvNumber(text, i < result.initialValues.size() ? result.initialValues[i] : NAN);
        text += ',';
        AppendCsvNumber(text, pools[i].tolerance);
    }
    text += ",0,0,0\r\n";

    for (std::size_t n = 0; n < result.cycles.size(); ++n) {
        const SpinupCycle& c = result.cycles[n];
        text += std::to_string(c.number);
        AppendCsvNumber(text, c.years);
        for (std::size_t i = 0; i < pools.size(); ++i) {
            AppendCsvNumber(text, c.values[i]);
            AppendCsvNumber(text, c.drifts[i]);
            AppendCsvNumber(text, pools[i].tolerance);
        }
        // Only the last row can carry converged = 1, and only when the spin-up ended Converged.
        const bool converged = result.Converged() && n + 1 == result.cycles.size();
        text += c.settled ? ",1" : ",0";
        text += converged ? ",1" : ",0";
        text += c.humusSet ? ",1\r\n" : ",0\r\n";
    }
    return text;
}

namespace {

// getline yields nothing after a final comma, so the empty last field is added by hand. For
// example, "a,b," gives three fields, not two.
std::vector<std::string> SplitCommas(const std::string& line) {
    std::vector<std::string> fields;
    std::string field;
    std::istringstream in(line);
    while (std::getline(in, field, ','))
        fields.push_back(field);
    if (!line.empty() && line.back() == ',') fields.emplace_back();
    return fields;
}

}  // namespace

SpinupReportData ParseSpinupReport(const std::string& text, const std::string& file) {
    std::istringstream in(text);
    std::string line;
    int lineNumber = 0;
    auto fail = [&](const std::string& why) {
        throw EStudyError(file + ", line " + std::to_string(lineNumber) + ": " + why);
    };
    auto number = [&](const std::vector<std::string>& fields, std::size_t i) {
        const std::string& f = fields[i];
        if (f.empty()) return std::nan("");
        double v = 0;
        const auto [end, ec] = std::from_chars(f.data(), f.data() + f.size(), v);
        if (ec != std::errc() || end != f.data() + f.size()) {
            fail("field " + std::to_string(i + 1) + " ('" + f + "') is not a number");
        }
        return v;
    };

    SpinupReportData data;
    std::size_t columns = 0;
    while (std::getline(in, line)) {
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        const std::vector<std::string> fields = SplitCommas(line);
        if (columns == 0) {
            // A header has cycle and years, three columns per pool, then the three flags: 5 + 3 ×
            // pools fields, with at least one pool. For example, 11 fields give 2 pools, while 12
            // fields fail the size check.
            const std::size_t pools = fields.size() >= 5 ? (fields.size() - 5) / 3 : 0;
            if (fields.size() < 8 || fields.size() != 5 + 3 * pools || fields[0] != "cycle" ||
                fields[1] != "years" || fields[fields.size() - 1] != "humus_set") {
                fail("not the header of a spin-up report (cycle,years,SYMBOL,SYMBOL_drift,...)");
            }
            for (std::size_t p = 0; p < pools; ++p)
                data.pools.push_back({fields[2 + 3 * p], {}});
            columns = fields.size();
            continue;
        }
        if (fields.size() != columns) {
            fail(std::to_string(fields.size()) + " fields where the header has " +
                 std::to_string(columns));
        }
        if (fields[0] == "0") continue;  // the initial values: no drift yet
        data.years.push_back(number(fields, 1));
        for (std::size_t p = 0; p < data.pools.size(); ++p) {
            const double drift = number(fields, 3 + 3 * p);
            const double tolerance = number(fields, 4 + 3 * p);
            // The tolerance is read from the row itself, so the share needs no pool lookup.
            data.pools[p].driftShares.push_back(std::fabs(drift) / tolerance);
        }
        if (fields[columns - 2] == "1") data.converged = true;
        if (fields[columns - 1] == "1") data.humusSetYears.push_back(data.years.back());
    }
    // Text holding only blank lines never sets columns.
    if (columns == 0) throw EStudyError(file + ": the report is empty");
    return data;
}

}  // namespace tesmo
