// The plain observation CSV reader on any text, with a calendar (date columns) and without
// (time columns): observations that pass observation_check.h, or the system's error.
#include <cstdint>
#include <optional>
#include <string_view>

#include "model/exceptions.h"
#include "observation_check.h"
#include "sitedata/observations.h"

using namespace tesmo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const std::optional<ModelCalendar>& calendar :
         {std::optional<ModelCalendar>(),
          std::optional<ModelCalendar>(ModelCalendar({2012, 1, 1}))}) {
        try {
            fuzz::CheckObservations(ReadObservationCsv(text, "input.csv", calendar), 0);
        } catch (const Exception&) {
        }
    }
    return 0;
}
