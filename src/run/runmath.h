// The arithmetic of the run loop and the step checks, with the model's floating-point rules:
// a division by zero, an invalid operation or an overflow in the run's own formulas (a reset or
// check period of 0, a discrete step of 0) ends the run with the same errors as the equations.
#pragma once

#include <cstdint>

namespace tesmo {

// Starts a stretch of run arithmetic whose faults are to be reported.
void ClearFloatFaults() noexcept;

// Raises EZeroDivide, EInvalidOp or EOverflow (in that order of precedence) when the matching
// IEEE flag was raised since ClearFloatFaults; clears the flags.
void RaiseFloatFaults();

// Returns v after making sure it has been computed here: the compiler may not move arithmetic
// whose result passes through a volatile past the flag test that follows.
inline double Settle(double v) noexcept {
    volatile double settled = v;
    return settled;
}

// Nearest integer, ties to even. A value outside the 64-bit range (or NaN) raises EInvalidOp.
int64_t Round64(double x);

// x - Trunc(x): the fractional part, with the sign of x.
double Frac(double x);

}  // namespace tesmo
