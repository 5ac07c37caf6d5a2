#include "study/objective.h"

#include <cmath>
#include <limits>

namespace tesmo {

double EvaluateGuarded(const Objective& f, const std::vector<double>& values, bool& failed) {
    double v;
    try {
        v = f(values);
    } catch (...) {
        // Any failure of a run (a floating-point fault, the integrator giving up, bad values)
        // is the same to the optimiser: this point is worse than every point that ran.
        v = std::numeric_limits<double>::quiet_NaN();
    }
    failed = !std::isfinite(v);
    return failed ? std::numeric_limits<double>::infinity() : v;
}

}  // namespace tesmo
