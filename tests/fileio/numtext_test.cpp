/*
 * Checks the routines that turn numbers into data-file text and back, using fixed cases and large
 * random samples compared against std::to_chars and std::from_chars. On the writing side it covers
 * the 23-character parameter value, the 13-significant-digit scientific form and the general form
 * with a chosen digit count. On the reading side it covers ParseNumber, which accepts only plain
 * decimal text, and ParseUsualNumber, which parses a common short shape and returns where it
 * stopped. The largest doubles must format to text that parses again. PadRight and PadLeft are
 * checked to cut as well as pad.
 */
#include "fileio/numtext.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace tesmo {
namespace {

struct FormatCase {
    double value;
    const char* text;
};

// Every case has the same shape: a sign column that is a space for non-negative values (negative
// zero included), one digit, a point, 14 decimals, E, and a signed four-digit exponent, so 1 + 1 +
// 1 + 14 + 1 + 1 + 4 = 23. 9.999999999999999 rounds up at the 15th significant digit, and the
// carry moves it to the next exponent as 1.00000000000000E+0001.
TEST(NumText, ParameterFileValueIs23Characters) {
    const FormatCase cases[] = {
        {42.5, " 4.25000000000000E+0001"},
        {-0.001, "-1.00000000000000E-0003"},
        {999, " 9.99000000000000E+0002"},
        {0, " 0.00000000000000E+0000"},
        {-0.0, " 0.00000000000000E+0000"},
        {1e-300, " 1.00000000000000E-0300"},
        {1.0 / 3, " 3.33333333333333E-0001"},
        {9.999999999999999, " 1.00000000000000E+0001"},
        {-1.7976931348623157e308, "-1.79769313486231E+0308"},  // cut: rounded, out of range
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatParValue(c.value), c.text) << c.value;
        EXPECT_EQ(FormatParValue(c.value).size(), 23u);
    }
}

// This form is one digit, a point, 12 decimals and a signed three-digit exponent.
// 123456789.0123456 therefore keeps 1.234567890123 and reads E+008. Positive values get no leading
// space and negative ones a minus.
TEST(NumText, Scientific13SignificantDigits) {
    const FormatCase cases[] = {
        {42.5, "4.250000000000E+001"},     {0, "0.000000000000E+000"},
        {-0.001, "-1.000000000000E-003"},  {1e100, "1.000000000000E+100"},
        {2.5e-200, "2.500000000000E-200"}, {123456789.0123456, "1.234567890123E+008"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatSci13(c.value), c.text) << c.value;
}

// The 13-digit form straight from the library's exactly rounded conversion.
std::string ExactSci13(double v) {
    char buf[64];
    // Twelve digits after the point give 13 significant digits, correctly rounded by to_chars,
    // which writes the exponent as e+NN or e+NNN.
    const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, 12);
    std::string text(buf, res.ptr);
    const auto e = text.find('e');
    // These are the exponent digits after its sign: e+01 gives 01, which is padded to 001 to match
    // the three-digit exponent of FormatSci13.
    std::string exponent = text.substr(e + 2);
    if (exponent.size() < 3) exponent.insert(0, 3 - exponent.size(), '0');
    // Joins the mantissa, a capital E, the exponent's sign and the padded digits, so
    // 4.250000000000e+01 becomes 4.250000000000E+001.
    return text.substr(0, e) + "E" + text[e + 1] + exponent;
}

TEST(NumText, Scientific13IsExactlyRoundedForAnyDouble) {
    // A fixed seed makes the random sample the same on every run, so any failure repeats.
    std::mt19937_64 random(20240611);
    // The edge values are the smallest subnormal, the smallest normal and the largest double, plus
    // values whose 14th digit decides whether 13 digits round up or down, some of which carry into
    // a new exponent.
    std::vector<double> values = {
        5e-324,
        2.2250738585072014e-308,
        1.7976931348623157e308,
        9.9999999999995,
        9.99999999999949,
        1000000000000.5,
        1000000000001.5,
        0.5,
        1e-5,
        1e22,
        1e23,
        123456789012.34567,
    };
    // These are powers of ten across the whole range, where the decimal exponent changes.
    for (int k = -320; k <= 308; ++k)
        values.push_back(std::pow(10.0, k));
    for (int k = 0; k < 200000; ++k) {
        double v;
        // Random 64-bit patterns copied into a double reach every sign, exponent and mantissa.
        // Patterns that are NaN or infinity are dropped because they have no finite text.
        const uint64_t bits = random();
        std::memcpy(&v, &bits, sizeof v);  // every exponent and mantissa
        if (std::isfinite(v)) values.push_back(v);
        // Values that sit on or near a tie of the 14th digit.
        const double tie = (static_cast<double>(random() % 10000000000000ULL) + 0.5) *
                           std::pow(10.0, static_cast<int>(random() % 40) - 20);
        // This adds the near-tie itself, its neighbour toward zero, and the negated neighbour away
        // from zero, so the sample holds values on both sides of a halfway point and negative
        // inputs as well.
        values.push_back(tie);
        values.push_back(std::nextafter(tie, 0.0));
        values.push_back(-std::nextafter(tie, 1e300));
    }
    for (double v : values)
        ASSERT_EQ(FormatSci13(v), ExactSci13(v)) << std::hexfloat << v;
}

struct GeneralCase {
    double value;
    int digits;
    const char* text;
};

// The cases show when the exponent form is chosen: once the decimal exponent reaches the digit
// count or falls below -4. So 0.0001 stays plain while 0.00005 becomes 5E-5, and at 6 digits
// 123456 stays plain while 1234567 becomes 1.23457E6. Trailing zeros are dropped, the exponent has
// no plus sign or padding, and negative zero prints as 0. At 5 digits, 99999.95 rounds to 100000,
// whose exponent 5 selects 1E5.
TEST(NumText, GeneralFormat) {
    const GeneralCase cases[] = {
        {1, 15, "1"},
        {15.5, 15, "15.5"},
        {365, 15, "365"},
        {0.00005, 15, "5E-5"},
        {0.0001, 15, "0.0001"},
        {0.1, 15, "0.1"},
        {1234567, 6, "1.23457E6"},
        {123456, 6, "123456"},
        {-0.5, 6, "-0.5"},
        {0, 15, "0"},
        {-0.0, 15, "0"},
        {1e15, 15, "1E15"},
        {123456789012345, 15, "123456789012345"},
        {1.0 / 3, 15, "0.333333333333333"},
        {1.0 / 3, 5, "0.33333"},
        {99999.95, 5, "1E5"},
        {2.5e-7, 6, "2.5E-7"},
        {-1.5e20, 15, "-1.5E20"},
        {100, 6, "100"},
        {0.000123456789, 6, "0.000123457"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatGeneral(c.value, c.digits), c.text) << c.value << " / " << c.digits;
    }
}

// Seventeen significant digits read back as the exact double. Fifteen digits are only checked to a
// relative error of 1e-14. 1e-310 is a subnormal value.
TEST(NumText, GeneralFormatGivesTheValueBack) {
    for (double v : {0.1, 1.0 / 7, 6.02214076e23, 1e-310, 123.456, -9.87654321e-5}) {
        EXPECT_EQ(*ParseNumber(FormatGeneral(v, 17)), v);
        EXPECT_NEAR(*ParseNumber(FormatGeneral(v, 15)), v, std::abs(v) * 1e-14);
    }
}

// Accepted text is an optional sign, then digits with at most one point and at least one digit,
// then an optional exponent with at least one digit. Underflow such as 1e-400 reads as 0, while
// overflow such as 1e400 is refused.
TEST(NumText, ReadingAcceptsOnlyPlainDecimalNumbers) {
    struct Case {
        const char* text;
        bool ok;
        double value;
    };
    const Case cases[] = {
        {"1", true, 1},
        {"+2.5", true, 2.5},
        {"-3", true, -3},
        {"1.", true, 1},
        {".5", true, 0.5},
        {"4.25000000000000E+0001", true, 42.5},
        {"1e-3", true, 0.001},
        {"7E2", true, 700},
        {"1e-400", true, 0},
        {"0.000000000000E+000", true, 0},
        {"1e400", false, 0},
        {"1,5", false, 0},
        {"inf", false, 0},
        {"nan", false, 0},
        {"INF", false, 0},
        {"0x1p3", false, 0},
        {"", false, 0},
        {"-", false, 0},
        {".", false, 0},
        {"1e", false, 0},
        {"1e+", false, 0},
        {"e5", false, 0},
        {"1.2.3", false, 0},
        {"12abc", false, 0},
        {"--1", false, 0},
        // Exponents of any length: their digits are counted, never added up past the point
        // where an int would overflow.
        {"1e0000000000000000001", true, 10},
        {"1.5e00002", true, 150},
        {"1e-99999999999999999999", true, 0},
        {"0e99999999999999999999", true, 0},
        {"1e99999999999999999999", false, 0},
        {"-1e4294967306", false, 0},  // 2^32 + 10, which would wrap around to 10
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto v = ParseNumber(c.text);
        ASSERT_EQ(v.has_value(), c.ok);
        if (c.ok) {
            EXPECT_EQ(*v, c.value);
        }
    }
}

TEST(NumText, TheLargestDoublesAreWrittenAsTextThatReadsBack) {
    // Rounded up, they would be written beyond the largest double, and the file could not be
    // read again; they are cut to their digits instead.
    const double max = std::numeric_limits<double>::max();
    // At 15 significant digits, rounding the largest double would give 1.79769313486232E308, which
    // is beyond the largest double. The expected texts end in 231 instead, and at 5 digits they
    // show 1.7976 rather than 1.7977.
    struct Case {
        double value;
        std::string par;
        std::string general15;
        std::string general5;
    };
    const Case cases[] = {
        {max, " 1.79769313486231E+0308", "1.79769313486231E308", "1.7976E308"},
        {-max, "-1.79769313486231E+0308", "-1.79769313486231E308", "-1.7976E308"},
        {1.7976e308, " 1.79760000000000E+0308", "1.7976E308", "1.7976E308"},
        {1.79e308, " 1.79000000000000E+0308", "1.79E308", "1.79E308"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.general15);
        EXPECT_EQ(FormatParValue(c.value), c.par);
        EXPECT_EQ(FormatGeneral(c.value, 15), c.general15);
        EXPECT_EQ(FormatGeneral(c.value, 5), c.general5);
        for (const std::string& text :
             {c.par.substr(c.par[0] == ' '), c.general15, c.general5, FormatSci13(c.value)}) {
            EXPECT_TRUE(ParseNumber(text).has_value()) << text;
        }
    }
}

// For these long exponents and 20- or 21-digit runs, ParseUsualNumber returns nullptr and leaves
// value as it was. On success it returns a pointer just past the number, here the trailing space.
TEST(NumText, UsualShapeGivesUpOnLongExponentsAndDigitRuns) {
    for (const std::string text : {"1e12345", "1e2147483658", "1e99999999999999999999999",
                                   "12345678901234567890", "1.00000000000000000001"}) {
        SCOPED_TRACE(text);
        double value = -1;
        EXPECT_EQ(ParseUsualNumber(text.data(), text.data() + text.size(), value), nullptr);
        EXPECT_EQ(value, -1);
    }
    const std::string usual = "-4.25E+0001 ";
    double value = 0;
    EXPECT_EQ(ParseUsualNumber(usual.data(), usual.data() + usual.size(), value),
              usual.data() + usual.size() - 1);
    EXPECT_EQ(value, -42.5);
}

// Builds random texts of 1 to 20 digits with an exponent from -30 to 29. point equal to digits
// adds no point, and point 0 puts the point first, as in .5. from_chars gives the correctly
// rounded value that ParseNumber must match exactly.
TEST(NumText, ReadingIsExactlyRounded) {
    std::mt19937_64 random(7);
    for (int k = 0; k < 200000; ++k) {
        std::string text = random() % 2 ? "-" : "";
        const int digits = 1 + static_cast<int>(random() % 20);
        const int point = static_cast<int>(random() % (digits + 1));
        for (int d = 0; d < digits; ++d) {
            if (d == point) text += '.';
            text += static_cast<char>('0' + random() % 10);
        }
        text += 'E';
        text += std::to_string(static_cast<int>(random() % 60) - 30);
        double expected = 0;
        std::from_chars(text.data(), text.data() + text.size(), expected);
        const auto value = ParseNumber(text);
        ASSERT_TRUE(value.has_value()) << text;
        ASSERT_EQ(*value, expected) << text;
    }
}

// Both helpers pad with spaces to the width and cut longer text to its first characters, so the
// 26-character name keeps 25.
TEST(NumText, FixedWidthFields) {
    EXPECT_EQ(PadRight("latitude", 10), "latitude  ");
    EXPECT_EQ(PadRight("Sapwood growth sensitivity", 25), "Sapwood growth sensitivit");
    EXPECT_EQ(PadLeft("Time", 25), std::string(21, ' ') + "Time");
    EXPECT_EQ(PadLeft("abcdef", 3), "abc");
}

}  // namespace
}  // namespace tesmo
