// The FLUXNET daily (DD) reader on any text: observations that pass observation_check.h, or
// the system's error.
#include <cstdint>
#include <string_view>

#include "model/exceptions.h"
#include "observation_check.h"
#include "sitedata/observations.h"

using namespace tesmo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const FluxnetOptions options{0.8};
    try {
        const ObservationSet set =
            ReadFluxnetDaily(text, "input.csv", ModelCalendar({2013, 1, 1}), options);
        fuzz::CheckObservations(set, options.minQuality);
    } catch (const Exception&) {
    }
    LooksLikeFluxnet(text);
    return 0;
}
