/*
 * Tests free parameters: a ParameterSpace built from bounds and distributions maps unit-cube
 * coordinates to values and back, linearly for a uniform parameter and by the quantile function
 * for a truncated normal, and it refuses bad definitions and values outside the bounds. The same
 * kind of space is read from a text file, whose parser reports the file, line and field of each
 * fault, and from a "symbol=lower:upper" option. A checker callback passed to both readers decides
 * which symbols are accepted.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "study/freeparamfile.h"
#include "study/freeparams.h"
#include "study/normal.h"
#include "study/samplestats.h"
#include "study/studyerror.h"
#include "support/test_support.h"

namespace tesmo {
namespace {

// Sets only symbol and bounds, leaving distribution, mean and sd at their defaults; the tests use
// it as the uniform case.
FreeParameter Uniform(std::string s, double lo, double hi) {
    return {.symbol = std::move(s), .lower = lo, .upper = hi};
}

// The symbol is always "n", so two of these in one space would clash.
FreeParameter Normal(double lo, double hi, double mean, double sd) {
    return {.symbol = "n",
            .lower = lo,
            .upper = hi,
            .distribution = Distribution::Normal,
            .mean = mean,
            .sd = sd};
}

TEST(FreeParameters, UniformMapsTheCubeLinearly) {
    const ParameterSpace space({Uniform("a", 10, 50), Uniform("b", -1, 1)});
    const std::vector<double> u{0.25, 1.0};
    // u = 0.25 on [10, 50] gives 10 + 0.25 * 40 = 20, and u = 1 on [-1, 1] gives the upper bound
    // 1; the mapping must invert exactly.
    EXPECT_EQ(space.FromUnit(u), (std::vector<double>{20.0, 1.0}));
    EXPECT_EQ(space.ToUnit(space.FromUnit(u)), u);
    // For a uniform on [10, 50], median and mean are both the midpoint 30.
    EXPECT_EQ(space[0].Median(), 30.0);
    EXPECT_EQ(space[0].Mean(), 30.0);
    EXPECT_EQ(space.Find("b"), 1u);
    EXPECT_EQ(space.Find("c"), std::nullopt);
}

TEST(FreeParameters, TruncatedNormalIsItsQuantileFunctionEvenFarInTheTail) {
    struct Case {
        double lo, hi, mean, sd;
    };
    // A symmetric and an asymmetric interval, plus two that lie 8 to 9 sd from the mean on either
    // side, where the quantile must stay accurate deep in the tail.
    for (const Case c :
         {Case{-1, 1, 0, 1}, Case{0, 10, 2, 3}, Case{8, 9, 0, 1}, Case{-9, -8, 0, 1}}) {
        const FreeParameter p = Normal(c.lo, c.hi, c.mean, c.sd);
        double previous = c.lo;
        std::vector<double> grid;
        // At u = 0, 0.01, ..., 1 the value must never decrease, must stay within the bounds and
        // must map back to u within 1e-9.
        for (int k = 0; k <= 100; ++k) {
            const double u = k / 100.0;
            const double x = p.FromUnit(u);
            EXPECT_GE(x, previous) << "monotone, lower " << c.lo;
            EXPECT_LE(x, c.hi);
            EXPECT_NEAR(p.ToUnit(x), u, 1e-9) << "lower " << c.lo << " u " << u;
            previous = x;
            grid.push_back(p.FromUnit((k + 0.5) / 101.0));
        }
        EXPECT_EQ(p.FromUnit(0.0), c.lo);
        EXPECT_EQ(p.FromUnit(1.0), c.hi);
        // The mean by its formula against the mean of many equal-probability quantiles.
        std::vector<double> fine;
        // Averages the midpoints of 20000 equal-probability slices; the tolerance scales with the
        // interval's width.
        for (int k = 0; k < 20000; ++k)
            fine.push_back(p.FromUnit((k + 0.5) / 20000.0));
        EXPECT_NEAR(p.Mean(), Mean(fine), 1e-6 * (c.hi - c.lo));
    }
    // Symmetric truncation keeps the median at the mean; the share below mean - sd within
    // [-2 sd, 2 sd] is (Phi(-1) - Phi(-2)) / (Phi(2) - Phi(-2)).
    const FreeParameter p = Normal(-2, 2, 0, 1);
    EXPECT_NEAR(p.Median(), 0.0, 1e-15);
    EXPECT_NEAR(p.ToUnit(-1.0), (NormalCdf(-1) - NormalCdf(-2)) / (NormalCdf(2) - NormalCdf(-2)),
                1e-15);
}

TEST(FreeParameters, BadParametersAndValuesOutsideTheBoundsAreRefused) {
    // Refused: zero width, reversed bounds, an infinite bound, zero sd, a normal whose interval
    // lies 1000 sd from its mean, and a repeated symbol.
    EXPECT_THROW(ParameterSpace({Uniform("a", 1, 1)}), EStudyError);
    EXPECT_THROW(ParameterSpace({Uniform("a", 2, 1)}), EStudyError);
    EXPECT_THROW(ParameterSpace({Uniform("a", 0, INFINITY)}), EStudyError);
    EXPECT_THROW(ParameterSpace({Normal(0, 1, 0, 0)}), EStudyError);
    EXPECT_THROW(ParameterSpace({Normal(1000, 1001, 0, 1)}), EStudyError);  // no mass left
    EXPECT_THROW(ParameterSpace({Uniform("a", 0, 1), Uniform("a", 2, 3)}), EStudyError);

    const ParameterSpace space({Uniform("mF", 10, 50), Uniform("b", 0, 1)});
    // Bounds are inclusive: 10 and 1 sit exactly on the limits and pass.
    EXPECT_NO_THROW(space.CheckInside(std::vector<double>{10, 1}));
    try {
        space.CheckInside(std::vector<double>{51, 0.5});
        FAIL();
    } catch (const EStudyError& e) {
        EXPECT_EQ(e.Message(), "Free parameter mF: the value 51 is outside its bounds 10 to 50");
    }
    // A NaN and a wrong count are refused too, while Contains reports a value outside the bounds
    // without throwing.
    EXPECT_THROW(space.CheckInside(std::vector<double>{20, NAN}), EStudyError);
    EXPECT_THROW(space.CheckInside(std::vector<double>{20}), EStudyError);
    EXPECT_FALSE(space.Contains(std::vector<double>{20, 1.5}));
}

// Checker callback: it returns an error message for a symbol it refuses and an empty string to
// accept; only "unknown" is refused.
std::string KnownOnly(std::string_view s) {
    return s == "unknown" ? "Unknown parameter symbol" : "";
}

TEST(FreeParameterFile, ReadsCommentsBlanksTabsLineEndsAndDistributions) {
    // Covers a comment line, CRLF, a blank line, leading spaces and a tab, a trailing comment, a
    // line ended by a lone CR, an explicit uniform, a normal with mean and sd, and text after the
    // end-of-file mark, which is ignored.
    const std::string text =
        "# free parameters\r\n"
        "mF 10 50\r\n"
        "\r\n"
        "  kR\t1.5e-3   2.5E-3  # a rate\r"
        "q -1 1 uniform\n"
        "w 0 10 normal 4 2\n"
        "\x1a"
        "ignored after the end-of-file mark\n";
    const ParameterSpace space = ParseFreeParameterText(text, "free.txt", KnownOnly);
    ASSERT_EQ(space.Size(), 4u);
    EXPECT_EQ(space.Symbols(), (std::vector<std::string>{"mF", "kR", "q", "w"}));
    EXPECT_EQ(space[1].lower, 1.5e-3);
    EXPECT_EQ(space[1].upper, 2.5e-3);
    EXPECT_EQ(space[2].distribution, Distribution::Uniform);
    EXPECT_EQ(space[3].distribution, Distribution::Normal);
    EXPECT_EQ(space[3].mean, 4.0);
    EXPECT_EQ(space[3].sd, 2.0);

    // Written and read back, the same space.
    const ParameterSpace again = ParseFreeParameterText(FormatFreeParameterText(space), "x");
    ASSERT_EQ(again.Size(), space.Size());
    for (std::size_t i = 0; i < space.Size(); ++i) {
        EXPECT_EQ(again[i].symbol, space[i].symbol);
        EXPECT_EQ(again[i].lower, space[i].lower);
        EXPECT_EQ(again[i].upper, space[i].upper);
        EXPECT_EQ(again[i].distribution, space[i].distribution);
    }
}

TEST(FreeParameterFile, ErrorsNameFileLineAndField) {
    struct Case {
        std::string text;
        std::string message;
        long line;
        int field;
    };
    const std::vector<Case> cases = {
        {"a 1 2\nb 1\n", "Missing value", 2, 3},
        {"a 1,5 2\n", "Invalid numeric input", 1, 2},
        {"a 1 inf\n", "Invalid numeric input", 1, 3},
        {"a 1 2 3\n", "Unknown distribution '3' (uniform or normal MEAN SD)", 1, 4},
        {"a 1 2 uniform 7\n", "Extra value", 1, 5},
        {"a 1 2 normal 1\n", "Missing value", 1, 6},
        {"a 1 2 normal 1 0\n", "The standard deviation must be positive", 1, 6},
        {"a 1 2 normal 1 1 x\n", "Extra value", 1, 7},
        {"a 2 1\n", "The lower bound must be less than the upper bound", 1, 3},
        {"a 1 1\n", "The lower bound must be less than the upper bound", 1, 3},
        {"# c\na 1 2\n\na 3 4\n", "Free parameter a is given twice (first on line 2)", 4, 1},
        {"unknown 1 2\n", "Unknown parameter symbol", 1, 1},
        {"# only comments\n\n", "No free parameters", 0, 0},
    };
    for (const auto& c : cases) {
        try {
            ParseFreeParameterText(c.text, "free.txt", KnownOnly);
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const EStudyError& e) {
            EXPECT_EQ(e.Message(), c.message) << c.text;
            EXPECT_EQ(e.FileName(), "free.txt");
            EXPECT_EQ(e.Line(), c.line) << c.text;
            EXPECT_EQ(e.Field(), c.field) << c.text;
        }
    }
}

TEST(FreeParameterFile, ReadsFromDiskAndReportsAMissingFile) {
    testing::TempDir dir;
    const std::string path = dir.File("free.txt");
    // The last line has no newline and is still read.
    testing::WriteBytes(path, "mF 10 50\nb 0 1");
    EXPECT_EQ(ReadFreeParameterFile(path).Size(), 2u);
    try {
        testing::WriteBytes(path, "mF 10 50\nb 0 x\n");
        ReadFreeParameterFile(path);
        FAIL();
    } catch (const Exception& e) {
        // The location joins the path, the line and the field.
        EXPECT_EQ(e.Location(), path + ", line 2, field 3");
    }
    EXPECT_THROW(ReadFreeParameterFile(dir.File("none.txt")), Exception);
}

TEST(FreeParameterOption, ReadsSymbolEqualsLowerColonUpper) {
    // The colon splits the bounds, and a negative exponent-form lower bound is read exactly.
    const FreeParameter p = ParseFreeParameterOption("mF=-1e-3:50", KnownOnly);
    EXPECT_EQ(p.symbol, "mF");
    EXPECT_EQ(p.lower, -1e-3);
    EXPECT_EQ(p.upper, 50.0);
    // Refused: no '=', no colon, an empty symbol, a non-number, an empty upper bound, reversed
    // bounds, a symbol the checker refuses, and three parts.
    for (const char* bad :
         {"mF", "mF=10", "=1:2", "mF=a:2", "mF=1:", "mF=5:1", "unknown=1:2", "mF=1:2:3"}) {
        EXPECT_THROW(ParseFreeParameterOption(bad, KnownOnly), EStudyError) << bad;
    }
    try {
        ParseFreeParameterOption("unknown=1:2", KnownOnly);
    } catch (const EStudyError& e) {
        // The message quotes the whole option before the checker's text.
        EXPECT_EQ(e.Message(), "Free parameter 'unknown=1:2': Unknown parameter symbol");
    }
}

}  // namespace
}  // namespace tesmo
