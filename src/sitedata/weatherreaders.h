// Readers of daily weather files into a WeatherRecord. Each takes the file's text and a name
// for messages, so that tests and fuzzers can call it without a file; each fails with
// ESiteDataError naming the file, line and field of the first problem.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "sitedata/weatherrecord.h"

namespace tesmo {

// A plain daily CSV: one header row, a `date` column (YYYY-MM-DD) and the columns tmax, tmin
// and prcp, optionally srad, tsoil, co2, nh4dep and no3dep (units as in Weather); other columns
// are ignored. Rows must come in date order; a date the file skips is a day of missing values.
struct WeatherCsvOptions {
    // The file's heading for a quantity whose column is named otherwise (tmax -> "temp_max").
    std::vector<std::pair<Weather, std::string>> columns;
    std::string dateColumn = "date";
    // Only rows whose column `first` holds exactly `second` (all must hold).
    std::vector<std::pair<std::string, std::string>> where;
};
WeatherRecord ReadWeatherCsv(std::string_view text, const std::string& name,
                             const WeatherCsvOptions& options = {});

// A Daymet single-pixel extraction (daymet.ornl.gov): a preamble of varying length with the
// pixel's latitude, longitude and elevation, then the table from its "year,yday,..." header
// line. Radiation is converted from the daylight-period mean flux to a daily total,
// srad x dayl / 1e6 MJ m-2 day-1. Daymet years have 365 days: in leap years 31 December is
// left out, and the reader fills it with a copy of 30 December (noted in the record).
WeatherRecord ReadDaymetCsv(std::string_view text, const std::string& name);

// Which of the two a text is: Daymet when a "year,yday" header line follows a preamble that
// names Daymet or gives "Latitude:"; the plain CSV otherwise.
bool LooksLikeDaymet(std::string_view text);

}  // namespace tesmo
