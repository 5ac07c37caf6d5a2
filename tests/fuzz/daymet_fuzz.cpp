// The Daymet single-pixel CSV reader on any text; what it takes must import
// (weather_import_check.h).
#include <cstdint>
#include <string_view>

#include "model/exceptions.h"
#include "sitedata/weatherreaders.h"
#include "weather_import_check.h"

using namespace tesmo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    WeatherRecord record;
    try {
        record = ReadDaymetCsv(text, "input.csv");
    } catch (const Exception&) {
        return 0;
    }
    fuzz::CheckWeatherImport(std::move(record));
    return 0;
}
