#include "model/numerics.h"

#include <cfenv>
#include <cmath>

#include "model/exceptions.h"

namespace tesmo {

// Repeated squaring in extended precision where the platform has it, so that an intermediate
// square does not overflow where the final power would not.
double IntegralPower(double base, int32_t exponent) {
    uint32_t k = exponent < 0 ? static_cast<uint32_t>(-static_cast<int64_t>(exponent))
                              : static_cast<uint32_t>(exponent);
    long double result = 1.0L;
    long double x = base;
    while (k != 0) {
        if (k & 1u) result *= x;
        k >>= 1;
        if (k != 0) x *= x;
    }
    if (exponent < 0) result = 1.0L / result;
    return static_cast<double>(result);
}

namespace {

// Both bounds are exact doubles: -2^63 is representable, 2^63 is the first value beyond.
constexpr double kInt64Low = -9223372036854775808.0;
constexpr double kInt64High = 9223372036854775808.0;

bool InInt64Range(double x) {
    return x >= kInt64Low && x < kInt64High;
}

}  // namespace

double Power(double base, double exponent) {
    return PowersOf(base)(exponent);
}

int64_t Trunc(double x) {
    const double t = std::trunc(x);
    if (!InInt64Range(t)) throw EInvalidOp();
    return static_cast<int64_t>(t);
}

int64_t Round(double x) {
    // nearbyint follows the current rounding mode, which is to nearest with ties to even.
    const double r = std::nearbyint(x);
    if (!InInt64Range(r)) throw EInvalidOp();
    return static_cast<int64_t>(r);
}

double ArcCos(double x) {
    return std::atan2(std::sqrt(1.0 - x * x), x);
}

void ThrowFault(int raised) {
    if (raised & FE_DIVBYZERO) throw EZeroDivide();
    if (raised & FE_INVALID) throw EInvalidOp();
    throw EOverflow();
}

}  // namespace tesmo
