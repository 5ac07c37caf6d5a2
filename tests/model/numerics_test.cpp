// The numeric helpers of the equations and the mapping of IEEE flags to exceptions.
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstring>
#include <limits>

#include "model/exceptions.h"
#include "model/numerics.h"

namespace tesmo {
namespace {

// Evaluates f with clean flags and raises what it left behind, as the equations do.
template <typename F>
double Checked(F f) {
    ClearFaults();
    volatile double result = f();
    RaiseOnFault();
    return result;
}

TEST(Power, FollowsItsFourCases) {
    struct Case {
        double base, exponent, expected;
    };
    const Case cases[] = {
        {0, 0, 1},       // a zero exponent wins over a zero base
        {-3, 0, 1},      //
        {0, 2.5, 0},     // zero base, positive exponent
        {0, 3, 0},       //
        {-2, 3, -8},     // integral: a negative base is allowed
        {-2, -2, 0.25},  // negative integral exponent: reciprocal
        {2, 10, 1024},   //
        {1.5, 2, 2.25},  //
        {4, 0.5, 2},     // fractional: exp(e ln b)
        {10, -1.5, 0.0316227766016838},
    };
    for (const Case& c : cases) {
        const double got = Checked([&] { return Power(c.base, c.exponent); });
        EXPECT_NEAR(got, c.expected, 1e-14 * std::fabs(c.expected) + 1e-300)
            << c.base << "^" << c.exponent;
    }
}

TEST(Power, IntegralExponentIsExactWhereTheProductIs) {
    EXPECT_EQ(Checked([] { return Power(3, 5); }), 243.0);
    EXPECT_EQ(Checked([] { return Power(-0.5, -3); }), -8.0);
    // The largest exponent still taken by repeated squaring; 1 stays exactly 1.
    EXPECT_EQ(Checked([] { return Power(1, 2147483647.0); }), 1.0);
    EXPECT_EQ(Checked([] { return Power(-1, 2147483647.0); }), -1.0);
}

TEST(Power, FaultsAreTheIeeeOnes) {
    EXPECT_THROW(Checked([] { return Power(-2, 0.5); }), EInvalidOp);
    EXPECT_THROW(Checked([] { return Power(-1, 2147483648.0); }), EInvalidOp);  // beyond int32
    EXPECT_THROW(Checked([] { return Power(0, -2); }), EZeroDivide);
    EXPECT_THROW(Checked([] { return Power(0, -0.5); }), EZeroDivide);
    EXPECT_THROW(Checked([] { return Power(10, 400); }), EOverflow);
}

// Powers of one base share its logarithm: each value is the bits of Power's, and the logarithm
// (invalid for a negative base) is taken only when an exponent needs it.
TEST(PowersOf, GivesPowersBitsAndTakesTheLogarithmOnlyWhenNeeded) {
    for (const double base : {0.0, 0.37, 1.0, 2.5, 1e5, -2.0}) {
        PowersOf powers(base);
        for (const double e : {0.5, 2.0, -1.156, 0.0, 3.0, 1.0 / 3.0, -2.0}) {
            if ((base < 0 && std::trunc(e) != e) || (base == 0 && e < 0)) continue;  // faults
            const double expected = Checked([&] { return Power(base, e); });
            ClearFaults();
            const double got = powers(e);
            EXPECT_EQ(RaisedFaults(), 0) << base << "^" << e;
            EXPECT_EQ(std::memcmp(&got, &expected, sizeof got), 0) << base << "^" << e;
        }
    }
    PowersOf negative(-2);
    EXPECT_EQ(Checked([&] { return negative(2); }), 4);
    EXPECT_EQ(Checked([&] { return negative(-1); }), -0.5);
    EXPECT_THROW(Checked([&] { return negative(0.5); }), EInvalidOp);
}

TEST(Min, ReturnsTheSecondOnTies) {
    EXPECT_EQ(Min(1, 2), 1);
    EXPECT_EQ(Min(2, 1), 1);
    EXPECT_TRUE(std::signbit(Min(0.0, -0.0)));  // b <= a picks b
    EXPECT_FALSE(std::signbit(Min(-0.0, 0.0)));
}

TEST(TruncRound, RoundTowardZeroAndToEven) {
    struct Case {
        double x;
        int64_t trunc, round;
    };
    const Case cases[] = {
        {0.5, 0, 0},       {1.5, 1, 2},
        {2.5, 2, 2},       {-0.5, 0, 0},
        {-1.5, -1, -2},    {-2.7, -2, -3},
        {171.9, 171, 172}, {1e15 + 0.5, 1000000000000000, 1000000000000000},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Trunc(c.x), c.trunc) << c.x;
        EXPECT_EQ(Round(c.x), c.round) << c.x;
    }
    EXPECT_EQ(Trunc(-9223372036854775808.0), std::numeric_limits<int64_t>::min());
}

TEST(TruncRound, OutsideTheInt64RangeIsAnInvalidOperation) {
    for (double x : {9223372036854775808.0, -9.3e18, 1e300, std::numeric_limits<double>::infinity(),
                     std::numeric_limits<double>::quiet_NaN()}) {
        EXPECT_THROW(Trunc(x), EInvalidOp) << x;
        EXPECT_THROW(Round(x), EInvalidOp) << x;
    }
}

TEST(ArcCos, CoversTheWholeRange) {
    EXPECT_DOUBLE_EQ(ArcCos(1), 0);
    EXPECT_DOUBLE_EQ(ArcCos(0), kPi / 2);
    EXPECT_DOUBLE_EQ(ArcCos(-1), kPi);
    EXPECT_DOUBLE_EQ(ArcCos(0.5), kPi / 3);
    EXPECT_THROW(Checked([] { return ArcCos(1.5); }), EInvalidOp);
}

TEST(RaiseOnFault, DivisionByZeroWinsOverInvalidWinsOverOverflow) {
    struct Case {
        int flags;
        const char* message;
    };
    const Case cases[] = {
        {FE_DIVBYZERO | FE_INVALID | FE_OVERFLOW, "Floating point division by zero"},
        {FE_INVALID | FE_OVERFLOW, "Invalid floating point operation"},
        {FE_OVERFLOW, "Floating point overflow"},
    };
    for (const Case& c : cases) {
        ClearFaults();
        std::feraiseexcept(c.flags);
        try {
            RaiseOnFault();
            ADD_FAILURE() << "nothing raised for " << c.message;
        } catch (const EMathError& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
    }
    // Underflow and loss of precision pass silently.
    ClearFaults();
    std::feraiseexcept(FE_UNDERFLOW | FE_INEXACT);
    EXPECT_NO_THROW(RaiseOnFault());
    ClearFaults();
}

}  // namespace
}  // namespace tesmo
