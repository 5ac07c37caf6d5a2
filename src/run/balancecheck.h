// What a run is asked about its carbon, nitrogen and water balance: whether to keep it, and how
// large a closure may grow, relative to the element's throughput, before it is reported.
#pragma once

#include <array>

namespace tesmo {

enum class Element { Carbon, Nitrogen, Water };
inline constexpr int kNumElements = 3;

struct BalanceTolerances {
    // Largest closure allowed, as a fraction of the element's throughput, by Element. A model
    // that conserves mass closes at rounding, some 1e-12 of the throughput or less; the
    // defaults leave room for long runs and keep water looser, as other models check it.
    std::array<double, kNumElements> relative{1e-8, 1e-8, 1e-6};
};

struct BalanceCheck {
    // On by default: the check costs a fraction of a percent of a run. Off leaves
    // RunResult::balance empty.
    bool enabled = true;
    BalanceTolerances tolerances;
};

}  // namespace tesmo
