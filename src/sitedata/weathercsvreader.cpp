#include "sitedata/weatherreaders.h"

#include <algorithm>
#include <cctype>
#include <limits>

#include "sitedata/csvtext.h"
#include "sitedata/sitedataerror.h"

namespace tesmo {

namespace {

constexpr double kMissingCsvValue = std::numeric_limits<double>::quiet_NaN();

// The lengths must match, then the two headings are compared character by character after both are
// lowered.
bool SameHeadingIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// Gives the index of the first heading equal to `name`, or -1 when there is none; anyCase chooses
// the case-insensitive comparison.
int FindColumn(const std::vector<std::string>& headings, std::string_view name, bool anyCase) {
    for (std::size_t i = 0; i < headings.size(); ++i) {
        if (anyCase ? SameHeadingIgnoringCase(headings[i], name) : headings[i] == name) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// At most 20 headings go into a message, followed by ", ..." when there are more, so a wide file
// still gives a short error.
std::string HeadingList(const std::vector<std::string>& headings) {
    std::string list;
    for (std::size_t i = 0; i < headings.size() && i < 20; ++i) {
        if (i > 0) list += ", ";
        list += headings[i];
    }
    if (headings.size() > 20) list += ", ...";
    return list;
}

}  // namespace

WeatherRecord ReadWeatherCsv(std::string_view text, const std::string& name,
                             const WeatherCsvOptions& options) {
    CsvText csv(text, name);
    std::vector<std::string> headings;
    if (!csv.NextRecord(headings)) FailAt(name, 0, 0, "The file is empty: no header row");

    WeatherRecord record;
    record.file = name;
    record.source = FileNameOf(name) + " (daily CSV)";

    const int dateCol = FindColumn(headings, options.dateColumn, true);
    if (dateCol < 0) {
        csv.Fail(0, "No column '" + options.dateColumn + "' in the header row (" +
                        HeadingList(headings) + ")");
    }
    // The date column counts as already used, so a quantity mapped onto it is refused as a second
    // use.
    std::vector<int> used{dateCol};
    for (int w = 0; w < kWeatherCount; ++w) {
        const auto quantity = static_cast<Weather>(w);
        std::string heading(WeatherKey(quantity));
        bool mapped = false;
        // If a quantity is mapped more than once, the last heading given wins.
        for (const auto& [q, h] : options.columns) {
            if (q == quantity) {
                heading = h;
                mapped = true;
            }
        }
        // Only an unmapped quantity's default key matches in any case. A heading the user gave
        // must match exactly.
        const int col = FindColumn(headings, heading, !mapped);
        if (col < 0) {
            // Tmax, Tmin and Prcp are required, and so is any column the user named. The other
            // quantities are simply left absent.
            if (mapped || quantity == Weather::Tmax || quantity == Weather::Tmin ||
                quantity == Weather::Prcp) {
                csv.Fail(0, "No column '" + heading + "' (" + std::string(WeatherKey(quantity)) +
                                ") in the header row (" + HeadingList(headings) + ")");
            }
            continue;
        }
        if (std::find(used.begin(), used.end(), col) != used.end()) {
            csv.Fail(col + 1, "Column '" + headings[static_cast<std::size_t>(col)] +
                                  "' is given for two quantities");
        }
        used.push_back(col);
        WeatherColumn& c = record[quantity];
        c.present = true;
        c.heading = headings[static_cast<std::size_t>(col)];
        // field is 1-based, like the field positions in error messages, hence col + 1.
        c.field = col + 1;
    }
    std::vector<std::pair<int, std::string>> filters;
    for (const auto& [column, value] : options.where) {
        // Filter columns and their values are matched exactly, letter case included.
        const int col = FindColumn(headings, column, false);
        if (col < 0) {
            csv.Fail(0, "No column '" + column + "' to select rows by, in the header row (" +
                            HeadingList(headings) + ")");
        }
        filters.emplace_back(col, value);
    }

    std::vector<std::string> fields;
    std::optional<CivilDate> last;
    long lastLine = 0;
    while (csv.NextRecord(fields)) {
        if (fields.size() != headings.size()) {
            csv.Fail(0, "The row has " + std::to_string(fields.size()) +
                            " fields, the header row " + std::to_string(headings.size()));
        }
        const bool selected = std::all_of(filters.begin(), filters.end(), [&](const auto& f) {
            return fields[static_cast<std::size_t>(f.first)] == f.second;
        });
        if (!selected) continue;

        const std::string& dateText = fields[static_cast<std::size_t>(dateCol)];
        const std::optional<CivilDate> date = ParseIsoDate(dateText);
        if (!date) {
            csv.Fail(dateCol + 1, Quoted(dateText) + " is not a date written YYYY-MM-DD");
        }
        if (last) {
            // Dates must strictly increase, so a repeated date is refused in the same way as an
            // earlier one.
            if (*date <= *last) {
                csv.Fail(dateCol + 1, "The date " + dateText + " does not follow " +
                                          FormatIsoDate(*last) + " (line " +
                                          std::to_string(lastLine) +
                                          "): rows must come in date order, one per day");
            }
            // Counted from the first day, so the record never holds kMaxRecordDays days or more,
            // skipped days included.
            if (DaysBetween(record.first, *date) >= kMaxRecordDays) {
                csv.Fail(dateCol + 1, "The record would span more than " +
                                          std::to_string(kMaxRecordDays) + " days");
            }
            // Days the file skips are days of missing values.
            for (int64_t gap = DaysBetween(*last, *date) - 1; gap > 0; --gap) {
                record.lines.push_back(0);
                for (WeatherColumn& c : record.columns) {
                    if (c.present) c.values.push_back(kMissingCsvValue);
                }
            }
        } else {
            record.first = *date;
        }
        last = date;
        lastLine = csv.Line();
        record.lines.push_back(csv.Line());
        for (WeatherColumn& c : record.columns) {
            if (!c.present) continue;
            const std::optional<double> v =
                ValueField(csv, fields[static_cast<std::size_t>(c.field - 1)], c.field, c.heading);
            // A field for which ValueField gives no value is stored as NaN, the same as a skipped
            // day.
            c.values.push_back(v.value_or(kMissingCsvValue));
        }
    }
    if (record.lines.empty()) {
        // Also reached when every row was filtered out, and the message then says so.
        FailAt(name, 0, 0,
               filters.empty() ? "The file has no data rows"
                               : "No data row matches the row selection");
    }
    if (!options.where.empty()) {
        record.source += ", rows where";
        for (std::size_t i = 0; i < options.where.size(); ++i) {
            record.source +=
                (i == 0 ? " " : " and ") + options.where[i].first + " = " + options.where[i].second;
        }
    }
    return record;
}

}  // namespace tesmo
