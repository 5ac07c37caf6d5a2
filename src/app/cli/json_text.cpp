/*
 * Builds JSON text by hand. JsonString escapes a string byte by byte into a quoted literal, and
 * JsonNumber turns a double into a number token.
 */
#include "json_text.h"

#include <cmath>

#include "fileio/numtext.h"

namespace tesmo::cli {

std::string JsonString(std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string json = "\"";
    for (const char c : text) {
        // The unsigned copy drives the range test and table lookups: a byte from 0x80 up is never
        // below 0x20, so it passes unchanged.
        const auto code = static_cast<unsigned char>(c);
        switch (c) {
            case '"':
                json += "\\\"";
                break;
            case '\\':
                json += "\\\\";
                break;
            case '\n':
                json += "\\n";
                break;
            case '\r':
                json += "\\r";
                break;
            case '\t':
                json += "\\t";
                break;
            case '\b':
                json += "\\b";
                break;
            case '\f':
                json += "\\f";
                break;
            default:
                if (code < 0x20) {
                    json += "\\u00";
                    json += kHex[code >> 4];
                    json += kHex[code & 0xF];
                } else {
                    json += c;
                }
        }
    }
    json += '"';
    return json;
}

std::string JsonNumber(double value) {
    // JSON has no literal for NaN or infinity, so both become null.
    if (!std::isfinite(value)) return "null";
    return FormatGeneral(value, 15);
}

}  // namespace tesmo::cli
