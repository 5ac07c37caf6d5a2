// The carbon, nitrogen and water balance of a run: how much each element's pools changed,
// against what came in from outside, what went out, what the clamp of negative pools created
// and what the periodic reset of marked states put back.
//
// The boundary fluxes are taken from the cumulative totals that the integrator carries beside
// the pools (PsT, RPT, RST, UnfixT, QnT, EtT, QgT). A total moves with exactly the Runge-Kutta
// weights of the pools, so the sum of an element's pool increments over a step equals the
// increments of its totals up to rounding, and the closure of a run whose equations conserve
// mass stays at the level of rounding (1e-16 to 1e-12 of the throughput on the example site).
// Deposition has no integrated total; it is a driver, constant through a step, so its integral
// is its rate times the step length, to rounding. Rain, snow and interception enter only through
// the discrete daily update, which is booked from the process values it hands back.
//
// The totals are read step by step rather than from start to end, so the yearly reset, which
// sets them back to 0 after the step in which it happens, loses nothing here.
#pragma once

#include <array>
#include <limits>
#include <span>
#include <string>
#include <string_view>

#include "model/types.h"
#include "run/balancecheck.h"

namespace tesmo {

// One element's budget in the model's tables (1-based indices of states, drivers, processes).
struct ElementBudget {
    Element element;
    std::string_view name;   // "Carbon", "Nitrogen", "Water"
    std::string_view units;  // of its pools: "g C m-2", ...
    std::span<const int> pools;
    // States whose derivatives are the rates of inputs and losses across the boundary.
    std::span<const int> inputTotals;
    std::span<const int> lossTotals;
    // Drivers that are input rates (constant through a step).
    std::span<const int> inputDrivers;
    // Processes that the discrete update sets and books once per update as rate x discrete
    // step; they are 0 in every other evaluation.
    std::span<const int> discreteInputs;
    std::span<const int> discreteLosses;
    // Pools that the discrete update writes from the values it started with; it thereby undoes
    // the clamp of the same evaluation.
    std::span<const int> discretePools;
    // The cumulative totals that the discrete update keeps of its inputs and losses: what a
    // reader of output rows, which hold no rates of the steps between them, books instead.
    std::span<const int> discreteInputTotals;
    std::span<const int> discreteLossTotals;
};

const std::array<ElementBudget, kNumElements>& Budgets();
const ElementBudget& BudgetOf(Element e);

struct ElementBalance {
    // False when a pool or a total of the element is held constant: the element is then open
    // to an unknown exchange and its closure means nothing. heldState names the first such
    // state (0: none).
    bool checked = true;
    int heldState = 0;

    double storageStart = 0.0;  // sum of the pools at the start, before any clamp
    double storage = 0.0;       // sum of the pools now
    double inputs = 0.0;        // integrated inputs from outside
    double losses = 0.0;        // integrated losses to outside
    double clamp = 0.0;         // mass created by setting negative pools to 0
    double reset = 0.0;         // net mass put in by the periodic reset of marked states
    // storage - storageStart - (inputs - losses + clamp + reset)
    double closure = 0.0;
    // Gross exchange: the step-by-step magnitudes of inputs, losses, clamp and reset summed.
    double throughput = 0.0;
    double relative = 0.0;  // |closure| / throughput; 0 when both are 0
    bool withinTolerance = true;
    // Times (run time at the end of the step) when the closure first went beyond the tolerance
    // and when the clamp first acted; NaN: never.
    double firstBreak = std::numeric_limits<double>::quiet_NaN();
    double firstClamp = std::numeric_limits<double>::quiet_NaN();
    // The largest closure added by a single step, and the step's time.
    double worstStep = 0.0;
    double worstStepTime = std::numeric_limits<double>::quiet_NaN();

    double StorageChange() const { return storage - storageStart; }
};

struct BalanceReport {
    double time = 0.0;  // of the last booking
    std::array<ElementBalance, kNumElements> elements{};

    const ElementBalance& operator[](Element e) const {
        return elements[static_cast<std::size_t>(e)];
    }
    // A checked element went beyond its tolerance at some step of the run.
    bool Broken() const;
};

// The accounting of one run. The run calls, in this order:
//   Start(states, t0)                  before its first evaluation of the equations;
//   AfterEvaluation(...)               after that first evaluation (no discrete update);
//   per step:
//     AfterIntegration(...)            once the integrator has carried the states over the step;
//     AfterEvaluation(...)             after the run's evaluation at the end of the step (clamp,
//                                      yearly reset and, when due, the discrete update);
//     AfterStateReset(states, t)       after marked states were put back (only runs that do so);
//   Report()                           at any output row and at the end.
// Each call costs a few dozen additions; nothing allocates.
class MassBalance {
  public:
    explicit MassBalance(const BalanceTolerances& tolerances = {});

    void Start(const statearray& states, double time);
    // The integrator carried the states from drive time `from` to `to` under `drivers`.
    void AfterIntegration(const statearray& states, const DriverTable& drivers, double from,
                          double to);
    // `discreteApplied`: the evaluation applied the discrete update with period `discreteStep`.
    // `time` is the run time the step reached (the time of its output row).
    void AfterEvaluation(const statearray& states, const ProcessTable& processes,
                         bool discreteApplied, double discreteStep, double time);
    void AfterStateReset(const statearray& states, double time);

    BalanceReport Report() const;

  private:
    struct Account {
        double storageStart = 0.0;
        double inputs = 0.0;
        double losses = 0.0;
        double clamp = 0.0;
        double reset = 0.0;
        double throughput = 0.0;
        double storageScale = 0.0;  // largest sum of pool magnitudes seen
        double closureAfterLastCheck = 0.0;
        double worstStep = 0.0;
        double worstStepTime = std::numeric_limits<double>::quiet_NaN();
        double firstBreak = std::numeric_limits<double>::quiet_NaN();
        double firstClamp = std::numeric_limits<double>::quiet_NaN();
        bool checked = true;
        int heldState = 0;
    };

    double Storage(const ElementBudget& b) const;
    double Closure(const ElementBudget& b, const Account& a) const;
    void Check(double time);
    void Remember(const statearray& states);

    BalanceTolerances tolerances_;
    std::array<Account, kNumElements> accounts_{};
    // The state values after the last booking: the start of the next increment.
    std::array<double, kStateCapacity + 1> last_{};
    double time_ = 0.0;
};

// One line per element, for the end of a run: "Carbon closure -1.2E-11 g C m-2 (3.4E-16 of a
// throughput of 3.5E4 g C m-2); clamp 0 g C m-2", and where they apply, when the clamp first
// acted, the reset mass, and that the element is not checked.
std::string BalanceLines(const BalanceReport& report);
// One sentence per element that went beyond its tolerance, naming the day it first did; empty
// when none did.
std::string BalanceWarning(const BalanceReport& report, const BalanceTolerances& tolerances = {});
// "Nitrogen beyond its tolerance from day 401", for each element that went beyond it, joined
// by "; "; empty when none did.
std::string BalanceBreakText(const BalanceReport& report);

}  // namespace tesmo
