// The reader of compared pairs (what `compare --pairs` writes and tesmo-plot reads) on any
// text: pairs it takes write a file that reads back and writes again byte for byte.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "model/exceptions.h"
#include "sitedata/comparison.h"

using namespace tesmo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Comparison pairs;
    try {
        pairs = ParseComparisonPairs(text, "input.csv");
    } catch (const Exception&) {
        return 0;
    }
    const std::string once = FormatComparisonPairs(pairs);
    const std::string twice = FormatComparisonPairs(ParseComparisonPairs(once, "again.csv"));
    if (twice != once) fuzz::Violated("written pairs do not write back the same");
    return 0;
}
