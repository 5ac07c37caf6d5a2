// Lower case for symbols, keywords and column names, which are ASCII: std::tolower on each byte
// (cast to unsigned char, as std::tolower requires), so no locale can change the answer.
#pragma once

#include <cctype>
#include <string>
#include <string_view>

namespace tesmo {

inline std::string AsciiLower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

}  // namespace tesmo
