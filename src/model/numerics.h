// The numeric helpers of the equations and the detection of floating-point faults.
//
// Faults are read from the IEEE status flags rather than trapped: an evaluation clears the flags
// where it starts and tests them where a fault may stop the work, so that a division by zero,
// an invalid operation or an overflow is reported before anything that depends on it is stored.
#pragma once

#include <cfenv>
#include <cmath>
#include <cstdint>

namespace tesmo {

inline constexpr double kPi = 3.14159265358979323846;

// Amplitude of the solar declination: 23.454 degrees in radians.
inline constexpr double kDeclinationAmplitude = 0.40934952276275;

// base^exponent: 1 for a zero exponent; 0 for a zero base and a positive exponent; repeated
// squaring for an integral exponent of magnitude up to 2147483647 (a negative base allowed);
// otherwise exp(exponent * ln(base)), which makes a negative base an invalid operation.
double Power(double base, double exponent);

// base^exponent in extended precision by repeated squaring, Power's way for an integral
// exponent.
double IntegralPower(double base, int32_t exponent);

// Power for several exponents of one base, with the logarithm taken once for all of them: the
// growth equations raise two ratios to three exponents each. Each value has Power's bits, and the
// logarithm is taken only when an exponent needs it, so the fault flags raised are Power's too
// (the logarithm of a negative base is an invalid operation only where Power would take it).
class PowersOf {
  public:
    explicit PowersOf(double base) : base_(base) {}
    double operator()(double exponent) {
        if (exponent == 0.0) return 1.0;
        if (base_ == 0.0 && exponent > 0.0) return 0.0;
        if (std::trunc(exponent) == exponent && std::fabs(exponent) <= 2147483647.0) {
            return IntegralPower(base_, static_cast<int32_t>(exponent));
        }
        if (!haveLog_) {
            log_ = std::log(base_);
            haveLog_ = true;
        }
        return std::exp(exponent * log_);
    }

  private:
    double base_;
    double log_ = 0.0;
    bool haveLog_ = false;
};

// b when b <= a, else a.
inline double Min(double a, double b) {
    return b <= a ? b : a;
}

// Toward zero, and to the nearest with ties to even. A value outside the 64-bit integer range
// (or not a number) raises EInvalidOp.
int64_t Trunc(double x);
int64_t Round(double x);

// The angle whose cosine is x, as the two-argument arc tangent of sqrt(1 - x^2) and x.
double ArcCos(double x);

// The flags that fail an evaluation. Underflow and inexact pass: nothing tests them.
inline constexpr int kFaultFlags = FE_DIVBYZERO | FE_INVALID | FE_OVERFLOW;

#if defined(__x86_64__) && defined(__SSE2_MATH__)
// The fault flags set, from the x87 status word and the MXCSR, whose flag bits are those of
// <cfenv> on x86-64: what fetestexcept(kFaultFlags) gives, without a call into the library.
inline int RaisedFaults() noexcept {
    unsigned short status = 0;
    unsigned csr = 0;
    asm volatile("fnstsw %0\n\tstmxcsr %1" : "=m"(status), "=m"(csr) : : "memory");
    return static_cast<int>((status | csr) & kFaultFlags);
}

// Clears the fault flags. Reading the two registers is cheap and writing them is not, and an
// evaluation starts with them clear nearly always (the inexact flag, set by almost every
// operation, is never tested and may stay), so each is written only when a fault flag is set:
// fnclex for the x87 unit, the MXCSR with its six flag bits cleared for the SSE unit. Every
// evaluation of the equations starts with this.
inline void ClearFaults() noexcept {
    unsigned short status = 0;
    unsigned csr = 0;
    asm volatile("fnstsw %0\n\tstmxcsr %1" : "=m"(status), "=m"(csr) : : "memory");
    if ((status & kFaultFlags) != 0) asm volatile("fnclex" : : : "memory");
    if ((csr & kFaultFlags) != 0) {
        csr &= ~static_cast<unsigned>(FE_ALL_EXCEPT);
        asm volatile("ldmxcsr %0" : : "m"(csr) : "memory");
    }
}
#else
inline int RaisedFaults() noexcept {
    return std::fetestexcept(kFaultFlags);
}
inline void ClearFaults() noexcept {
    std::feclearexcept(FE_ALL_EXCEPT);
}
#endif

// Throws EZeroDivide, EInvalidOp or EOverflow for the flags given (in that precedence).
[[noreturn]] void ThrowFault(int raised);

// Throws EZeroDivide, EInvalidOp or EOverflow (in that precedence) when the flag is set.
inline void RaiseOnFault() {
    if (const int raised = RaisedFaults(); raised != 0) ThrowFault(raised);
}

// Makes every store into each object, and every operation that fed it, happen before the flag
// test that follows, and every later read of it happen after. Without this the compiler could
// move a faulting operation across the test (it does not treat the flags as memory).
template <typename T>
inline void Settle(const T& object) {
    asm volatile("" : : "r"(&object) : "memory");
}

template <typename... T>
inline void RaiseOnFaultAfter(const T&... settled) {
    (Settle(settled), ...);
    RaiseOnFault();
}

// RaiseOnFaultAfter for code that computes in double precision only, such as the integrator's
// vector arithmetic between evaluations. On x86-64 that arithmetic runs in the SSE unit and sets
// only its own flags, so reading them alone gives the same answer as RaiseOnFault wherever no
// long double operation has run since the flags were last cleared or found clear, and costs a
// third as much: reading the x87 status word as well is the slow part, and the integrator tests
// about seventy times per simulated day. Where a flag is set, RaiseOnFault decides what to throw.
template <typename... T>
inline void RaiseOnDoubleFaultAfter(const T&... settled) {
    (Settle(settled), ...);
#if defined(__x86_64__) && defined(__SSE2_MATH__) && __FLT_EVAL_METHOD__ == 0
    unsigned csr = 0;
    asm volatile("stmxcsr %0" : "=m"(csr) : : "memory");
    // The MXCSR flag bits are those of <cfenv> on x86-64.
    if ((csr & kFaultFlags) != 0) RaiseOnFault();
#else
    RaiseOnFault();
#endif
}

}  // namespace tesmo
