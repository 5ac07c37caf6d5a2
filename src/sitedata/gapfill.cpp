/*
 * Fills the missing (NaN) days of each weather column the record has, one quantity at a time in
 * the order of the Weather enum. Missing precipitation becomes 0 only when the rule asks for it.
 * Other quantities are interpolated in a straight line between the known days on either side, but
 * only for runs inside the record that are no longer than maxGapDays. The first run that may not
 * be filled stops everything through RefuseMissing, and columns already filled stay changed in the
 * record. Each quantity that had something filled gets one note.
 */
#include "sitedata/gapfill.h"

#include <algorithm>
#include <cmath>

#include "sitedata/sitedataerror.h"

namespace tesmo {

namespace {

// Builds the message from the run's first day. When that day has a source line, the error names
// that line and the column's field. A line of 0 means the file had no row for the day, so the
// nearest rows before and after are searched for instead.
[[noreturn]] void RefuseMissing(const WeatherRecord& record, const WeatherColumn& column,
                                Weather quantity, std::size_t day, std::size_t run,
                                const std::string& why) {
    const std::string date = FormatIsoDate(record.DateOf(day));
    std::string what = "Missing " + std::string(WeatherKey(quantity)) + " (column " +
                       column.heading + ") on " + date;
    if (run > 1) what += ", the first of " + std::to_string(run) + " missing days";
    what += ": " + why;
    if (record.lines[day] != 0) FailAt(record.file, record.lines[day], column.field, what);
    // The file has no row for the day: say between which rows it would be.
    long before = 0;
    long after = 0;
    // Counts down from day - 1 to 0, testing before the decrement so the unsigned index never
    // wraps. If no earlier day has a row, before stays 0.
    for (std::size_t d = day; d-- > 0;) {
        if (record.lines[d] != 0) {
            before = record.lines[d];
            break;
        }
    }
    // lines[day] is already known to be 0, so in effect the search starts at day + 1. If no later
    // day has a row, after stays 0.
    for (std::size_t d = day; d < record.Days(); ++d) {
        if (record.lines[d] != 0) {
            after = record.lines[d];
            break;
        }
    }
    FailAt(record.file, 0, 0,
           what + " (the file has no row for " + date + "; it would be between lines " +
               std::to_string(before) + " and " + std::to_string(after) + ")");
}

}  // namespace

void FillGaps(WeatherRecord& record, const GapRule& rule) {
    for (int w = 0; w < kWeatherCount; ++w) {
        const auto quantity = static_cast<Weather>(w);
        WeatherColumn& column = record[quantity];
        if (!column.present) continue;
        std::vector<double>& v = column.values;
        std::size_t filled = 0;
        std::size_t longest = 0;
        // d is moved on inside the body, either by one or past a whole run, so each run is handled
        // once.
        for (std::size_t d = 0; d < v.size();) {
            if (!std::isnan(v[d])) {
                ++d;
                continue;
            }
            // end stops at the first known value after the run, or at v.size() when the run
            // reaches the end.
            std::size_t end = d;
            while (end < v.size() && std::isnan(v[end]))
                ++end;
            const std::size_t run = end - d;
            if (quantity == Weather::Prcp) {
                if (!rule.missingPrecipitationIsZero) {
                    RefuseMissing(record, column, quantity, d, run,
                                  "missing precipitation is only taken as 0 when asked for");
                }
                std::fill(v.begin() + static_cast<std::ptrdiff_t>(d),
                          v.begin() + static_cast<std::ptrdiff_t>(end), 0.0);
            } else {
                // A run at either edge has no neighbour on one side, so it is refused at any
                // maxGapDays.
                if (d == 0 || end == v.size()) {
                    RefuseMissing(record, column, quantity, d, run,
                                  "a gap at the start or end of the record has no value on one "
                                  "side to interpolate from");
                }
                // The max with 0 keeps a negative maxGapDays from wrapping to a huge size_t. With
                // 0, every run is refused.
                if (run > static_cast<std::size_t>(std::max(rule.maxGapDays, 0))) {
                    RefuseMissing(record, column, quantity, d, run,
                                  rule.maxGapDays > 0
                                      ? "gaps of up to " + std::to_string(rule.maxGapDays) +
                                            " days are filled"
                                      : std::string("gaps are only filled when asked for"));
                }
                // The run sits between known values a and b in n = run + 1 equal steps. For
                // example, a = 10, b = 16 and run = 2 give n = 3, so the gap becomes 12 and 14.
                const double a = v[d - 1];
                const double b = v[end];
                const double n = static_cast<double>(run + 1);
                for (std::size_t k = 1; k <= run; ++k)
                    v[d + k - 1] = a + (b - a) * static_cast<double>(k) / n;
            }
            filled += run;
            longest = std::max(longest, run);
            d = end;
        }
        // No note is added for a quantity that had nothing missing.
        if (filled > 0) {
            record.notes.push_back(
                std::to_string(filled) + " missing " + std::string(WeatherKey(quantity)) +
                (filled == 1 ? " value" : " values") + " filled " +
                (quantity == Weather::Prcp ? std::string("with 0")
                                           : "by linear interpolation between neighbouring days") +
                " (longest gap " + std::to_string(longest) + (longest == 1 ? " day)" : " days)"));
        }
    }
}

}  // namespace tesmo
