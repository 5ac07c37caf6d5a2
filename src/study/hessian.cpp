/*
 * Estimates parameter uncertainty at an optimum from the curvature of the objective.
 * EstimateUncertainty picks a step for each parameter and lists every evaluation point in a fixed
 * order: the centre, then a plus and minus point for each inner parameter, then four corners for
 * each pair. It evaluates all of them in parallel and reads the Hessian back by the points'
 * positions in that list. InverseSpd inverts it by Cholesky factorisation, and the covariance,
 * correlation and standard errors are scattered back into d-by-d results. The rows and columns of
 * parameters at a bound stay NaN.
 */
#include "study/hessian.h"

#include <cmath>
#include <limits>

#include "study/studyerror.h"
#include "study/threadpool.h"

namespace tesmo {

namespace {
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
// Example: a range of 10 and relativeStep 1e-3 give a nominal step of 0.01, so an optimum within
// 1e-4 of a bound counts as at the bound.
constexpr double kAtBound = 0.01;  // of the nominal step
}  // namespace

Matrix InverseSpd(const Matrix& a) {
    const std::size_t n = a.Rows();
    // A = L L^T.
    Matrix l(n, n);
    for (std::size_t j = 0; j < n; ++j) {
        double s = a(j, j);
        for (std::size_t k = 0; k < j; ++k)
            s -= l(j, k) * l(j, k);
        // The negated test also rejects a NaN pivot; a zero, negative or non-finite pivot means
        // the matrix is not positive definite, and the empty result tells the caller so.
        if (!(s > 0.0) || !std::isfinite(s)) return {};
        l(j, j) = std::sqrt(s);
        for (std::size_t i = j + 1; i < n; ++i) {
            double t = a(i, j);
            for (std::size_t k = 0; k < j; ++k)
                t -= l(i, k) * l(j, k);
            l(i, j) = t / l(j, j);
        }
    }
    // A^-1 = L^-T L^-1, column by column: solve L y = e_c, then L^T x = y.
    Matrix inv(n, n);
    std::vector<double> y(n);
    for (std::size_t c = 0; c < n; ++c) {
        for (std::size_t i = 0; i < n; ++i) {
            double t = i == c ? 1.0 : 0.0;
            for (std::size_t k = 0; k < i; ++k)
                t -= l(i, k) * y[k];
            y[i] = t / l(i, i);
        }
        // Counts i down from n-1 to 0 without the unsigned index wrapping past zero.
        for (std::size_t i = n; i-- > 0;) {
            double t = y[i];
            for (std::size_t k = i + 1; k < n; ++k)
                t -= l(k, i) * inv(k, c);
            inv(i, c) = t / l(i, i);
        }
    }
    // Symmetric by construction up to rounding; make it exactly so.
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = 0; j < i; ++j)
            inv(i, j) = inv(j, i) = 0.5 * (inv(i, j) + inv(j, i));
    }
    return inv;
}

Uncertainty EstimateUncertainty(const ParameterSpace& space, const Objective& nll,
                                std::span<const double> optimum, const HessianOptions& options) {
    const std::size_t d = space.Size();
    space.CheckInside(optimum);
    // Written in negated form so that a NaN step is rejected too.
    if (!(options.relativeStep > 0.0 && options.relativeStep < 0.5)) {
        throw EStudyError("The Hessian step must be between 0 and half the range");
    }
    Uncertainty u;
    u.atBound.assign(d, false);
    std::vector<double> h(d);
    std::vector<std::size_t> inner;  // the parameters with a central difference
    for (std::size_t i = 0; i < d; ++i) {
        const auto& p = space[i];
        const double nominal = options.relativeStep * (p.upper - p.lower);
        // Shortens the step to the distance from the nearer bound, so both x + h and x - h stay
        // inside. Example: a range of [0, 10] and nominal 0.01 with an optimum of 0.005 give h =
        // 0.005, which is central; an optimum of 0.00005 gives h below 1e-4, so the parameter is
        // at a bound.
        h[i] = std::min({nominal, optimum[i] - p.lower, p.upper - optimum[i]});
        if (h[i] < kAtBound * nominal) {
            u.atBound[i] = true;
        } else {
            inner.push_back(i);
        }
    }

    // The points: the centre, then +/- h_i for each i, then the four corners of each pair.
    const std::vector<double> x0(optimum.begin(), optimum.end());
    std::vector<std::vector<double>> points{x0};
    // A zero sj leaves x[j] alone, so shifted(i, s, i, 0) moves along axis i only.
    const auto shifted = [&](std::size_t i, double si, std::size_t j, double sj) {
        std::vector<double> x = x0;
        x[i] += si * h[i];
        if (sj != 0.0) x[j] += sj * h[j];
        return x;
    };
    // Point 0 is the centre, and points 1 + 2a and 2 + 2a are the plus and minus points of
    // inner[a]; the pair corners follow from 1 + 2n onward. The Hessian loops below index f by
    // exactly this order.
    for (std::size_t i : inner) {
        points.push_back(shifted(i, +1, i, 0));
        points.push_back(shifted(i, -1, i, 0));
    }
    for (std::size_t a = 0; a < inner.size(); ++a) {
        for (std::size_t b = a + 1; b < inner.size(); ++b) {
            const std::size_t i = inner[a], j = inner[b];
            points.push_back(shifted(i, +1, j, +1));
            points.push_back(shifted(i, +1, j, -1));
            points.push_back(shifted(i, -1, j, +1));
            points.push_back(shifted(i, -1, j, -1));
        }
    }
    std::vector<double> f(points.size(), kNan);
    // Uses char rather than vector<bool>, so each thread writes its own byte and never a bit
    // shared with another element.
    std::vector<char> failed(points.size(), 0), done(points.size(), 0);
    ParallelFor(
        options.jobs, points.size(),
        [&](std::size_t k, int) {
            bool bad = false;
            f[k] = EvaluateGuarded(nll, points[k], bad);
            failed[k] = bad;
            done[k] = 1;
        },
        options.cancel);
    // A point left undone means ParallelFor stopped early through options.cancel.
    for (std::size_t k = 0; k < points.size(); ++k) {
        u.evaluations += done[k];
        u.failures += failed[k];
        if (!done[k]) u.cancelled = true;
    }

    u.hessian = Matrix(d, d, kNan);
    u.covariance = Matrix(d, d, kNan);
    u.correlation = Matrix(d, d, kNan);
    u.standardErrors.assign(d, kNan);
    if (u.cancelled) {
        u.message = "Cancelled before the Hessian was complete";
        return u;
    }
    if (u.failures > 0) {
        u.message = "The objective failed at " + std::to_string(u.failures) + " of the " +
                    std::to_string(points.size()) + " points around the optimum";
        return u;
    }
    const std::size_t n = inner.size();
    Matrix hi(n, n);
    // The first pair corner comes after the centre and the 2n axis points.
    std::size_t k = 1 + 2 * n;
    for (std::size_t a = 0; a < n; ++a) {
        const std::size_t i = inner[a];
        hi(a, a) = (f[1 + 2 * a] - 2.0 * f[0] + f[2 + 2 * a]) / (h[i] * h[i]);
    }
    for (std::size_t a = 0; a < n; ++a) {
        // k advances by 4 per pair, in the same (a, b) order in which the corners were pushed.
        for (std::size_t b = a + 1; b < n; ++b, k += 4) {
            const std::size_t i = inner[a], j = inner[b];
            // Reads the corners as pushed: (+, +), (+, -), (-, +), (-, -).
            hi(a, b) = hi(b, a) = (f[k] - f[k + 1] - f[k + 2] + f[k + 3]) / (4.0 * h[i] * h[j]);
        }
    }
    // Only inner rows and columns are filled, so parameters at a bound keep NaN.
    for (std::size_t a = 0; a < n; ++a) {
        for (std::size_t b = 0; b < n; ++b)
            u.hessian(inner[a], inner[b]) = hi(a, b);
    }
    if (n == 0) {
        u.message = "Every free parameter is at a bound";
        return u;
    }
    // Inverts only the inner block; a failed factorisation returns an empty matrix.
    const Matrix cov = InverseSpd(hi);
    if (cov.Empty()) {
        u.message =
            "The Hessian of the objective is not positive definite at this point: it is "
            "not a minimum, or the data cannot tell some parameters apart";
        return u;
    }
    u.positiveDefinite = true;
    for (std::size_t a = 0; a < n; ++a) {
        u.standardErrors[inner[a]] = std::sqrt(cov(a, a));
        for (std::size_t b = 0; b < n; ++b) {
            u.covariance(inner[a], inner[b]) = cov(a, b);
            // The diagonal of the correlation comes out as 1.
            u.correlation(inner[a], inner[b]) = cov(a, b) / std::sqrt(cov(a, a) * cov(b, b));
        }
    }
    // The covariance of the inner parameters is known here, yet the message is not empty.
    if (n < d) u.message = "Parameters at a bound have no standard error";
    return u;
}

}  // namespace tesmo
