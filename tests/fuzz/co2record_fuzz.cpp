// The monthly CO2 record reader on any text: a record it takes has its months in order with
// positive values, and CO2 on every day it covers is finite, lies between the two monthly
// values around it and is each month's value on its 15th.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string_view>

#include "fuzz_support.h"
#include "model/exceptions.h"
#include "sitedata/deriveddrivers.h"

using namespace tesmo;
using fuzz::Violated;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Co2Record record;
    try {
        record = ParseCo2Record(text, "input.csv");
    } catch (const Exception&) {
        return 0;
    }
    for (std::size_t k = 0; k < record.dates.size(); ++k) {
        if (!(record.ppm[k] > 0) || !std::isfinite(record.ppm[k])) Violated("a CO2 value <= 0");
        if (k > 0 && !(record.dates[k - 1] < record.dates[k])) Violated("months out of order");
        if (Co2On(record, record.dates[k]) != record.ppm[k]) Violated("a month's own value moved");
        if (k == 0) continue;
        // Days between two months, at most a few per pair so that long records stay quick.
        const int64_t span = DaysBetween(record.dates[k - 1], record.dates[k]);
        for (const int64_t d : {int64_t{1}, span / 2, span - 1}) {
            if (d < 1 || d >= span) continue;
            const double v = Co2On(record, AddDays(record.dates[k - 1], d));
            const auto [lo, hi] = std::minmax(record.ppm[k - 1], record.ppm[k]);
            if (!(v >= lo && v <= hi)) Violated("CO2 between two months outside their values");
        }
    }
    return 0;
}
