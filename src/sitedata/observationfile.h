// An observation file of either form the readers know, chosen by the caller or by the file's
// header, read from disk. The command line and the desktop program load observations through
// this one function, so both accept the same files and report the same errors.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "sitedata/civildate.h"
#include "sitedata/observations.h"
#include "sitedata/sitedataerror.h"

namespace tesmo {

enum class ObservationFormat { Auto, Fluxnet, Csv };

// "auto", "fluxnet", "csv".
std::optional<ObservationFormat> ParseObservationFormat(std::string_view text);

// A FLUXNET file read without the calendar that turns its dates into model days.
class EObservationsNeedCalendar : public ESiteDataError {
  public:
    using ESiteDataError::ESiteDataError;
};

// Reads `path` as FLUXNET daily or plain CSV (Auto: FLUXNET when the header has TIMESTAMP).
// The file's own errors name its file, line and field; a FLUXNET file without `calendar`
// raises EObservationsNeedCalendar.
ObservationSet ReadObservationFile(const std::string& path, ObservationFormat format,
                                   const std::optional<ModelCalendar>& calendar,
                                   const FluxnetOptions& fluxnet = {});

}  // namespace tesmo
