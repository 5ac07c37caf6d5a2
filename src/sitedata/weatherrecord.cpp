/*
 * Maps weather quantities to their plain-CSV keys and trims a record in place to a requested
 * period, keeping its day lines and present columns aligned.
 */
#include "sitedata/weatherrecord.h"

#include <algorithm>

#include "sitedata/sitedataerror.h"

namespace tesmo {

namespace {

// These keys are in the order of Weather, because WeatherKey indexes this array by the enum's
// value.
constexpr std::array<std::string_view, kWeatherCount> kKeys = {"tmax",  "tmin", "prcp",   "srad",
                                                               "tsoil", "co2",  "nh4dep", "no3dep"};

}  // namespace

std::string_view WeatherKey(Weather w) {
    return kKeys[static_cast<std::size_t>(w)];
}

// The match is exact and case-sensitive; an unknown key gives nullopt.
std::optional<Weather> WeatherFromKey(std::string_view key) {
    for (std::size_t i = 0; i < kKeys.size(); ++i) {
        if (kKeys[i] == key) return static_cast<Weather>(i);
    }
    return std::nullopt;
}

void CutRecord(WeatherRecord& record, std::optional<CivilDate> from, std::optional<CivilDate> to) {
    // An empty record is left as it is, with no error.
    if (record.Days() == 0) return;
    const CivilDate last = record.DateOf(record.Days() - 1);
    // The period is clamped to the record. For example, a from date of 2011-06-01 on a record
    // starting 2012-01-01 begins at 2012-01-01.
    const CivilDate a = from ? std::max(*from, record.first) : record.first;
    const CivilDate b = to ? std::min(*to, last) : last;
    if (b < a) {
        FailAt(record.file, 0, 0,
               "The record (" + FormatIsoDate(record.first) + " to " + FormatIsoDate(last) +
                   ") has no day in the requested period");
    }
    const auto begin = static_cast<std::size_t>(DaysBetween(record.first, a));
    const auto end = static_cast<std::size_t>(DaysBetween(record.first, b)) + 1;
    auto cut = [&](auto& v) {
        // The tail is erased first, because erasing the head first would shift the positions that
        // `end` counts from the old start.
        v.erase(v.begin() + static_cast<std::ptrdiff_t>(end), v.end());
        v.erase(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(begin));
    };
    cut(record.lines);
    for (WeatherColumn& c : record.columns) {
        if (c.present) cut(c.values);
    }
    record.first = a;
}

}  // namespace tesmo
