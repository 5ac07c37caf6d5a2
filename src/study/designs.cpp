/*
 * Produces n-by-d matrices of points in [0, 1) for choosing starts. The choices are independent
 * uniform draws, Latin hypercube strata, or Sobol points shifted per dimension by seeded random
 * bits. MakeDesign picks one by kind and passes the seed on, and ParseDesignKind and
 * DesignKindName convert kinds to and from text.
 */
#include "study/designs.h"

#include <numeric>
#include <string>
#include <utility>
#include <vector>

#include <boost/random/sobol.hpp>

#include "study/random.h"
#include "study/studyerror.h"

namespace tesmo {

namespace {
// A 64-bit integer coordinate to [0, 1): its top 53 bits, so that no value rounds up to 1.
double ToUnitInterval(std::uint64_t bits) {
    // Example: bits = 2^64 − 1 becomes (2^53 − 1)·2^−53 = 1 − 2^−53, which stays below 1, whereas
    // converting all 64 bits would round up to 1.0.
    return static_cast<double>(bits >> 11) * 0x1.0p-53;
}
}  // namespace

std::optional<DesignKind> ParseDesignKind(std::string_view name) {
    if (name == "uniform") return DesignKind::Uniform;
    // Two spellings are accepted for the Latin hypercube; DesignKindName gives back "lhs".
    if (name == "lhs" || name == "latin") return DesignKind::LatinHypercube;
    if (name == "sobol") return DesignKind::Sobol;
    return std::nullopt;
}

std::string_view DesignKindName(DesignKind kind) {
    switch (kind) {
        case DesignKind::Uniform:
            return "uniform";
        case DesignKind::LatinHypercube:
            return "lhs";
        case DesignKind::Sobol:
            return "sobol";
    }
    return "";
}

Matrix UniformDesign(std::size_t n, std::size_t d, std::uint64_t seed) {
    Random random(seed);
    Matrix m(n, d);
    for (std::size_t r = 0; r < n; ++r) {
        for (std::size_t c = 0; c < d; ++c)
            m(r, c) = random.Uniform();
    }
    return m;
}

Matrix LatinHypercube(std::size_t n, std::size_t d, std::uint64_t seed) {
    Random random(seed);
    Matrix m(n, d);
    std::vector<std::size_t> stratum(n);
    for (std::size_t c = 0; c < d; ++c) {
        // Each column gets its own random permutation of the strata 0 … n−1.
        std::iota(stratum.begin(), stratum.end(), std::size_t{0});
        // Fisher-Yates with our own bounded integers (std::shuffle is not portable).
        for (std::size_t i = n; i > 1; --i) {
            std::swap(stratum[i - 1], stratum[random.Below(i)]);
        }
        for (std::size_t r = 0; r < n; ++r) {
            // Row r falls uniformly inside the slice of stratum[r]. Example: n = 4, stratum 2 and
            // a draw of 0.5 give 0.625.
            m(r, c) = (static_cast<double>(stratum[r]) + random.Uniform()) / static_cast<double>(n);
        }
    }
    return m;
}

Matrix SobolPoints(std::size_t n, std::size_t d, const SobolOptions& options) {
    constexpr std::size_t kMaxDimensions = boost::random::default_sobol_table::max_dimension;
    // Boost's table of direction numbers limits the dimension.
    if (d > kMaxDimensions) {
        throw EStudyError("Sobol points have at most " + std::to_string(kMaxDimensions) +
                          " dimensions, not " + std::to_string(d));
    }
    Matrix m(n, d);
    if (n == 0 || d == 0) return m;
    std::vector<std::uint64_t> shift(d, 0);
    // Without scrambling every shift stays 0 and the plain Sobol points result.
    if (options.scramble) {
        Random random(options.seed);
        for (auto& s : shift)
            s = random.Bits();
    }
    // Row 0 is the Sobol origin, 0, XOR the shift, i.e. the shift itself; the engine supplies rows
    // 1 onward.
    for (std::size_t c = 0; c < d; ++c)
        m(0, c) = ToUnitInterval(shift[c]);
    boost::random::sobol engine(d);
    for (std::size_t r = 1; r < n; ++r) {
        for (std::size_t c = 0; c < d; ++c) {
            // Each engine() call yields the next coordinate, so d calls fill one row in dimension
            // order.
            m(r, c) = ToUnitInterval(static_cast<std::uint64_t>(engine()) ^ shift[c]);
        }
    }
    return m;
}

Matrix MakeDesign(DesignKind kind, std::size_t n, std::size_t d, std::uint64_t seed) {
    switch (kind) {
        case DesignKind::Uniform:
            return UniformDesign(n, d, seed);
        case DesignKind::LatinHypercube:
            return LatinHypercube(n, d, seed);
        case DesignKind::Sobol:
            // Designs made here are always scrambled, seeded with `seed`.
            return SobolPoints(n, d, {.scramble = true, .seed = seed});
    }
    return {};
}

}  // namespace tesmo
