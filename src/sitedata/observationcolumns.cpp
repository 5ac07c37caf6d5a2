#include <cmath>
#include <set>

#include "fileio/numtext.h"
#include "sitedata/observations.h"
#include "sitedata/outputcolumns.h"
#include "sitedata/sitedataerror.h"

namespace tesmo {

namespace {

[[noreturn]] void Fail(const std::string& name, const std::string& message) {
    throw ESiteDataError(name + ": " + message);
}

}  // namespace

ObservationSet MakeObservations(const std::string& name, const std::vector<double>& days,
                                const std::vector<ObservedColumn>& columns) {
    if (columns.empty()) Fail(name, "No column names an output symbol to compare");
    for (std::size_t r = 0; r < days.size(); ++r) {
        const double d = days[r];
        // A NaN or infinite day fails isfinite. A fraction such as 2.5 differs from its floor. The
        // 1e9 bound refuses days too large to be model days.
        if (!std::isfinite(d) || d != std::floor(d) || std::fabs(d) > 1e9) {
            Fail(name, "Row " + std::to_string(r + 1) + ": " + FormatGeneral(d) +
                           " is not a whole model day");
        }
    }
    std::set<std::string> quantities;
    ObservationSet set;
    set.file = name;
    set.source = name + " (observations in memory)";
    for (const ObservedColumn& c : columns) {
        const std::optional<ModelQuantity> q = FindModelQuantity(c.symbol);
        if (!q) {
            Fail(name, "Column '" + c.symbol.substr(0, 40) +
                           "' is not an output symbol (see tesmo-cli catalogue) nor Reco");
        }
        // Duplicates are keyed by the resolved symbol, not by the text given.
        if (!quantities.insert(q->symbol).second) Fail(name, "Two columns are " + q->symbol);
        if (c.values.size() != days.size() || (!c.sd.empty() && c.sd.size() != days.size())) {
            Fail(name, "Column " + c.symbol + " has " + std::to_string(c.values.size()) +
                           " values for " + std::to_string(days.size()) + " days");
        }
        // Each column has its own set, so the same day may appear in different columns. Rows with
        // a NaN value are skipped before this check, so a day repeated only on missing rows
        // passes.
        std::set<double> seen;
        for (std::size_t r = 0; r < days.size(); ++r) {
            const double v = c.values[r];
            if (std::isnan(v)) continue;
            const std::string where = "column " + c.symbol + ", day " + FormatGeneral(days[r]);
            if (!std::isfinite(v)) Fail(name, where + ": the value is not a finite number");
            const double sd = c.sd.empty() ? NAN : c.sd[r];
            // A NaN sd means none was given. Zero, a negative value or infinity fails.
            if (!std::isnan(sd) && !(sd > 0 && std::isfinite(sd))) {
                Fail(name, where + ": a standard deviation must be greater than 0");
            }
            if (!seen.insert(days[r]).second) Fail(name, where + ": a second value for that day");
            set.points.push_back({days[r], q->symbol, v, sd, NAN, 0});
        }
    }
    return set;
}

}  // namespace tesmo
