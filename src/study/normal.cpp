/*
 * Evaluates the standard normal distribution through Boost's erfc and erfc_inv, under a policy
 * that returns infinities instead of throwing. The quantiles first send their argument to an
 * infinity when it is outside the open interval (0, 1).
 */
#include "study/normal.h"

#include <cmath>
#include <limits>
#include <numbers>

#include <boost/math/special_functions/erf.hpp>

namespace tesmo {

namespace {
// Out-of-range results come back as values (infinities), never as exceptions.
using Policy = boost::math::policies::policy<
    boost::math::policies::domain_error<boost::math::policies::ignore_error>,
    boost::math::policies::pole_error<boost::math::policies::ignore_error>,
    boost::math::policies::overflow_error<boost::math::policies::ignore_error>,
    boost::math::policies::evaluation_error<boost::math::policies::ignore_error>>;

constexpr double kInf = std::numeric_limits<double>::infinity();
}  // namespace

double NormalCdf(double z) {
    // Using erfc(-z/√2) rather than 1 + erf(z/√2) keeps relative accuracy far into the lower tail,
    // where the sum would cancel to zero.
    return 0.5 * boost::math::erfc(-z / std::numbers::sqrt2, Policy());
}

double NormalSurvival(double z) {
    return 0.5 * boost::math::erfc(z / std::numbers::sqrt2, Policy());
}

double NormalDensity(double z) {
    return std::exp(-0.5 * z * z) / std::sqrt(2.0 * std::numbers::pi);
}

double NormalQuantile(double p) {
    // The negated comparisons also send NaN to -inf, not only p <= 0.
    if (!(p > 0.0)) return -kInf;
    if (!(p < 1.0)) return kInf;
    // erfc_inv(2p) is the x with erfc(x) = 2p, so z = -√2 x; for example, p = 0.5 gives
    // erfc_inv(1) = 0 and z = 0.
    return -std::numbers::sqrt2 * boost::math::erfc_inv(2.0 * p, Policy());
}

double NormalSurvivalQuantile(double q) {
    if (!(q > 0.0)) return kInf;
    if (!(q < 1.0)) return -kInf;
    return std::numbers::sqrt2 * boost::math::erfc_inv(2.0 * q, Policy());
}

}  // namespace tesmo
