// The free parameters of a study: symbols with bounds (and, where given, a distribution within
// them), and the map between their values and the unit cube in which every design, optimiser
// and sampler works.
//
// The map is each parameter's quantile function: u in [0, 1] goes to the value below which a
// share u of the parameter's distribution lies. For the default uniform distribution that is
// lower + u (upper - lower). A design that is uniform in the cube is thus a sample of the
// parameters' distributions, and a sampler that targets the likelihood alone in the cube
// samples the posterior under that distribution as prior (the Jacobian of the map is the
// inverse prior density, which cancels it).
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "study/matrix.h"

namespace tesmo {

enum class Distribution {
    Uniform,  // uniform between the bounds
    Normal,   // normal with `mean` and `sd`, truncated to the bounds
};

struct FreeParameter {
    std::string symbol{};
    double lower = 0.0;
    double upper = 1.0;
    Distribution distribution = Distribution::Uniform;
    double mean = 0.0;  // of the normal before truncation
    double sd = 0.0;

    // The quantile function: u in [0, 1] to a value in [lower, upper] (u outside is clamped).
    double FromUnit(double u) const;
    // The distribution function: a value to its share in [0, 1].
    double ToUnit(double value) const;
    double Median() const { return FromUnit(0.5); }
    double Mean() const;
};

// Throws EStudyError when the bounds are not finite or not lower < upper, or a normal's mean or
// sd is not finite or sd <= 0. The message names the symbol.
void CheckFreeParameter(const FreeParameter& p);

class ParameterSpace {
  public:
    ParameterSpace() = default;
    // Checks each parameter (CheckFreeParameter) and that no symbol comes twice.
    explicit ParameterSpace(std::vector<FreeParameter> parameters);

    void Add(FreeParameter p);

    std::size_t Size() const { return parameters_.size(); }
    bool Empty() const { return parameters_.empty(); }
    const FreeParameter& operator[](std::size_t i) const { return parameters_[i]; }
    const std::vector<FreeParameter>& Parameters() const { return parameters_; }
    std::vector<std::string> Symbols() const;
    std::optional<std::size_t> Find(std::string_view symbol) const;

    std::vector<double> FromUnit(std::span<const double> unit) const;
    std::vector<double> ToUnit(std::span<const double> values) const;
    // Every row of a design in the unit cube to parameter values.
    Matrix FromUnit(const Matrix& unit) const;

    bool Contains(std::span<const double> values) const;
    // Refuses values outside their bounds (or not finite) before anything is run: EStudyError
    // naming the first such symbol, its value and its bounds.
    void CheckInside(std::span<const double> values) const;

  private:
    std::vector<FreeParameter> parameters_;
};

}  // namespace tesmo
