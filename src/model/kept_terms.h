// Terms of the equations that depend on the day's weather, the calendar and the parameters alone
// (the vapour pressure deficit, the day length, the temperature responses, ...). The integrator
// evaluates the equations about fifty times a simulated day on the same drivers, so a run keeps
// each such term with the arguments it was computed from and hands it back while they are the
// same, compared bit for bit: the value is the one the computation gives, to the last bit.
//
// A term whose computation left a fault flag raised is not kept: an evaluation that faults must
// fault again when it is repeated, and a kept value would skip the arithmetic that raises. Each
// term is still computed in the part of the equations it belongs to, so a fault in it is
// attributed to the same part as before.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "model/numerics.h"

namespace tesmo {

template <std::size_t N, typename Value>
class Kept {
  public:
    // The value for `args`: the kept one where they are the same bits as last time, else
    // compute(), kept unless a fault flag is raised after it.
    template <typename Compute>
    const Value& Get(const std::array<double, N>& args, Compute&& compute) {
        std::array<std::uint64_t, N> bits;
        for (std::size_t i = 0; i < N; ++i)
            bits[i] = std::bit_cast<std::uint64_t>(args[i]);
        if (valid_ && bits == bits_) return value_;
        valid_ = false;
        value_ = compute();
        if (RaisedFaults() == 0) {
            bits_ = bits;
            valid_ = true;
        }
        return value_;
    }

  private:
    std::array<std::uint64_t, N> bits_{};
    Value value_{};
    bool valid_ = false;
};

// The air's terms for Penman-Monteith, from the day's maximum and minimum air temperature.
struct AirTerms {
    double psyC, rhoA, slopeS, VPD, Lv;
    double stomatalClosure;  // exp(-150 VPD), the canopy conductance's response to the deficit
};

// The sun's declination and the day length, from the day of the year and the latitude.
struct SunTerms {
    double latR, declR, Hd;
};

// A senescence minimum raised to its shape parameter, and the shape's reciprocal.
struct SenescenceMinimum {
    double raised, inverseShape;
};

struct KeptTerms {
    Kept<2, AirTerms> air;
    Kept<2, SunTerms> sun;
    Kept<1, double> photosynthesisWarmth;  // exp(0.004 Tamax)
    Kept<4, double> respirationInAir, respirationInSoil, uptakeInSoil;
    Kept<2, SenescenceMinimum> foliageMinimum, woodMinimum, rootMinimum;
    Kept<2, double> soilQ10;
};

}  // namespace tesmo
