/*
 * Checks a weather record, then imports it with fixed options, and ends the process through
 * Violated if the import changes the day count, gives a non-finite driver, or writes a driver file
 * or site description that does not read back. An import that throws the system's Exception ends
 * the check quietly.
 */
#include "weather_import_check.h"

#include <cmath>
#include <string>

#include "driver_text.h"
#include "fuzz_support.h"
#include "model/exceptions.h"
#include "sitedata/driverimport.h"
#include "sitedata/sitedescription.h"

namespace tesmo::fuzz {

void CheckWeatherImport(WeatherRecord record) {
    const std::size_t days = record.Days();
    // A Days() of 0, or one above kMaxRecordDays, is taken as the reader's fault.
    if (days == 0 || static_cast<int64_t>(days) > kMaxRecordDays) Violated("a record without days");
    for (const WeatherColumn& c : record.columns) {
        if (c.present && c.values.size() != days) Violated("a column without a value per day");
    }

    // Options that fill what may be filled and give what a record may lack; a constant CO2, so
    // that records of any years get through (fuzz_co2record covers the monthly records).
    DriverImportOptions options;
    options.latitude = 45.0;
    options.co2Ppm = 400.0;
    options.nDeposition = 0.8;
    options.gaps.maxGapDays = 3;
    options.gaps.missingPrecipitationIsZero = true;
    ImportedDrivers drivers;
    try {
        // The record is moved into the import, so the later checks use days, which was counted
        // before the move.
        drivers = ImportDrivers(std::move(record), options);
    } catch (const Exception&) {
        return;
    }
    if (drivers.rows.size() != days) Violated("an import with another number of days");
    for (const DriverRow& row : drivers.rows) {
        for (const double v : row.values) {
            if (!std::isfinite(v)) Violated("an imported driver that is not a finite number");
        }
    }

    // Formats the rows as a driver file and parses the text back; only row counts and times are
    // compared, not the driver values.
    const std::vector<DriverTextRow> read = ParseDriverText(FormatDriverFile(drivers.rows));
    if (read.size() != drivers.rows.size()) Violated("the driver file reads back other rows");
    for (std::size_t d = 0; d < read.size(); ++d) {
        if (read[d].time != drivers.rows[d].time) Violated("the driver file's times moved");
    }

    const std::string site = FormatSiteDescription(drivers.site);
    if (FormatSiteDescription(ParseSiteDescription(site, "site.json")) != site) {
        Violated("the site description does not read back as written");
    }
}

}  // namespace tesmo::fuzz
