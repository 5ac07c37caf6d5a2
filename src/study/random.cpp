#include "study/random.h"

#include <cmath>

namespace tesmo {

std::uint64_t SplitMix64(std::uint64_t& state) {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

Random Random::Stream(std::uint64_t seed, std::uint64_t stream) {
    // Two SplitMix steps over (seed, stream): neighbouring seeds and streams give unrelated
    // engine seeds, which mt19937_64's own seeding would not guarantee.
    std::uint64_t state = seed;
    const std::uint64_t a = SplitMix64(state);
    state = a ^ (stream * 0xD1B54A32D192ED03ULL);
    return Random(SplitMix64(state));
}

std::uint64_t Random::Below(std::uint64_t n) {
    // Reject the lowest 2^64 mod n values so that every remainder is equally likely.
    const std::uint64_t threshold = (0 - n) % n;
    for (;;) {
        const std::uint64_t r = engine_();
        if (r >= threshold) return r % n;
    }
}

double Random::Normal() {
    if (hasSpare_) {
        hasSpare_ = false;
        return spare_;
    }
    double u, v, s;
    do {
        u = 2.0 * Uniform() - 1.0;
        v = 2.0 * Uniform() - 1.0;
        s = u * u + v * v;
    } while (s >= 1.0 || s == 0.0);
    const double m = std::sqrt(-2.0 * std::log(s) / s);
    spare_ = v * m;
    hasSpare_ = true;
    return u * m;
}

}  // namespace tesmo
