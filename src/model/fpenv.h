// The floating-point environment that the model's arithmetic, and the reading and writing of
// its numbers, are defined in: round to nearest, every trap masked, subnormal numbers kept (no
// flush to zero, no denormals-are-zero). Results must not depend on who calls: a thread pool,
// Python, a Qt worker, a host with traps on. Runs and the file readers and writers set it for
// their duration.
#pragma once

#include <cfenv>

namespace tesmo {

// Sets the standard environment for its lifetime and gives the caller's back afterwards,
// flags included, on every way out.
class StandardFloatingPoint {
  public:
    StandardFloatingPoint() noexcept {
        std::fegetenv(&caller_);
        // glibc's default environment: to nearest, all exceptions masked, and on x86 the MXCSR
        // reset as well (masks set, FTZ and DAZ off).
        std::fesetenv(FE_DFL_ENV);
    }
    ~StandardFloatingPoint() { std::fesetenv(&caller_); }
    StandardFloatingPoint(const StandardFloatingPoint&) = delete;
    StandardFloatingPoint& operator=(const StandardFloatingPoint&) = delete;

  private:
    std::fenv_t caller_;
};

}  // namespace tesmo
