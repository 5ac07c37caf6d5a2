// The plain daily weather CSV reader on any text, with the default headings and with renamed
// columns and a row filter; what it takes must import (weather_import_check.h).
#include <cstdint>
#include <string_view>

#include "model/exceptions.h"
#include "sitedata/weatherreaders.h"
#include "weather_import_check.h"

using namespace tesmo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    WeatherCsvOptions renamed;
    renamed.columns = {
        {Weather::Tmax, "temp_max"}, {Weather::Tmin, "temp_min"}, {Weather::Prcp, "precipitation"}};
    renamed.where = {{"location", "New York"}};
    for (const WeatherCsvOptions& options : {WeatherCsvOptions{}, renamed}) {
        WeatherRecord record;
        try {
            record = ReadWeatherCsv(text, "input.csv", options);
        } catch (const Exception&) {
            continue;
        }
        fuzz::CheckWeatherImport(std::move(record));
    }
    LooksLikeDaymet(text);
    return 0;
}
