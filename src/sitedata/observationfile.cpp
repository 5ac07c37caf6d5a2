/*
 * Loads an observation file and hands its text to the FLUXNET or the CSV reader. With Auto, the
 * choice is made by LooksLikeFluxnet on the file's text. The CSV reader gets the calendar as
 * optional, since only date columns need it. A FLUXNET read without a calendar is refused before
 * it is parsed.
 */
#include "sitedata/observationfile.h"

namespace tesmo {

// Matches are exact and case-sensitive. Any other text gives nullopt.
std::optional<ObservationFormat> ParseObservationFormat(std::string_view text) {
    if (text == "auto") return ObservationFormat::Auto;
    if (text == "fluxnet") return ObservationFormat::Fluxnet;
    if (text == "csv") return ObservationFormat::Csv;
    return std::nullopt;
}

ObservationSet ReadObservationFile(const std::string& path, ObservationFormat format,
                                   const std::optional<ModelCalendar>& calendar,
                                   const FluxnetOptions& fluxnet) {
    const std::string text = ReadWholeFile(path);
    const bool isFluxnet = format == ObservationFormat::Fluxnet ||
                           (format == ObservationFormat::Auto && LooksLikeFluxnet(text));
    if (!isFluxnet) return ReadObservationCsv(text, path, calendar);
    // The FLUXNET reader requires a calendar, so a missing one raises its own error type, which
    // callers can tell apart from errors in the file itself.
    if (!calendar) {
        throw EObservationsNeedCalendar(
            path +
            ": FLUXNET timestamps are dates, and the site's calendar (the date of model "
            "day 1) is not known");
    }
    return ReadFluxnetDaily(text, path, *calendar, fluxnet);
}

}  // namespace tesmo
