/*
 * Carries out one weather import. It checks the request, reads the weather file with the reader
 * its format calls for, cuts the record to the requested period, derives the drivers and site
 * description, and writes both files. Every refusal and read error comes before the first write.
 * The driver file is replaced before the site description.
 */
#include "sitedata/weatherimport.h"

#include <filesystem>
#include <system_error>

#include "fileio/replacefile.h"
#include "sitedata/sitedataerror.h"

namespace tesmo {

namespace {

bool SameFile(const std::string& a, const std::string& b) {
    std::error_code ec;
    // With an error code, a path that does not exist compares as not the same, so a driver file or
    // site description that does not exist yet passes.
    return std::filesystem::equivalent(a, b, ec);
}

}  // namespace

WeatherImportReport ImportWeatherFile(const WeatherImportRequest& request) {
    try {
        CheckImportOptions(request.options);
    } catch (const Exception& e) {
        // Option errors are raised again as EImportRequest before anything is read.
        throw EImportRequest(e.Message());
    }
    WeatherImportReport report;
    report.driverFile = request.driverFile;
    report.siteFile = SiteDescriptionPathFor(request.driverFile);
    if (SameFile(report.driverFile, request.weatherFile) ||
        SameFile(report.siteFile, request.weatherFile)) {
        throw EImportRequest(request.driverFile + ": that would overwrite the weather file");
    }

    const std::string text = ReadWholeFile(request.weatherFile);
    const bool daymet = request.format == WeatherFormat::Daymet ||
                        (request.format == WeatherFormat::Auto && LooksLikeDaymet(text));
    WeatherRecord record;
    if (daymet) {
        // Any plain-CSV option, including a date column other than the default, is refused for a
        // Daymet file.
        if (!request.csv.columns.empty() || !request.csv.where.empty() ||
            request.csv.dateColumn != WeatherCsvOptions{}.dateColumn) {
            throw EImportRequest(
                "Column headings and row filters apply to a plain CSV, not to a Daymet file");
        }
        record = ReadDaymetCsv(text, request.weatherFile);
    } else {
        record = ReadWeatherCsv(text, request.weatherFile, request.csv);
    }
    CutRecord(record, request.from, request.to);

    const ImportedDrivers drivers = ImportDrivers(std::move(record), request.options);
    ReplaceFileText(report.driverFile, FormatDriverFile(drivers.rows));
    ReplaceFileText(report.siteFile, FormatSiteDescription(drivers.site));

    report.source = drivers.site.source;
    report.days = drivers.rows.size();
    report.first = *drivers.site.origin;
    // The days are consecutive, so 366 days from 2012-01-01 end on 2012-12-31.
    report.last = AddDays(report.first, static_cast<int64_t>(report.days) - 1);
    report.warnings = drivers.warnings;
    for (const std::string& note : drivers.site.notes) {
        // Notes starting with "Warning: " are left out here; report.warnings takes the import's
        // own warnings.
        if (!note.starts_with("Warning: ")) report.notes.push_back(note);
    }
    return report;
}

}  // namespace tesmo
