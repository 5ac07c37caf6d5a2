/*
 * Checks each point an observation reader returned and ends the process through Violated at the
 * first point that breaks a rule; a NaN standard deviation or quality counts as absent.
 */
#include "observation_check.h"

#include <cmath>

#include "fuzz_support.h"
#include "sitedata/outputcolumns.h"

namespace tesmo::fuzz {

void CheckObservations(const ObservationSet& set, double minQuality) {
    for (const Observation& p : set.points) {
        if (!std::isfinite(p.day) || !std::isfinite(p.value)) Violated("a point that is no number");
        if (!FindModelQuantity(p.variable)) Violated("a point of a quantity the model has not");
        if (!std::isnan(p.sd) && !(p.sd > 0 && std::isfinite(p.sd))) {
            Violated("a standard deviation that is not positive");
        }
        // With minQuality 0, a quality of -0.1 fails and a quality of 0 passes.
        if (!std::isnan(p.quality) && !(p.quality >= minQuality && std::isfinite(p.quality))) {
            Violated("a point below the quality asked for");
        }
        if (p.line < 1) Violated("a point without its line");
    }
}

}  // namespace tesmo::fuzz
