// A daily weather record as read from a file, one entry per calendar day from its first day to
// its last, before any driver is derived from it. A value the file does not give (a missing
// value, or a day the file has no row for) is NaN until a gap rule fills it.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sitedata/civildate.h"

namespace tesmo {

// The quantities a weather file may give, in the model's units.
enum class Weather {
    Tmax,    // daily maximum air temperature, oC
    Tmin,    // daily minimum air temperature, oC
    Prcp,    // precipitation, mm day-1
    Srad,    // incident shortwave radiation, MJ m-2 day-1
    Tsoil,   // daily mean soil temperature, oC
    Co2,     // atmospheric CO2, ppm (ml m-3)
    Nh4dep,  // NH4 deposition, g N m-2 day-1
    No3dep,  // NO3 deposition, g N m-2 day-1
};
inline constexpr int kWeatherCount = 8;

// The longest record a reader takes (about 270 years), so that two far-apart dates cannot
// make it hold millions of missing days.
inline constexpr int64_t kMaxRecordDays = 100000;

// The column name of each quantity in a plain daily CSV ("tmax", ...).
std::string_view WeatherKey(Weather w);
std::optional<Weather> WeatherFromKey(std::string_view key);

struct WeatherColumn {
    bool present = false;
    std::string heading;         // the column's heading in the file
    int field = 0;               // its 1-based position in a row
    std::vector<double> values;  // per day; NaN where missing
};

struct WeatherRecord {
    std::string file;    // the file's name, for messages
    std::string source;  // what it is, for the site description
    CivilDate first;     // the date of the first day
    // Per day, the line the day's row is on; 0 when the file has no row for the day.
    std::vector<long> lines;
    std::array<WeatherColumn, kWeatherCount> columns;
    std::optional<double> latitude;
    std::optional<double> longitude;
    std::optional<double> elevation;
    std::vector<std::string> notes;  // what was done to the values as read

    std::size_t Days() const { return lines.size(); }
    CivilDate DateOf(std::size_t day) const { return AddDays(first, static_cast<int64_t>(day)); }
    WeatherColumn& operator[](Weather w) { return columns[static_cast<std::size_t>(w)]; }
    const WeatherColumn& operator[](Weather w) const {
        return columns[static_cast<std::size_t>(w)];
    }
};

// Keeps only the days from `from` to `to` (each optional); ESiteDataError when none is left.
void CutRecord(WeatherRecord& record, std::optional<CivilDate> from, std::optional<CivilDate> to);

}  // namespace tesmo
