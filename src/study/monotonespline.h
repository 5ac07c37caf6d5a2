// A monotone piecewise-cubic Hermite interpolant (Fritsch and Carlson 1980): through points
// (x_k, y_k) with increasing x, it keeps the data's monotonicity between them, so that a
// sensitivity curve through a few model runs does not overshoot. The slopes start as the mean of
// the neighbouring secants (one-sided at the ends) and are then shrunk where they would leave
// the monotone region, as R's splinefun(method = "monoH.FC") does, which PEcAn's one-at-a-time
// analysis uses. Outside the points it continues linearly with the end slopes.
#pragma once

#include <vector>

namespace tesmo {

class MonotoneSpline {
  public:
    // x strictly increasing, at least two points (EStudyError otherwise).
    MonotoneSpline(std::vector<double> x, std::vector<double> y);

    double operator()(double x) const;
    double Derivative(double x) const;
    const std::vector<double>& Slopes() const { return m_; }

  private:
    std::size_t Interval(double x) const;

    std::vector<double> x_, y_, m_;
};

}  // namespace tesmo
