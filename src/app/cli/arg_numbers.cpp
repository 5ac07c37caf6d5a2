/*
 * Turns command-line text into numbers and raises UsageError, naming the option and quoting the
 * text, when the whole text is not a number of the needed kind.
 */
#include "arg_numbers.h"

#include <charconv>

#include "exit_codes.h"
#include "fileio/numtext.h"

namespace tesmo::cli {

double ParseNumberArg(const std::string& option, const std::string& text) {
    // ParseNumber decides what counts as a number; an empty optional means the text is refused.
    if (const auto value = ParseNumber(text)) return *value;
    throw UsageError(option + ": '" + text + "' is not a number");
}

int32_t ParseWholeArg(const std::string& option, const std::string& text) {
    const char* first = text.data();
    const char* last = first + text.size();
    // One leading '+' is skipped because from_chars accepts only '-'. A lone "+" leaves an empty
    // range, which the check below refuses.
    if (first != last && *first == '+') ++first;
    int32_t value = 0;
    const auto [end, ec] = std::from_chars(first, last, value);
    // Also refused: values beyond int32_t (ec is result_out_of_range), trailing text such as "3x",
    // and empty text.
    if (ec != std::errc() || end != last || first == last) {
        throw UsageError(option + ": '" + text + "' is not a whole number");
    }
    return value;
}

std::size_t ParseCountArg(const std::string& option, const std::string& text, int least) {
    const int32_t v = ParseWholeArg(option, text);
    if (v < least) {
        throw UsageError(option + ": '" + text + "' must be " + std::to_string(least) + " or more");
    }
    // With least at 0 or more, v is never negative here, so the cast keeps its value.
    return static_cast<std::size_t>(v);
}

std::uint64_t ParseSeedArg(const std::string& text) {
    std::uint64_t seed = 0;
    // No '+' is skipped, and from_chars on an unsigned type refuses '-', so only digits pass.
    // 18446744073709551616 overflows and is refused.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), seed);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) {
        throw UsageError("--seed: '" + text + "' is not a whole number of 0 or more");
    }
    return seed;
}

}  // namespace tesmo::cli
