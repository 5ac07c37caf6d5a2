// The quantities a spin-up watches: states or named processes, found by symbol, each with the
// drift below which it counts as settled.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "model/types.h"

namespace tesmo {

// What a spin-up stops on when the caller names nothing: carbon and nitrogen of plant and soil
// together, so that neither is left behind.
inline constexpr std::string_view kDefaultSpinupPools[] = {"CTP", "CTS", "NTS", "NTP"};

// Drift tolerances in g m-2 yr-1: Biome-BGC's 0.5 g C m-2 yr-1 for carbon pools, and a tenth of
// it for nitrogen pools, which is the carbon tolerance at the C:N ratio of 10 of a humus-rich
// soil (at the wider ratios of plant tissue it is the stricter of the two).
inline constexpr double kCarbonTolerance = 0.5;
inline constexpr double kNitrogenTolerance = 0.05;

enum class PoolElement { Carbon, Nitrogen, Other };

struct SpinupPool {
    std::string symbol;
    bool isState = false;  // else a named process
    int index = 0;         // in the state or the process table
    std::string_view name;
    std::string_view units;
    PoolElement element = PoolElement::Other;
    double tolerance = 0.0;  // largest drift that counts as settled, in units per year

    // The pool's value in a run's tables.
    double ValueIn(const statearray& states, const ProcessTable& processes) const {
        return isState ? states[index].value : processes[index].value;
    }
};

// The state or named process of `symbol`, with the tolerance of its element (carbon: units
// that begin "g C", nitrogen: "g N"), or 0 for other quantities. Raises EStudyError naming the
// symbol when it is neither a state nor a named process.
SpinupPool FindSpinupPool(std::string_view symbol);

// The default pools with their default tolerances.
std::vector<SpinupPool> DefaultSpinupPools();

// "g C m-2 ground yr-1": the units of a pool's drift.
std::string DriftUnits(const SpinupPool& pool);

}  // namespace tesmo
