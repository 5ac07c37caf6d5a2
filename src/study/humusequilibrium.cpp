/*
 * Computes the humus pools at the fixed point of one cycle. HumusEquilibrium turns the humus
 * carbon and nitrogen at a cycle's start and end, together with the decomposition K, into
 * equilibria, and ApplyHumusSetting writes them into a state array. SoilRateSink sums rSm over a
 * run's rows, multiplying each row's rate by the time since the row before.
 */
#include "study/humusequilibrium.h"

#include <cmath>

#include "model/catalogue_index.h"

namespace tesmo {

namespace {

// Example: start 100, end 101 and K = 0.01 give (101 - 99.005) / 0.00995, which is about 200.5.
std::optional<double> FixedPoint(double start, double end, double K) {
    // 1 - exp(-K) by expm1 keeps its digits when K is small, as it is for humus over a few
    // years.
    const double x = (end - std::exp(-K) * start) / -std::expm1(-K);
    if (!std::isfinite(x) || x < 0) return std::nullopt;
    return x;
}

}  // namespace

std::optional<HumusSetting> HumusEquilibrium(const statearray& start, const statearray& end,
                                             double decomposition) {
    if (!(decomposition > 0) || !std::isfinite(decomposition)) return std::nullopt;
    // A held pool must not change, so no setting is given.
    if (start[st::Ch].HoldConstant || start[st::Nh].HoldConstant) return std::nullopt;
    const auto carbon = FixedPoint(start[st::Ch].value, end[st::Ch].value, decomposition);
    const auto nitrogen = FixedPoint(start[st::Nh].value, end[st::Nh].value, decomposition);
    if (!carbon || !nitrogen) return std::nullopt;
    HumusSetting s;
    s.decomposition = decomposition;
    // The end values are kept as the "before" figures next to the equilibria.
    s.carbonBefore = end[st::Ch].value;
    s.carbonAfter = *carbon;
    s.nitrogenBefore = end[st::Nh].value;
    s.nitrogenAfter = *nitrogen;
    return s;
}

void ApplyHumusSetting(const HumusSetting& setting, statearray& states) {
    states[st::Ch].value = setting.carbonAfter;
    states[st::Nh].value = setting.nitrogenAfter;
}

void SoilRateSink::Begin(std::span<const OutputColumn>) {
    first_ = true;
    integral_ = 0;
}

void SoilRateSink::Row(double time, const DriverTable&, const statearray&,
                       const ProcessTable& processes) {
    // The first row only sets the start time; each later row adds the rate at the end of its step
    // times the step's length.
    if (!first_) integral_ += processes[pr::rSm].value * (time - previousTime_);
    first_ = false;
    previousTime_ = time;
}

}  // namespace tesmo
