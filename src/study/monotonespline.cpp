/*
 * Builds a piecewise-cubic interpolant that keeps the data's monotonicity. The constructor checks
 * the points, takes one slope per point from the neighbouring secants, then limits those slopes
 * interval by interval. Both evaluators find their piece through Interval and extrapolate linearly
 * with the end slopes.
 */
#include "study/monotonespline.h"

#include <algorithm>
#include <cmath>

#include "study/studyerror.h"

namespace tesmo {

MonotoneSpline::MonotoneSpline(std::vector<double> x, std::vector<double> y)
    : x_(std::move(x)), y_(std::move(y)) {
    const std::size_t n = x_.size();
    if (n < 2 || y_.size() != n) throw EStudyError("A spline needs at least two points");
    for (std::size_t k = 1; k < n; ++k) {
        if (!(x_[k] > x_[k - 1])) throw EStudyError("Spline points must have increasing x");
    }
    // secant[k] is the slope of interval k; with x = {0, 1, 2} and y = {0, 1, 1} it is {1, 0}, and
    // the starting slopes are {1, 0.5, 0}.
    std::vector<double> secant(n - 1);
    for (std::size_t k = 0; k + 1 < n; ++k) {
        secant[k] = (y_[k + 1] - y_[k]) / (x_[k + 1] - x_[k]);
    }
    m_.resize(n);
    m_[0] = secant[0];
    m_[n - 1] = secant[n - 2];
    for (std::size_t k = 1; k + 1 < n; ++k)
        m_[k] = 0.5 * (secant[k - 1] + secant[k]);
    // Fritsch-Carlson: on each interval, alpha = m_k / S_k and beta = m_k+1 / S_k must lie in
    // the region where the cubic is monotone; outside it both are scaled back onto the circle
    // of radius 3. A flat interval makes both end slopes flat.
    for (std::size_t k = 0; k + 1 < n; ++k) {
        const double s = secant[k];
        // Intervals are handled left to right, so a shared point's slope may be changed by its
        // left interval and again by its right one; in the example the slopes end as {1, 0, 0}.
        if (s == 0.0) {
            m_[k] = m_[k + 1] = 0.0;
            continue;
        }
        const double alpha = m_[k] / s, beta = m_[k + 1] / s;
        const double a2b3 = 2.0 * alpha + beta - 3.0, ab23 = alpha + 2.0 * beta - 3.0;
        if (a2b3 > 0.0 && ab23 > 0.0 && alpha * (a2b3 + ab23) < a2b3 * a2b3) {
            // tau scales (alpha, beta) to length 3 while keeping its direction.
            const double tau = 3.0 * s / std::sqrt(alpha * alpha + beta * beta);
            m_[k] = tau * alpha;
            m_[k + 1] = tau * beta;
        }
    }
}

std::size_t MonotoneSpline::Interval(double x) const {
    const auto it = std::upper_bound(x_.begin(), x_.end(), x);
    // The last point at or before x, clamped to 0..n-2 so that k + 1 is always a point; with x =
    // {0, 1, 2}, x = 1 gives interval 1.
    const auto k = static_cast<std::size_t>(std::max<std::ptrdiff_t>(it - x_.begin() - 1, 0));
    return std::min(k, x_.size() - 2);
}

double MonotoneSpline::operator()(double x) const {
    if (x <= x_.front()) return y_.front() + m_.front() * (x - x_.front());
    if (x >= x_.back()) return y_.back() + m_.back() * (x - x_.back());
    const std::size_t k = Interval(x);
    // t runs from 0 to 1 over the interval, so the slopes are scaled by h for the Hermite basis in
    // t.
    const double h = x_[k + 1] - x_[k], t = (x - x_[k]) / h;
    const double t2 = t * t, t3 = t2 * t;
    return (2 * t3 - 3 * t2 + 1) * y_[k] + (t3 - 2 * t2 + t) * h * m_[k] +
           (-2 * t3 + 3 * t2) * y_[k + 1] + (t3 - t2) * h * m_[k + 1];
}

double MonotoneSpline::Derivative(double x) const {
    if (x <= x_.front()) return m_.front();
    if (x >= x_.back()) return m_.back();
    const std::size_t k = Interval(x);
    const double h = x_[k + 1] - x_[k], t = (x - x_[k]) / h;
    const double t2 = t * t;
    // Dividing by h turns the slope in t back into a slope in x.
    return ((6 * t2 - 6 * t) * y_[k] + (3 * t2 - 4 * t + 1) * h * m_[k] +
            (-6 * t2 + 6 * t) * y_[k + 1] + (3 * t2 - 2 * t) * h * m_[k + 1]) /
           h;
}

}  // namespace tesmo
