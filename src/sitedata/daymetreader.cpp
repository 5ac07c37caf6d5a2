/*
 * Reads a Daymet single-pixel CSV into a WeatherRecord. Free-form lines before the "year,yday"
 * header give the latitude, longitude, elevation and a version note. The header's columns are then
 * matched by name, with their units checked. Data rows must be in date order, one per day. Days
 * absent from the file are filled with missing values. Radiation is turned from a mean daylight
 * flux into a daily total. Finally each leap year's 31 December, which Daymet leaves out, becomes
 * a copy of 30 December, and a note says so. LooksLikeDaymet tests only the first 50 lines.
 */
#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>

#include "fileio/asciilower.h"
#include "fileio/numtext.h"
#include "sitedata/csvtext.h"
#include "sitedata/sitedataerror.h"
#include "sitedata/weatherreaders.h"

namespace tesmo {

namespace {

constexpr double kMissing = std::numeric_limits<double>::quiet_NaN();

std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= 32)
        text.remove_prefix(1);
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= 32)
        text.remove_suffix(1);
    return text;
}

// Matches without regard to case or blanks around the line.
bool IsTableHeader(std::string_view line) {
    return AsciiLower(TrimBlanks(line)).starts_with("year,yday");
}

// The number after "Key:" in a preamble line ("Latitude: 45.4  Longitude: -115.05",
// "Elevation: 1474 meters"), if the line has the key.
std::optional<double> PreambleNumber(const CsvText& csv, std::string_view line,
                                     std::string_view key) {
    const std::string lower = AsciiLower(line);
    // Positions found in the lowered copy are used in the original line, which needs lowering to
    // keep each character in place. In "Latitude: 45.4  Longitude: -115.05", Latitude gives i =
    // 10, and the number runs to the next blank: "45.4".
    const std::size_t at = lower.find(AsciiLower(key) + ":");
    if (at == std::string::npos) return std::nullopt;
    std::size_t i = at + key.size() + 1;
    while (i < line.size() && line[i] == ' ')
        ++i;
    std::size_t j = i;
    while (j < line.size() && line[j] != ' ' && line[j] != '\t')
        ++j;
    // A key with nothing after it gives empty text, which fails like any other non-number.
    const std::optional<double> v = ParseNumber(line.substr(i, j - i));
    if (!v) {
        csv.Fail(0, "The preamble's " + std::string(key) + " '" +
                        std::string(line.substr(i, std::min<std::size_t>(j - i, 40))) +
                        "' is not a number");
    }
    return v;
}

// A Daymet column: its name before the units in brackets, and the units Daymet writes.
struct DaymetColumn {
    const char* name;
    const char* units;
};
constexpr DaymetColumn kDayl{"dayl", "(s)"};
constexpr DaymetColumn kPrcp{"prcp", "(mm/day)"};
constexpr DaymetColumn kSrad{"srad", "(W/m^2)"};
constexpr DaymetColumn kTmax{"tmax", "(deg c)"};
constexpr DaymetColumn kTmin{"tmin", "(deg c)"};

// "TMAX (deg C)" gives the name "tmax" and the units "(deg c)". A heading with the right name but
// other or no units fails rather than being skipped.
int FindDaymetColumn(const CsvText& csv, const std::vector<std::string>& headings,
                     const DaymetColumn& column) {
    for (std::size_t i = 0; i < headings.size(); ++i) {
        const std::string lower = AsciiLower(headings[i]);
        const std::size_t bracket = lower.find('(');
        const std::string_view name = TrimBlanks(std::string_view(lower).substr(0, bracket));
        if (name != column.name) continue;
        const std::string_view units = bracket == std::string::npos
                                           ? std::string_view()
                                           : std::string_view(lower).substr(bracket);
        if (TrimBlanks(units) != AsciiLower(column.units)) {
            csv.Fail(static_cast<int>(i) + 1,
                     "Column '" + headings[i] + "' is not in Daymet's units " + column.units);
        }
        return static_cast<int>(i);
    }
    return -1;
}

// A whole number written as Daymet does, "2012" or "2012.0".
int WholeField(const CsvText& csv, const std::string& text, int field, const char* column, int lo,
               int hi) {
    const std::optional<double> v = ParseNumber(text);
    // "2012.0" passes, while fractions and values outside lo..hi fail.
    if (!v || *v != std::floor(*v) || *v < lo || *v > hi) {
        csv.Fail(field, Quoted(text) + " in column " + column + " is not a whole number from " +
                            std::to_string(lo) + " to " + std::to_string(hi));
    }
    return static_cast<int>(*v);
}

}  // namespace

bool LooksLikeDaymet(std::string_view text) {
    CsvText csv(text, "");
    std::string_view line;
    bool preamble = false;
    for (int n = 0; n < 50 && csv.NextLine(line); ++n) {
        // A header on the very first line is enough. Later, it counts only after a line that
        // mentions daymet or starts with "latitude:".
        if (IsTableHeader(line)) return preamble || n == 0;
        const std::string lower = AsciiLower(line);
        if (lower.find("daymet") != std::string::npos || lower.starts_with("latitude:")) {
            preamble = true;
        }
    }
    return false;
}

WeatherRecord ReadDaymetCsv(std::string_view text, const std::string& name) {
    CsvText csv(text, name);
    WeatherRecord record;
    record.file = name;
    record.source = FileNameOf(name) + " (Daymet single-pixel CSV)";

    std::string_view line;
    bool found = false;
    while (csv.NextLine(line)) {
        if (IsTableHeader(line)) {
            found = true;
            break;
        }
        // Every key is tried on every line, so one line can give both latitude and longitude, and
        // a malformed number after a key fails.
        if (auto v = PreambleNumber(csv, line, "Latitude")) record.latitude = v;
        if (auto v = PreambleNumber(csv, line, "Longitude")) record.longitude = v;
        if (auto v = PreambleNumber(csv, line, "Elevation")) record.elevation = v;
        const std::string lower = AsciiLower(line);
        if (lower.find("daymet software version") != std::string::npos ||
            lower.find("daymet data version") != std::string::npos) {
            record.source = FileNameOf(name) + " (Daymet single-pixel CSV; " +
                            std::string(TrimBlanks(line)) + ")";
        }
    }
    if (!found) {
        FailAt(name, 0, 0, "No Daymet table: the header line 'year,yday,...' was not found");
    }
    // The negated form also rejects a NaN.
    if (record.latitude && !(*record.latitude >= -90 && *record.latitude <= 90)) {
        FailAt(name, 0, 0, "The preamble's latitude is not between -90 and 90");
    }
    // The ranges the site description holds the location to, so that the import's description
    // reads back.
    if (record.longitude && !(*record.longitude >= -180 && *record.longitude <= 360)) {
        FailAt(name, 0, 0, "The preamble's longitude is not between -180 and 360");
    }
    if (record.elevation && !(*record.elevation >= -500 && *record.elevation <= 9000)) {
        FailAt(name, 0, 0, "The preamble's elevation is not between -500 and 9000 m");
    }

    // line still holds the header line, since the loop broke on it.
    std::string error;
    const std::optional<std::vector<std::string>> split = SplitCsvLine(line, error);
    if (!split) csv.Fail(0, error);
    const std::vector<std::string>& headings = *split;
    // year and yday are taken by position as the first two columns, not by name.
    const int yearCol = 0;
    const int ydayCol = 1;
    const int daylCol = FindDaymetColumn(csv, headings, kDayl);
    const int sradCol = FindDaymetColumn(csv, headings, kSrad);
    struct Wanted {
        Weather quantity;
        int col;
    };
    const std::vector<Wanted> wanted = {
        {Weather::Tmax, FindDaymetColumn(csv, headings, kTmax)},
        {Weather::Tmin, FindDaymetColumn(csv, headings, kTmin)},
        {Weather::Prcp, FindDaymetColumn(csv, headings, kPrcp)},
    };
    for (const Wanted& w : wanted) {
        // tmax, tmin and prcp are required. srad and dayl are optional, but srad needs dayl.
        if (w.col < 0) {
            csv.Fail(0, "The Daymet table has no " + std::string(WeatherKey(w.quantity)) +
                            " column; download it with tmax, tmin and prcp (and srad and dayl)");
        }
        WeatherColumn& c = record[w.quantity];
        c.present = true;
        c.heading = headings[static_cast<std::size_t>(w.col)];
        c.field = w.col + 1;
    }
    if (sradCol >= 0 && daylCol < 0) {
        csv.Fail(sradCol + 1,
                 "Daymet's srad is a mean over the daylight period: the table needs the dayl "
                 "column too to give a daily total");
    }
    const bool radiation = sradCol >= 0;
    if (radiation) {
        WeatherColumn& c = record[Weather::Srad];
        c.present = true;
        c.heading = headings[static_cast<std::size_t>(sradCol)];
        c.field = sradCol + 1;
    }

    std::vector<std::string> fields;
    std::optional<CivilDate> last;
    long lastLine = 0;
    // A filled day has line number 0 and NaN in every present column. The leap-day fill below
    // relies on that 0 marker.
    auto appendMissingDay = [&record]() {
        record.lines.push_back(0);
        for (WeatherColumn& c : record.columns) {
            if (c.present) c.values.push_back(kMissing);
        }
    };
    while (csv.NextRecord(fields)) {
        if (fields.size() != headings.size()) {
            csv.Fail(0, "The row has " + std::to_string(fields.size()) +
                            " fields, the header line " + std::to_string(headings.size()));
        }
        const int year =
            WholeField(csv, fields[yearCol], yearCol + 1, "year", kFirstYear, kLastYear);
        // yday may reach 366 only in a leap year.
        const int yday =
            WholeField(csv, fields[ydayCol], ydayCol + 1, "yday", 1, IsLeapYear(year) ? 366 : 365);
        // yday counts from 1 January: yday 60 of 2012 gives 2012-02-29.
        const CivilDate date = AddDays(CivilDate{year, 1, 1}, yday - 1);
        if (last) {
            // Dates must strictly increase, so a repeated day fails too.
            if (date <= *last) {
                csv.Fail(ydayCol + 1, "Day " + FormatIsoDate(date) + " does not follow " +
                                          FormatIsoDate(*last) + " (line " +
                                          std::to_string(lastLine) +
                                          "): rows must come in date order, one per day");
            }
            if (DaysBetween(record.first, date) >= kMaxRecordDays) {
                csv.Fail(ydayCol + 1, "The record would span more than " +
                                          std::to_string(kMaxRecordDays) + " days");
            }
            // Days between two rows are filled as missing: from 2013-01-03 to 2013-01-06 the gap
            // is 2 days.
            for (int64_t gap = DaysBetween(*last, date) - 1; gap > 0; --gap)
                appendMissingDay();
        } else {
            record.first = date;
        }
        last = date;
        lastLine = csv.Line();
        record.lines.push_back(csv.Line());
        for (const Wanted& w : wanted) {
            const std::optional<double> v =
                ValueField(csv, fields[static_cast<std::size_t>(w.col)], w.col + 1,
                           headings[static_cast<std::size_t>(w.col)]);
            record[w.quantity].values.push_back(v.value_or(kMissing));
        }
        if (radiation) {
            const std::optional<double> srad =
                ValueField(csv, fields[static_cast<std::size_t>(sradCol)], sradCol + 1,
                           headings[static_cast<std::size_t>(sradCol)]);
            const std::optional<double> dayl =
                ValueField(csv, fields[static_cast<std::size_t>(daylCol)], daylCol + 1,
                           headings[static_cast<std::size_t>(daylCol)]);
            // W/m² times seconds of daylight gives J/m², and / 1e6 gives MJ/m²: 300 × 43200 / 1e6
            // = 12.96. If either value is missing, the day's radiation is missing.
            record[Weather::Srad].values.push_back(srad && dayl ? *srad * *dayl / 1e6 : kMissing);
        }
    }
    if (record.lines.empty()) FailAt(name, 0, 0, "The Daymet table has no data rows");

    // 31 December of each leap year that the record reaches: a copy of 30 December.
    const CivilDate lastDay = record.DateOf(record.Days() - 1);
    // When the record ends on 30 December of a leap year, a missing day is added so that the 31st
    // exists to be filled.
    if (lastDay.month == 12 && lastDay.day == 30 && IsLeapYear(lastDay.year)) appendMissingDay();
    std::string filledYears;
    for (std::size_t d = 1; d < record.Days(); ++d) {
        const CivilDate date = record.DateOf(d);
        if (!(date.month == 12 && date.day == 31 && IsLeapYear(date.year))) continue;
        if (record.lines[d] != 0 || record.lines[d - 1] == 0) continue;
        record.lines[d] = record.lines[d - 1];
        for (WeatherColumn& c : record.columns) {
            if (c.present) c.values[d] = c.values[d - 1];
        }
        filledYears += (filledYears.empty() ? "" : ", ") + std::to_string(date.year);
    }
    if (!filledYears.empty()) {
        record.notes.push_back("Daymet years have 365 days: 31 December of " + filledYears +
                               " is a copy of 30 December");
    }
    return record;
}

}  // namespace tesmo
