/*
 * Reads a plain observation CSV. The header must have exactly one day column: a date, which needs
 * the calendar, or a whole model day. The other headings are read in two passes. First every value
 * column is matched to a model quantity, then each SYMBOL_sd column is attached to its value
 * column, so an sd column may come before or after its values. Each data row must have as many
 * fields as the header. Its day is worked out once per row, and every present value becomes a
 * point carrying its standard deviation, if any, and the CSV line. The first bad header or field
 * stops the read through csv.Fail.
 */
#include <cmath>
#include <map>
#include <set>

#include "fileio/numtext.h"
#include "sitedata/csvtext.h"
#include "sitedata/observations.h"
#include "sitedata/outputcolumns.h"
#include "sitedata/sitedataerror.h"

namespace tesmo {

namespace {

// The length must be greater than 3, so a heading that is only "_sd" is not taken as an sd column
// and is refused in the first pass as an unknown symbol.
bool EndsWithSd(const std::string& heading) {
    return heading.size() > 3 && heading.compare(heading.size() - 3, 3, "_sd") == 0;
}

// field and sdField are 1-based field numbers as passed to csv.Fail. An sdField of -1 means no
// standard deviation column.
struct ValueColumn {
    int field;
    std::string symbol;
    int sdField = -1;
};

}  // namespace

ObservationSet ReadObservationCsv(std::string_view text, const std::string& name,
                                  const std::optional<ModelCalendar>& calendar) {
    CsvText csv(text, name);
    std::vector<std::string> headings;
    if (!csv.NextRecord(headings)) FailAt(name, 0, 0, "The file is empty: no header row");
    const int dateCol = FindHeading(headings, "date");
    const int timeCol = FindHeading(headings, "time");
    // csv.Fail takes 1-based fields, so the column index is shifted by one. A field of 0 blames
    // the row as a whole.
    if (dateCol >= 0 && timeCol >= 0) {
        csv.Fail(timeCol + 1, "Give either a date or a time column, not both");
    }
    if (dateCol < 0 && timeCol < 0) {
        csv.Fail(0, "The header row needs a date (YYYY-MM-DD) or a time (model day) column");
    }
    if (dateCol >= 0 && !calendar) {
        csv.Fail(dateCol + 1,
                 "Dates need the calendar of the run: the date of day 1 (a site description "
                 "or an origin)");
    }

    std::vector<ValueColumn> values;
    std::map<std::string, std::size_t> bySymbol;
    for (std::size_t i = 0; i < headings.size(); ++i) {
        const int field = static_cast<int>(i) + 1;
        if (static_cast<int>(i) == dateCol || static_cast<int>(i) == timeCol) continue;
        const std::string& h = headings[i];
        // Sd columns wait for the second pass, when every value column is known in bySymbol.
        if (EndsWithSd(h)) continue;
        const std::optional<ModelQuantity> q = FindModelQuantity(h);
        if (!q) {
            csv.Fail(field, "Column '" + h.substr(0, 40) +
                                "' is not an output symbol (see tesmo-cli catalogue) nor Reco");
        }
        if (!bySymbol.emplace(q->symbol, values.size()).second) {
            csv.Fail(field, "Two columns are " + q->symbol);
        }
        values.push_back({field, q->symbol});
    }
    for (std::size_t i = 0; i < headings.size(); ++i) {
        const std::string& h = headings[i];
        if (!EndsWithSd(h)) continue;
        const std::optional<ModelQuantity> q = FindModelQuantity(h.substr(0, h.size() - 3));
        // An sd heading whose stem is not a known quantity, or whose quantity has no value column,
        // gives end and fails.
        const auto it = q ? bySymbol.find(q->symbol) : bySymbol.end();
        if (it == bySymbol.end()) {
            csv.Fail(static_cast<int>(i) + 1,
                     "Column '" + h.substr(0, 40) + "' has no column of values beside it");
        }
        if (values[it->second].sdField >= 0)
            csv.Fail(static_cast<int>(i) + 1, "Two columns are " + h);
        values[it->second].sdField = static_cast<int>(i) + 1;
    }
    if (values.empty()) csv.Fail(0, "The header row names no output symbol to compare");

    ObservationSet set;
    set.file = name;
    set.source = FileNameOf(name) + " (observations CSV)";
    // Keyed by symbol and day, so the same day may appear in several rows as long as each symbol
    // is given only once for it.
    std::set<std::pair<std::string, double>> seen;
    std::vector<std::string> fields;
    while (csv.NextRecord(fields)) {
        if (fields.size() != headings.size()) {
            csv.Fail(0, "The row has " + std::to_string(fields.size()) +
                            " fields, the header row " + std::to_string(headings.size()));
        }
        double day = 0;
        if (dateCol >= 0) {
            const std::string& t = fields[static_cast<std::size_t>(dateCol)];
            const std::optional<CivilDate> date = ParseIsoDate(t);
            if (!date) csv.Fail(dateCol + 1, Quoted(t) + " is not a date written YYYY-MM-DD");
            day = calendar->TimeOf(*date);
        } else {
            const std::string& t = fields[static_cast<std::size_t>(timeCol)];
            const std::optional<double> v = ParseNumber(t);
            // The 1e9 bound and the whole-number test match MakeObservations, so both kinds of
            // input accept the same days.
            if (!v || *v != std::floor(*v) || std::fabs(*v) > 1e9) {
                csv.Fail(timeCol + 1, Quoted(t) + " is not a whole model day");
            }
            day = *v;
        }
        for (const ValueColumn& c : values) {
            const std::optional<double> v =
                ValueField(csv, fields[static_cast<std::size_t>(c.field - 1)], c.field, c.symbol);
            // No value on this row means the sd field is not read and no duplicate is counted.
            if (!v) continue;
            double sd = NAN;
            if (c.sdField > 0) {
                const std::optional<double> s =
                    ValueField(csv, fields[static_cast<std::size_t>(c.sdField - 1)], c.sdField,
                               headings[static_cast<std::size_t>(c.sdField - 1)]);
                // A given standard deviation of 0 or less fails. An empty sd field leaves sd as
                // NaN.
                if (s && !(*s > 0)) {
                    csv.Fail(c.sdField, "A standard deviation must be greater than 0");
                }
                if (s) sd = *s;
            }
            // The duplicate check comes after the value is parsed, so a bad value is reported
            // before a repeated day.
            if (!seen.emplace(c.symbol, day).second) {
                csv.Fail(c.field, "A second value of " + c.symbol + " for the same day");
            }
            set.points.push_back({day, c.symbol, *v, sd, NAN, csv.Line()});
        }
    }
    return set;
}

}  // namespace tesmo
