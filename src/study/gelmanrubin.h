// The Gelman-Rubin potential scale reduction factor R-hat of one parameter over several chains,
// in its split form (Gelman et al. 2013, Bayesian Data Analysis, 3rd ed., section 11.4): each
// chain is cut into halves, so that a chain that still drifts shows up as halves that disagree.
// With m sequences of n draws, B = n/(m-1) sum (mean_j - mean)^2 and W = the mean of the
// sequences' variances (n - 1):
//   var+ = (n - 1)/n W + B/n,   R-hat = sqrt(var+ / W).
// Near 1 when the chains agree; above 1.1 (or the stricter 1.01) they have not converged.
#pragma once

#include <vector>

namespace tesmo {

// chains[j] holds chain j's draws in order; all of the same length. `split` false gives the
// classic form (Gelman and Rubin 1992, without the degrees-of-freedom correction). NaN with
// fewer than two sequences or fewer than two draws per sequence; +inf when W is 0 and B not.
double GelmanRubin(const std::vector<std::vector<double>>& chains, bool split = true);

}  // namespace tesmo
