#include "arg_numbers.h"

#include <charconv>

#include "exit_codes.h"
#include "fileio/numtext.h"

namespace tesmo::cli {

double ParseNumberArg(const std::string& option, const std::string& text) {
    if (const auto value = ParseNumber(text)) return *value;
    throw UsageError(option + ": '" + text + "' is not a number");
}

int32_t ParseWholeArg(const std::string& option, const std::string& text) {
    const char* first = text.data();
    const char* last = first + text.size();
    if (first != last && *first == '+') ++first;
    int32_t value = 0;
    const auto [end, ec] = std::from_chars(first, last, value);
    if (ec != std::errc() || end != last || first == last) {
        throw UsageError(option + ": '" + text + "' is not a whole number");
    }
    return value;
}

}  // namespace tesmo::cli
