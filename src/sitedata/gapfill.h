// The rule for values a weather record lacks. Without a rule every missing value is refused,
// naming its file, line and column: a silent zero would be taken for weather.
#pragma once

#include "sitedata/weatherrecord.h"

namespace tesmo {

struct GapRule {
    // Runs of up to this many missing days of every quantity but precipitation are filled by
    // linear interpolation between the known days on either side (0: none are filled).
    int maxGapDays = 0;
    // Missing precipitation is 0 (a dry day): precipitation cannot be interpolated, and a
    // missing rainy day would be lost, so this is asked for on its own.
    bool missingPrecipitationIsZero = false;
};

// Fills what the rule allows and notes it in record.notes (per quantity, the number of values
// and the longest run); raises ESiteDataError at the first value it may not fill.
void FillGaps(WeatherRecord& record, const GapRule& rule);

}  // namespace tesmo
