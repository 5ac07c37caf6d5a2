// Text of numbers: every number that goes into or out of a file or a window is formatted or
// read here. Locale-free and exact (std::to_chars / std::from_chars): files always use "."
// whatever the user's regional settings.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tesmo {

// Parameter-file value field, always 23 characters: a blank or "-", one digit, ".", 14 digits,
// "E", the exponent's sign and 4 exponent digits (" 4.25000000000000E+0001").
std::string FormatParValue(double v);

// Scientific notation with 13 significant digits and at least 3 exponent digits, as the output
// and driver files hold them ("4.250000000000E+001", "-1.000000000000E-003"). Not padded.
std::string FormatSci13(double v);

// The same text written straight into `out`, which must have room for kSci13MaxChars; returns
// the end of the text. For rows of hundreds of numbers, where a string per number would cost
// more than the formatting.
inline constexpr std::size_t kSci13MaxChars = 24;
char* FormatSci13To(char* out, double v);

// General format with up to `digits` significant digits (15, 6 or 5 in this program): the
// shortest text that gives the value back within that many digits, no trailing zeros and no
// needless point; scientific when the decimal exponent is below -4 or at least `digits`, with
// "E", a "-" only for a negative exponent and no leading zeros ("1", "15.5", "5E-5",
// "1.23457E6").
std::string FormatGeneral(double v, int digits = 15);

// The longest number text a data file may hold. A longer token is "Invalid numeric input"
// rather than being split in two, which would shift every later value of its row.
inline constexpr std::size_t kMaxNumberChars = 64;

// Reads a number as written in a data file: optional "+" or "-", digits, optional ".", optional
// exponent ("E" or "e", optional sign, digits). At least one mantissa digit. Anything else
// ("inf", "nan", hex, "1,5", "") gives nullopt. Values too small for a double read as 0; too
// large gives nullopt.
std::optional<double> ParseNumber(std::string_view text);

// The shape of nearly every number in a data file, read in one pass for readers of thousands
// of them: a sign, digits, a fraction, an exponent of up to four digits, at most 19 digits in
// all and a value that one multiplication or division by an exact power of ten gives exactly.
// Reads the longest such text from p on into value and returns its end, or returns nullptr
// when the text has another shape (ParseNumber then decides). Where it reads a number, the
// value is the one ParseNumber gives for the same text.
const char* ParseUsualNumber(const char* p, const char* end, double& value);

// Fixed-width fields: "%-W.Ws" (left-justified, cut to W) and "%W.Ws" (right-justified, cut).
std::string PadRight(std::string_view text, std::size_t width);
std::string PadLeft(std::string_view text, std::size_t width);

}  // namespace tesmo
