// The number reader: no undefined behaviour on any text, only plain decimal numbers taken, each
// the double nearest to it, and the one-pass reading of the usual shape agreeing with the full
// one.
#include <charconv>
#include <cstdint>
#include <string_view>
#include <system_error>

#include "fileio/numtext.h"
#include "fuzz_support.h"

using tesmo::fuzz::Violated;

namespace {

bool PlainDecimal(std::string_view text) {
    for (const char c : text) {
        const bool digit = c >= '0' && c <= '9';
        if (!digit && c != '+' && c != '-' && c != '.' && c != 'e' && c != 'E') return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto value = tesmo::ParseNumber(text);

    double usual = 0;
    if (const char* stop = tesmo::ParseUsualNumber(text.data(), text.data() + size, usual)) {
        const auto full = tesmo::ParseNumber(std::string_view(text.data(), stop - text.data()));
        if (!full || *full != usual) Violated("the usual shape reads another value");
    }

    if (value) {
        if (!PlainDecimal(text)) Violated("a text that is no plain decimal number was taken");
        // The library's exactly rounded reading of the same text (it takes no leading "+").
        const std::string_view body = text.substr(!text.empty() && text[0] == '+' ? 1 : 0);
        double exact = 0;
        const auto res = std::from_chars(body.data(), body.data() + body.size(), exact,
                                         std::chars_format::general);
        if (res.ec == std::errc()) {
            if (res.ptr != body.data() + body.size()) Violated("the library stops early");
            if (exact != *value) Violated("not the nearest double");
        } else if (*value != 0.0) {
            Violated("a number out of range that is not an underflow was taken");
        }
    }
    return 0;
}
