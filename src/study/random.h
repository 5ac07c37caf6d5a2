// The random numbers of the studies. std::mt19937_64 is specified bit for bit by the standard,
// but the standard distributions are not (libstdc++ and libc++ give different numbers from the
// same engine), so the mapping from the engine's bits to uniform, bounded-integer and normal
// numbers is ours: the same seed gives the same design, chain and bootstrap everywhere.
#pragma once

#include <cstdint>
#include <random>

namespace tesmo {

// One step of SplitMix64 (Steele, Lea and Flood 2014): advances `state` and returns a
// well-mixed 64-bit value. Used to derive independent seeds from one seed.
std::uint64_t SplitMix64(std::uint64_t& state);

class Random {
  public:
    explicit Random(std::uint64_t seed) : engine_(seed) {}

    // The generator of stream `stream` (a chain, a start, a bootstrap) of the study seeded with
    // `seed`; different streams of one seed are statistically independent.
    static Random Stream(std::uint64_t seed, std::uint64_t stream);

    std::uint64_t Bits() { return engine_(); }
    // Uniform on [0, 1): the top 53 bits, so every value is a multiple of 2^-53.
    double Uniform() { return static_cast<double>(engine_() >> 11) * 0x1.0p-53; }
    // Uniform on (0, 1): the midpoints of the same grid, never 0 or 1.
    double UniformOpen() { return (static_cast<double>(engine_() >> 11) + 0.5) * 0x1.0p-53; }
    // Uniform on the integers 0 .. n-1 (n > 0), without the modulo bias.
    std::uint64_t Below(std::uint64_t n);
    // Standard normal, by Marsaglia's polar method.
    double Normal();

  private:
    std::mt19937_64 engine_;
    bool hasSpare_ = false;
    double spare_ = 0.0;
};

}  // namespace tesmo
