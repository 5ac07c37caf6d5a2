// Pieces of JSON written by hand: the catalogue and the process values need nothing more.
#pragma once

#include <string>
#include <string_view>

namespace tesmo::cli {

// The text as a JSON string literal, quotes included, with ", \ and control characters
// escaped. Bytes from 0x80 up pass unchanged (the texts are UTF-8).
std::string JsonString(std::string_view text);

// A number in the general 15-digit format, or null when it is not finite.
std::string JsonNumber(double value);

}  // namespace tesmo::cli
