// The uncertainty of fitted parameters from the curvature of the negative log-likelihood at its
// minimum: the observed information (the Hessian H of the NLL) inverted gives the asymptotic
// covariance of the estimates (with sigma estimated by maximum likelihood, H is that of the
// profile likelihood, which gives the same covariance for the other parameters).
//
// H is taken by central differences in parameter units, with a step per parameter of
// `relativeStep` times its range (bounds), shortened where a bound is nearer:
//   H_ii = (f(x + h_i) - 2 f(x) + f(x - h_i)) / h_i^2
//   H_ij = (f(x + h_i + h_j) - f(x + h_i - h_j) - f(x - h_i + h_j) + f(x - h_i - h_j)) / (4 h_i
//   h_j)
// which is 1 + 2 d^2 evaluations, run on `jobs` threads. Exact for a quadratic NLL; for a
// model run the step trades truncation error (too large) against the noise of the run's own
// tolerances (too small).
// A parameter at a bound (nearer than 1 % of its step) has no central difference and, as the
// minimum is not interior there, no standard error from the curvature: it is left out (NaN).
// A Hessian that is not positive definite (a saddle, a flat direction: parameters that the data
// cannot tell apart) gives no covariance and says so.
#pragma once

#include <atomic>
#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "study/freeparams.h"
#include "study/matrix.h"
#include "study/objective.h"

namespace tesmo {

struct HessianOptions {
    double relativeStep = 1e-3;
    int jobs = 1;
    const std::atomic<bool>* cancel = nullptr;
};

struct Uncertainty {
    Matrix hessian;  // in parameter units; NaN rows and columns for parameters left out
    bool positiveDefinite = false;
    Matrix covariance;  // NaN where unknown
    Matrix correlation;
    std::vector<double> standardErrors;
    std::vector<bool> atBound;
    std::size_t evaluations = 0;
    std::size_t failures = 0;
    bool cancelled = false;
    // Empty when the covariance is known; otherwise why it is not.
    std::string message;
};

Uncertainty EstimateUncertainty(const ParameterSpace& space, const Objective& nll,
                                std::span<const double> optimum,
                                const HessianOptions& options = {});

// The inverse of a symmetric positive definite matrix by Cholesky factorisation, or
// an empty matrix when it is not positive definite.
Matrix InverseSpd(const Matrix& a);

}  // namespace tesmo
