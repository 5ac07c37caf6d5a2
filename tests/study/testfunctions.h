// Functions with known sensitivity indices, over the unit cube, for checking the estimators.
#pragma once

#include <cmath>
#include <numbers>
#include <span>
#include <vector>

#include "study/matrix.h"

namespace tesmo::testing {

// Ishigami and Homma (1990): f = sin x1 + a sin^2 x2 + b x3^4 sin x1, x in [-pi, pi]^3; further
// coordinates are ignored (dummies with indices 0).
struct Ishigami {
    double a = 7.0, b = 0.1;

    double operator()(std::span<const double> u) const {
        const auto x = [&](int i) { return -std::numbers::pi + 2 * std::numbers::pi * u[i]; };
        return std::sin(x(0)) + a * std::pow(std::sin(x(1)), 2) +
               b * std::pow(x(2), 4) * std::sin(x(0));
    }
    // The analytic variances (e.g. Saltelli et al. 2008, Global Sensitivity Analysis, 4.8).
    double V() const {
        const double pi4 = std::pow(std::numbers::pi, 4);
        return a * a / 8 + b * pi4 / 5 + b * b * pi4 * pi4 / 18 + 0.5;
    }
    std::vector<double> S1() const {
        const double pi4 = std::pow(std::numbers::pi, 4);
        return {0.5 * std::pow(1 + b * pi4 / 5, 2) / V(), a * a / 8 / V(), 0.0};
    }
    std::vector<double> ST() const {
        const double pi8 = std::pow(std::numbers::pi, 8);
        const double v13 = 8 * b * b * pi8 / 225;
        return {S1()[0] + v13 / V(), S1()[1], v13 / V()};
    }
};

// The Sobol G function: prod (|4 u_i - 2| + a_i) / (1 + a_i), with V_i = 1 / (3 (1 + a_i)^2).
struct SobolG {
    std::vector<double> a;

    double operator()(std::span<const double> u) const {
        double f = 1.0;
        for (std::size_t i = 0; i < a.size(); ++i)
            f *= (std::abs(4 * u[i] - 2) + a[i]) / (1 + a[i]);
        return f;
    }
    double Vi(std::size_t i) const { return 1.0 / (3 * (1 + a[i]) * (1 + a[i])); }
    double V() const {
        double p = 1.0;
        for (std::size_t i = 0; i < a.size(); ++i)
            p *= 1 + Vi(i);
        return p - 1;
    }
    double S1(std::size_t i) const { return Vi(i) / V(); }
    double ST(std::size_t i) const {
        double p = Vi(i);
        for (std::size_t j = 0; j < a.size(); ++j) {
            if (j != i) p *= 1 + Vi(j);
        }
        return p / V();
    }
};

// Applies f to every row of a design: one output column.
template <class F>
Matrix Evaluate(const Matrix& unit, const F& f) {
    Matrix out(unit.Rows(), 1);
    for (std::size_t r = 0; r < unit.Rows(); ++r)
        out(r, 0) = f(unit.Row(r));
    return out;
}

}  // namespace tesmo::testing
