#include "run/runmath.h"

#include <cfenv>
#include <cmath>

#include "model/exceptions.h"

namespace tesmo {

namespace {
constexpr int kFaults = FE_DIVBYZERO | FE_INVALID | FE_OVERFLOW;
// 2^63: every double below it in magnitude converts to int64 exactly.
constexpr double kInt64Limit = 9223372036854775808.0;
}  // namespace

void ClearFloatFaults() noexcept {
    std::feclearexcept(kFaults);
}

void RaiseFloatFaults() {
    const int raised = std::fetestexcept(kFaults);
    if (raised == 0) return;
    std::feclearexcept(kFaults);
    if (raised & FE_DIVBYZERO) throw EZeroDivide();
    if (raised & FE_INVALID) throw EInvalidOp();
    throw EOverflow();
}

int64_t Round64(double x) {
    // nearbyint follows the current rounding mode, which the program never changes from
    // round-to-nearest-even.
    const double r = std::nearbyint(x);
    if (!(r >= -kInt64Limit && r < kInt64Limit)) throw EInvalidOp();
    return static_cast<int64_t>(r);
}

double Frac(double x) {
    return x - std::trunc(x);
}

}  // namespace tesmo
