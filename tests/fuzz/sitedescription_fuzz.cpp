// The site-description reader on any text: a description it takes writes a file that reads
// back and writes again byte for byte; anything else is the system's error, never the JSON
// library's own exception.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "model/exceptions.h"
#include "sitedata/sitedescription.h"

using namespace tesmo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    SiteDescription site;
    try {
        site = ParseSiteDescription(text, "input.site.json");
    } catch (const Exception&) {
        return 0;
    }
    const std::string once = FormatSiteDescription(site);
    const std::string twice = FormatSiteDescription(ParseSiteDescription(once, "again.site.json"));
    if (twice != once) fuzz::Violated("a written site description does not write back the same");
    return 0;
}
