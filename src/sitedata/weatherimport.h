// A weather file made into a driver file and its site description, as one step: what
// `tesmo-cli drivers import` and the desktop program's "Import Weather..." both do.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "model/exceptions.h"
#include "sitedata/driverimport.h"
#include "sitedata/weatherreaders.h"

namespace tesmo {

enum class WeatherFormat {
    Auto,    // Daymet when the text looks like a Daymet file (LooksLikeDaymet), else plain CSV
    Daymet,  // Daymet single-pixel CSV
    Csv,     // plain daily CSV
};

struct WeatherImportRequest {
    std::string weatherFile;
    std::string driverFile;  // NAME.drr; the site description goes to NAME.site.json
    WeatherFormat format = WeatherFormat::Auto;
    WeatherCsvOptions csv;  // headings and row filters of a plain CSV
    std::optional<CivilDate> from;
    std::optional<CivilDate> to;
    DriverImportOptions options;
};

struct WeatherImportReport {
    std::string driverFile;
    std::string siteFile;
    std::string source;  // what the weather file was, as the site description says
    std::size_t days = 0;
    CivilDate first;
    CivilDate last;
    std::vector<std::string> warnings;  // likely unit mistakes
    std::vector<std::string> notes;     // what was filled or converted
};

// A request that cannot be carried out as asked, refused before anything is written: an
// option out of its range, headings or row filters given for a Daymet file, a driver file or
// site description that would replace the weather file.
class EImportRequest : public Exception {
  public:
    using Exception::Exception;
};

// Reads the weather file, cuts it to the period asked for, imports it (driverimport.h) and
// writes the driver file and then the site description, each replacing its file whole. Raises
// EImportRequest as above, and the readers' errors (EInOutError, ESiteDataError naming the
// file, line and column) for a weather file that cannot be used; nothing is written then.
WeatherImportReport ImportWeatherFile(const WeatherImportRequest& request);

}  // namespace tesmo
