// Designs: sets of points in the unit cube [0, 1)^d, one row per point, that a parameter space
// maps to parameter values. All are reproducible from their seed on any platform.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "study/matrix.h"

namespace tesmo {

enum class DesignKind { Uniform, LatinHypercube, Sobol };

// "uniform", "lhs" (or "latin"), "sobol".
std::optional<DesignKind> ParseDesignKind(std::string_view name);
std::string_view DesignKindName(DesignKind kind);

// Independent uniform points.
Matrix UniformDesign(std::size_t n, std::size_t d, std::uint64_t seed);

// A Latin hypercube (McKay, Beckman and Conover 1979): each column has exactly one point in each
// of the n equal strata, uniform within it; the strata are paired by independent random
// permutations.
Matrix LatinHypercube(std::size_t n, std::size_t d, std::uint64_t seed);

struct SobolOptions {
    // A random digital shift (every coordinate's bits XORed with one random 64-bit word per
    // dimension, from `seed`): keeps the net structure, moves the first point off the corner
    // and gives independent replicates for different seeds.
    bool scramble = true;
    std::uint64_t seed = 0;
};

// The first n points of the Sobol sequence (Boost.Random's `sobol`, Joe and Kuo direction
// numbers, at most 3667 dimensions), from point 0 on. Boost's engine starts at point 1 and
// never gives the origin; we put the origin back in front, because the first 2^m points of the
// sequence form a balanced net and dropping or shifting the first one loses that balance
// (Owen 2022, "On dropping the first Sobol' point"). So take n a power of two where possible.
// Without scrambling the first point is the lower corner of the cube.
Matrix SobolPoints(std::size_t n, std::size_t d, const SobolOptions& options = {});

// The design of `kind` with n points in d dimensions; Sobol points are scrambled from `seed`.
Matrix MakeDesign(DesignKind kind, std::size_t n, std::size_t d, std::uint64_t seed);

}  // namespace tesmo
