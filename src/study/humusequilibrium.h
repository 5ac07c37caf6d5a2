// The humus pools at the equilibrium of one cycle's inputs and decomposition: the accelerated
// spin-up's shortcut past the slowest pools.
//
// Humus carbon and humus nitrogen each follow dX/dt = I(t) - k(t) X, with the one turnover
// k = aH rSm (humus respiration RH = rSm aH Ch, mineralization MNH = rSm aH Nh) and the inputs
// I = FCIH for the carbon and I = FNAH = FCIH / qShopt for the nitrogen. Over a cycle of length
// T, with K = integral of k over the cycle and K(s) that integral up to time s,
//
//     X(T) = X(0) exp(-K) + J,   J = integral of I(s) exp(-(K - K(s))) ds,
//
// so if every cycle brought the same inputs and decomposition, the pool would settle where
// X(T) = X(0):
//
//     X* = J / (1 - exp(-K)) = (X(T) - exp(-K) X(0)) / (1 - exp(-K)).
//
// J comes from the pool's values at the start and end of the cycle, without I(t); only K has to
// be measured, as aH times the integral of rSm over the cycle's steps. With the example's rates
// (aH = 1.7e-5 day-1 against 1e-4 to 3e-3 for the other soil pools) humus turns over in about
// 160 years and everything else in 20 or less, so once the other pools have followed the site
// for a few cycles, the humus is what keeps a spin-up going for centuries. (The fixed point is
// that of the last cycle's inputs: the inputs move when the plant answers the new humus
// nitrogen, which the ordinary cycles that follow take care of.)
#pragma once

#include <optional>
#include <span>

#include "fileio/outputsink.h"
#include "model/types.h"

namespace tesmo {

struct HumusSetting {
    double decomposition = 0;  // K over the cycle
    double carbonBefore = 0, carbonAfter = 0;
    double nitrogenBefore = 0, nitrogenAfter = 0;
};

// The setting implied by the humus pools of `start` and `end` (the states at the beginning and
// the end of one cycle) and the cycle's decomposition K. None when K is not above 0 or not
// finite (nothing decomposes, so no equilibrium), when a humus pool is held, or when an
// equilibrium would be negative or not finite.
std::optional<HumusSetting> HumusEquilibrium(const statearray& start, const statearray& end,
                                             double decomposition);

// Puts the setting's values into the humus pools of `states`.
void ApplyHumusSetting(const HumusSetting& setting, statearray& states);

// Integrates the soil rate factor rSm over a run's steps, from rows written after every step
// (each holds the processes at the step's end, with the drivers of the step): the sum of rSm
// times the time since the row before. The run's first row, at its start, begins the sum.
class SoilRateSink : public OutputSink {
  public:
    void Begin(std::span<const OutputColumn> columns) override;
    void Row(double time, const DriverTable& drivers, const statearray& states,
             const ProcessTable& processes) override;
    void End() override {}

    double Integral() const { return integral_; }

  private:
    bool first_ = true;
    double previousTime_ = 0;
    double integral_ = 0;
};

}  // namespace tesmo
