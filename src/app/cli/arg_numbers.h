// Numbers typed on the command line, read by the same strict rule as numbers in data files
// (a "." decimal point whatever the locale; no "inf", "nan" or hex).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tesmo::cli {

// Raise UsageError "<option>: '<text>' is not a number" (or "... a whole number").
double ParseNumberArg(const std::string& option, const std::string& text);
int32_t ParseWholeArg(const std::string& option, const std::string& text);

// A whole number of `least` or more (UsageError "<option>: '<text>' must be <least> or more").
std::size_t ParseCountArg(const std::string& option, const std::string& text, int least);

// The --seed of a design: any whole number from 0 to 2^64 - 1.
std::uint64_t ParseSeedArg(const std::string& text);

}  // namespace tesmo::cli
