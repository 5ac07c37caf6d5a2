// The standard normal distribution function, its complement and their inverses, accurate in the
// tails (Boost.Math's erfc and erfc_inv): the truncated-normal free parameters and the
// one-at-a-time quantiles need them.
#pragma once

namespace tesmo {

double NormalCdf(double z);       // P(Z <= z)
double NormalSurvival(double z);  // P(Z > z), exact where NormalCdf(z) rounds to 1
double NormalDensity(double z);
// The z with NormalCdf(z) = p, for p in (0, 1); -inf at 0 and +inf at 1.
double NormalQuantile(double p);
// The z with NormalSurvival(z) = q, for q in (0, 1).
double NormalSurvivalQuantile(double q);

}  // namespace tesmo
