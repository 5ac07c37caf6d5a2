/*
 * Implements the map from a parameter's unit share to its value and back, the mean of a truncated
 * normal, the checks on a parameter, and the ParameterSpace that keeps parameters in order with
 * unique symbols. For a normal, the truncation points in standard units decide whether to work
 * with the distribution function or the survival function. FromUnit, ToUnit, Mean and
 * CheckFreeParameter all make that choice the same way, on a > 0, so the probability between the
 * bounds agrees among them.
 */
#include "study/freeparams.h"

#include <algorithm>
#include <cmath>

#include "fileio/numtext.h"
#include "study/normal.h"
#include "study/studyerror.h"

namespace tesmo {

namespace {

std::string Num(double v) {
    return FormatGeneral(v, 15);
}

// The truncation points of a normal parameter in standard units.
struct Truncation {
    double a, b;
};
// a and b are where the bounds fall in standard units: mean 10, sd 2 and bounds 12 to 16 give a =
// 1 and b = 3.
Truncation Standardised(const FreeParameter& p) {
    return {(p.lower - p.mean) / p.sd, (p.upper - p.mean) / p.sd};
}

}  // namespace

double FreeParameter::FromUnit(double u) const {
    // The ends exactly, whatever the rounding of the quantile function.
    if (!(u > 0.0)) return lower;
    if (u >= 1.0) return upper;
    double x;
    if (distribution == Distribution::Uniform) {
        // Bounds 10 to 50 and u 0.25 give 10 + 0.25 * 40 = 20.
        x = lower + u * (upper - lower);
    } else {
        const auto [a, b] = Standardised(*this);
        // Where the interval lies above the mean, the upper tail is where the precision is:
        // work with survival probabilities there, so that a range far out in the tail keeps
        // its resolution instead of collapsing onto 1.
        double z;
        if (a > 0.0) {
            const double qa = NormalSurvival(a), qb = NormalSurvival(b);
            // The survival function falls from qa at a to qb at b, so u = 0 gives a and u = 1
            // gives b.
            z = NormalSurvivalQuantile(qa - u * (qa - qb));
        } else {
            const double pa = NormalCdf(a), pb = NormalCdf(b);
            z = NormalQuantile(pa + u * (pb - pa));
        }
        x = mean + sd * z;
    }
    // Keeps the result inside the bounds whatever the rounding of the quantile functions.
    return std::clamp(x, lower, upper);
}

double FreeParameter::ToUnit(double value) const {
    // Values at or beyond a bound map straight to 0 or 1, matching the ends FromUnit returns.
    if (value <= lower) return 0.0;
    if (value >= upper) return 1.0;
    double u;
    if (distribution == Distribution::Uniform) {
        u = (value - lower) / (upper - lower);
    } else {
        const auto [a, b] = Standardised(*this);
        const double z = (value - mean) / sd;
        if (a > 0.0) {
            const double qa = NormalSurvival(a), qb = NormalSurvival(b);
            // The inverse of FromUnit's survival branch: u = (qa - Q(z)) / (qa - qb), with Q the
            // survival function.
            u = (qa - NormalSurvival(z)) / (qa - qb);
        } else {
            const double pa = NormalCdf(a), pb = NormalCdf(b);
            u = (NormalCdf(z) - pa) / (pb - pa);
        }
    }
    return std::clamp(u, 0.0, 1.0);
}

// Mean of the truncated normal: mean + sd (phi(a) - phi(b)) / mass, with mass found in the same
// way as in FromUnit. With a = -b the densities cancel and the result is the untruncated mean.
double FreeParameter::Mean() const {
    if (distribution == Distribution::Uniform) return 0.5 * (lower + upper);
    const auto [a, b] = Standardised(*this);
    const double mass =
        a > 0.0 ? NormalSurvival(a) - NormalSurvival(b) : NormalCdf(b) - NormalCdf(a);
    return std::clamp(mean + sd * (NormalDensity(a) - NormalDensity(b)) / mass, lower, upper);
}

// The rules are tested in order and the first one broken gives the message; bounds are tested for
// finiteness before their order.
void CheckFreeParameter(const FreeParameter& p) {
    const std::string who = "Free parameter " + p.symbol + ": ";
    if (p.symbol.empty()) throw EStudyError("Free parameter without a symbol");
    if (!std::isfinite(p.lower) || !std::isfinite(p.upper)) {
        throw EStudyError(who + "bounds must be finite numbers");
    }
    if (!(p.lower < p.upper)) {
        throw EStudyError(who + "the lower bound (" + Num(p.lower) +
                          ") must be less than the upper bound (" + Num(p.upper) + ")");
    }
    if (p.distribution == Distribution::Normal) {
        if (!std::isfinite(p.mean) || !std::isfinite(p.sd) || !(p.sd > 0.0)) {
            throw EStudyError(who +
                              "a normal distribution needs a finite mean and a positive "
                              "standard deviation");
        }
        const auto [a, b] = Standardised(p);
        // ToUnit and Mean divide by this mass, so bounds far in a tail, where it rounds to zero,
        // are refused here.
        const double mass =
            a > 0.0 ? NormalSurvival(a) - NormalSurvival(b) : NormalCdf(b) - NormalCdf(a);
        if (!(mass > 0.0)) {
            throw EStudyError(who +
                              "the normal distribution has no probability between the "
                              "bounds");
        }
    }
}

// Goes through Add, so construction throws on the first invalid or repeated parameter.
ParameterSpace::ParameterSpace(std::vector<FreeParameter> parameters) {
    for (auto& p : parameters)
        Add(std::move(p));
}

// Validity is checked before repetition, so an invalid parameter is reported as invalid even when
// its symbol repeats.
void ParameterSpace::Add(FreeParameter p) {
    CheckFreeParameter(p);
    if (Find(p.symbol)) throw EStudyError("Free parameter " + p.symbol + " is given twice");
    parameters_.push_back(std::move(p));
}

std::vector<std::string> ParameterSpace::Symbols() const {
    std::vector<std::string> s;
    s.reserve(parameters_.size());
    for (const auto& p : parameters_)
        s.push_back(p.symbol);
    return s;
}

// Exact match by linear search; the index is the position in the order of adding.
std::optional<std::size_t> ParameterSpace::Find(std::string_view symbol) const {
    for (std::size_t i = 0; i < parameters_.size(); ++i) {
        if (parameters_[i].symbol == symbol) return i;
    }
    return std::nullopt;
}

// unit needs one entry per parameter, in the order of Parameters().
std::vector<double> ParameterSpace::FromUnit(std::span<const double> unit) const {
    std::vector<double> v(parameters_.size());
    for (std::size_t i = 0; i < v.size(); ++i)
        v[i] = parameters_[i].FromUnit(unit[i]);
    return v;
}

std::vector<double> ParameterSpace::ToUnit(std::span<const double> values) const {
    std::vector<double> u(parameters_.size());
    for (std::size_t i = 0; i < u.size(); ++i)
        u[i] = parameters_[i].ToUnit(values[i]);
    return u;
}

// Column c of the design belongs to parameter c; the column count is checked first.
Matrix ParameterSpace::FromUnit(const Matrix& unit) const {
    if (unit.Cols() != parameters_.size()) {
        throw EStudyError("A design of " + std::to_string(unit.Cols()) + " columns does not fit " +
                          std::to_string(parameters_.size()) + " free parameters");
    }
    Matrix values(unit.Rows(), unit.Cols());
    for (std::size_t r = 0; r < unit.Rows(); ++r) {
        for (std::size_t c = 0; c < unit.Cols(); ++c) {
            values(r, c) = parameters_[c].FromUnit(unit(r, c));
        }
    }
    return values;
}

bool ParameterSpace::Contains(std::span<const double> values) const {
    if (values.size() != parameters_.size()) return false;
    for (std::size_t i = 0; i < values.size(); ++i) {
        const auto& p = parameters_[i];
        // A NaN value fails both comparisons and so is not contained.
        if (!(values[i] >= p.lower && values[i] <= p.upper)) return false;
    }
    return true;
}

// The same test as Contains, but it throws and names the first value out of bounds.
void ParameterSpace::CheckInside(std::span<const double> values) const {
    if (values.size() != parameters_.size()) {
        throw EStudyError(std::to_string(values.size()) + " values given for " +
                          std::to_string(parameters_.size()) + " free parameters");
    }
    for (std::size_t i = 0; i < values.size(); ++i) {
        const auto& p = parameters_[i];
        if (!(values[i] >= p.lower && values[i] <= p.upper)) {
            throw EStudyError("Free parameter " + p.symbol + ": the value " + Num(values[i]) +
                              " is outside its bounds " + Num(p.lower) + " to " + Num(p.upper));
        }
    }
}

}  // namespace tesmo
