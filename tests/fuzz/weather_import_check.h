// What a weather reader hands on must make a driver file: the record is whole (one value or
// NaN per day in every column it has), and an import of it either fails with the system's
// error or writes a driver file that the driver reader reads back row for row, with a site
// description that reads back and writes again the same.
#pragma once

#include "sitedata/weatherrecord.h"

namespace tesmo::fuzz {

void CheckWeatherImport(WeatherRecord record);

}  // namespace tesmo::fuzz
