// From a daily weather record to the model's 18 daily drivers and the site description that
// says how each was made. Drivers the record gives are taken (filled by the gap rule first);
// the others are derived by the methods of deriveddrivers.h, from options where a method
// needs a number the record cannot give.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "model/catalogue.h"
#include "sitedata/deriveddrivers.h"
#include "sitedata/gapfill.h"
#include "sitedata/sitedescription.h"
#include "sitedata/weatherrecord.h"

namespace tesmo {

struct DriverImportOptions {
    // Where the site is; each overrides what the file says.
    std::optional<double> latitude;
    std::optional<double> longitude;
    std::optional<double> elevation;
    GapRule gaps;
    // CO2 when the record has no co2 column: a constant (ppm), else this monthly record, else
    // the bundled Mauna Loa record.
    std::optional<double> co2Ppm;
    std::optional<Co2Record> co2Record;
    // Inorganic N deposition when the record has no nh4dep/no3dep columns: a yearly total
    // (g N m-2 yr-1, wet plus dry) spread evenly over the days of a 365.25-day year, this share
    // as NH4 and the rest as NO3.
    std::optional<double> nDeposition;
    double nh4Share = 0.4;
    // Hargreaves-Samani coefficient, when radiation is derived.
    double krs = 0.16;
    // Soil-temperature filter, when soil temperature is derived.
    double soilTau = 10.0;
    double soilDamping = 0.8;
};

// Exception saying which option is out of its range (a latitude beyond 90, a share above 1).
void CheckImportOptions(const DriverImportOptions& options);

// One data row of a driver file: the time and the 18 drivers in catalogue order.
struct DriverRow {
    double time = 0.0;
    std::array<double, kNumDrivers> values{};
};

struct ImportedDrivers {
    std::vector<DriverRow> rows;        // time 1 = the record's first day, then one per day
    SiteDescription site;               // origin, location, source, methods, notes
    std::vector<std::string> warnings;  // likely unit mistakes; also in site.notes
};

// Fills the record's gaps by the options' rule (refusing what it may not fill), checks the
// values (precipitation must not be negative; suspicious units are warned about) and builds
// the rows. ESiteDataError names the file, line and column of a value it refuses, or says
// which option a derivation needs.
ImportedDrivers ImportDrivers(WeatherRecord record, const DriverImportOptions& options);

// The driver file's text, through the driver-file writer's own header and row format
// (fileio/driverfile.h), so that an imported file is byte for byte what the model writes.
std::string FormatDriverFile(const std::vector<DriverRow>& rows);

}  // namespace tesmo
