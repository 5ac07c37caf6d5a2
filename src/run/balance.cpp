/*
 * Tracks the carbon, nitrogen and water budgets of a running model and records whether each one
 * still closes. kBudgets lists, for each element, the state pools, the cumulative input and loss
 * totals, the deposition drivers and the process rates of the discrete update. MassBalance keeps
 * one Account per element plus a copy of the last state values. Start sets the baseline; after
 * each integration, evaluation or state reset, the matching After method books the changes
 * measured against that copy and then refreshes it. Check records the first time a closure exceeds
 * its tolerance, and Report and the text functions read the result.
 */
#include "run/balance.h"

#include <cmath>

#include "fileio/numtext.h"
#include "model/catalogue.h"
#include "model/catalogue_index.h"

namespace tesmo {

namespace {

// State indices of the pools whose sum is the element's stored mass.
constexpr int kCarbonPools[] = {st::Cf, st::Csw, st::Chw, st::Cr, st::Cl,
                                st::Cs, st::Ce,  st::Ci,  st::Ch};
constexpr int kCarbonInputs[] = {st::PsT};
constexpr int kCarbonLosses[] = {st::RPT, st::RST};

constexpr int kNitrogenPools[] = {st::Nf, st::Nsw, st::Nhw,  st::Nr,  st::Nl,
                                  st::Na, st::Nh,  st::Nnh4, st::Nno3};
constexpr int kNitrogenInputs[] = {st::UnfixT};
constexpr int kNitrogenLosses[] = {st::QnT};
// Deposition rates, turned into amounts by multiplying by the step length.
constexpr int kNitrogenDrivers[] = {drv::DNH4, drv::DNO3};

constexpr int kWaterPools[] = {st::Wr, st::Wg, st::Ws};
constexpr int kWaterLosses[] = {st::EtT, st::QgT};
// Process rates of the discrete update, which AfterEvaluation turns into amounts using the
// discrete step. The lists below name the pools that update rewrites and the totals that record
// it; the annual summary uses those totals.
constexpr int kWaterDiscreteInputs[] = {pr::Pptr, pr::Ppts};
constexpr int kWaterDiscreteLosses[] = {pr::PptI};
constexpr int kWaterDiscretePools[] = {st::Wr, st::Ws};
constexpr int kWaterDiscreteInputTotals[] = {st::PptT};
constexpr int kWaterDiscreteLossTotals[] = {st::PptIT};

// Positional fields in ElementBudget order. The entries must follow the Element values, because
// BudgetOf and the accounts index by them.
const std::array<ElementBudget, kNumElements> kBudgets = {{
    {Element::Carbon,
     "Carbon",
     "g C m-2",
     kCarbonPools,
     kCarbonInputs,
     kCarbonLosses,
     {},
     {},
     {},
     {},
     {},
     {}},
    {Element::Nitrogen,
     "Nitrogen",
     "g N m-2",
     kNitrogenPools,
     kNitrogenInputs,
     kNitrogenLosses,
     kNitrogenDrivers,
     {},
     {},
     {},
     {},
     {}},
    {Element::Water,
     "Water",
     "mm H2O",
     kWaterPools,
     {},
     kWaterLosses,
     {},
     kWaterDiscreteInputs,
     kWaterDiscreteLosses,
     kWaterDiscretePools,
     kWaterDiscreteInputTotals,
     kWaterDiscreteLossTotals},
}};

// Closures below this share of the stored mass are rounding: a pool of 1e4 is stored to about
// 1e-12, and a century of daily steps adds a few thousand such errors.
constexpr double kRounding = 1e-13;

bool Contains(std::span<const int> list, int i) {
    for (int j : list) {
        if (j == i) return true;
    }
    return false;
}

std::string Number(double v) {
    return FormatGeneral(v, 3);
}

}  // namespace

const std::array<ElementBudget, kNumElements>& Budgets() {
    return kBudgets;
}

const ElementBudget& BudgetOf(Element e) {
    return kBudgets[static_cast<std::size_t>(e)];
}

// Only checked elements with a recorded break count.
bool BalanceReport::Broken() const {
    for (const ElementBalance& e : elements) {
        if (e.checked && !std::isnan(e.firstBreak)) return true;
    }
    return false;
}

MassBalance::MassBalance(const BalanceTolerances& tolerances) : tolerances_(tolerances) {}

// Sums the remembered values rather than the live states, so the result reflects the last Remember
// call.
double MassBalance::Storage(const ElementBudget& b) const {
    double sum = 0.0;
    for (int p : b.pools)
        sum += last_[static_cast<std::size_t>(p)];
    return sum;
}

// Zero when the stored mass changed by exactly inputs − losses + clamp + reset. For example,
// storage 100→105 with inputs 10, losses 6 and clamp 1 gives 5 − 5 = 0.
double MassBalance::Closure(const ElementBudget& b, const Account& a) const {
    return (Storage(b) - a.storageStart) - (a.inputs - a.losses + a.clamp + a.reset);
}

void MassBalance::Remember(const statearray& states) {
    // Every After method measures its changes against this copy, so each one ends by calling
    // Remember.
    for (int i = 1; i <= kNumStates; ++i)
        last_[static_cast<std::size_t>(i)] = states[i].value;
}

void MassBalance::Start(const statearray& states, double time) {
    Remember(states);
    time_ = time;
    for (const ElementBudget& b : kBudgets) {
        Account& a = accounts_[static_cast<std::size_t>(b.element)];
        a = Account{};
        a.storageStart = Storage(b);
        // A held pool or total exchanges with nothing the budget knows of.
        for (auto list : {b.pools, b.inputTotals, b.lossTotals}) {
            for (int i : list) {
                if (a.checked && states[i].HoldConstant) {
                    a.checked = false;
                    a.heldState = i;
                }
            }
        }
    }
    // The initial Check sets the storage scale and makes the starting closure the reference for
    // later steps.
    Check(time);
}

void MassBalance::AfterIntegration(const statearray& states, const DriverTable& drivers,
                                   double from, double to) {
    for (const ElementBudget& b : kBudgets) {
        Account& a = accounts_[static_cast<std::size_t>(b.element)];
        double in = 0.0;
        double out = 0.0;
        // Totals are cumulative, so the step's flux is the rise of each total since the last
        // Remember.
        for (int t : b.inputTotals)
            in += states[t].value - last_[static_cast<std::size_t>(t)];
        for (int d : b.inputDrivers)
            in += drivers[d].value * (to - from);
        for (int t : b.lossTotals)
            out += states[t].value - last_[static_cast<std::size_t>(t)];
        a.inputs += in;
        a.losses += out;
        a.throughput += std::fabs(in) + std::fabs(out);
    }
    // Unlike the other After methods, this one does not call Check.
    Remember(states);
}

void MassBalance::AfterEvaluation(const statearray& states, const ProcessTable& processes,
                                  bool discreteApplied, double discreteStep, double time) {
    for (const ElementBudget& b : kBudgets) {
        Account& a = accounts_[static_cast<std::size_t>(b.element)];
        // The evaluation sets every negative pool to 0 before anything else; the discrete
        // update then writes some pools again from the values the evaluation started with.
        double created = 0.0;
        for (int p : b.pools) {
            const double before = last_[static_cast<std::size_t>(p)];
            // Written so that NaN values are skipped along with non-negative ones.
            if (!(before < 0)) continue;
            const bool rewritten =
                discreteApplied && !states[p].HoldConstant && Contains(b.discretePools, p);
            // A pool clamped up from a negative value gains −before, so −0.3 → 0 creates 0.3.
            // Pools that the discrete update rewrites from their start values are left out,
            // because that write replaces the clamped value.
            if (!rewritten) created -= before;
        }
        if (created != 0) {
            a.clamp += created;
            a.throughput += created;
            if (std::isnan(a.firstClamp)) a.firstClamp = time;
        }
        if (discreteApplied) {
            double in = 0.0;
            double out = 0.0;
            for (int q : b.discreteInputs)
                in += processes[q].value * discreteStep;
            for (int q : b.discreteLosses)
                out += processes[q].value * discreteStep;
            a.inputs += in;
            a.losses += out;
            a.throughput += std::fabs(in) + std::fabs(out);
        }
    }
    Remember(states);
    Check(time);
}

// Any jump of the pools since the last Remember is booked as reset mass, so restoring marked
// states leaves the closure unchanged.
void MassBalance::AfterStateReset(const statearray& states, double time) {
    for (const ElementBudget& b : kBudgets) {
        Account& a = accounts_[static_cast<std::size_t>(b.element)];
        double jump = 0.0;
        for (int p : b.pools)
            jump += states[p].value - last_[static_cast<std::size_t>(p)];
        a.reset += jump;
        a.throughput += std::fabs(jump);
    }
    Remember(states);
    Check(time);
}

void MassBalance::Check(double time) {
    time_ = time;
    for (const ElementBudget& b : kBudgets) {
        Account& a = accounts_[static_cast<std::size_t>(b.element)];
        double magnitude = 0.0;
        for (int p : b.pools)
            magnitude += std::fabs(last_[static_cast<std::size_t>(p)]);
        // storageScale keeps the largest total of absolute pool values seen so far.
        if (magnitude > a.storageScale) a.storageScale = magnitude;

        const double closure = Closure(b, a);
        // worstStep keeps the largest change of the closure between two checks, together with its
        // time.
        const double step = closure - a.closureAfterLastCheck;
        a.closureAfterLastCheck = closure;
        if (std::fabs(step) > std::fabs(a.worstStep)) {
            a.worstStep = step;
            a.worstStepTime = time;
        }
        // With a tolerance of 1e-6, a throughput of 2000 and a scale of 1e4, the allowed closure
        // is 0.002 + 1e-9.
        const double allowed =
            tolerances_.relative[static_cast<std::size_t>(b.element)] * a.throughput +
            kRounding * a.storageScale;
        // Written so that a closure that is not a number counts as beyond the tolerance.
        if (a.checked && std::isnan(a.firstBreak) && !(std::fabs(closure) <= allowed)) {
            // Only the first break is kept.
            a.firstBreak = time;
        }
    }
}

BalanceReport MassBalance::Report() const {
    BalanceReport r;
    r.time = time_;
    for (const ElementBudget& b : kBudgets) {
        const Account& a = accounts_[static_cast<std::size_t>(b.element)];
        ElementBalance& e = r.elements[static_cast<std::size_t>(b.element)];
        e.checked = a.checked;
        e.heldState = a.heldState;
        e.storageStart = a.storageStart;
        e.storage = Storage(b);
        e.inputs = a.inputs;
        e.losses = a.losses;
        e.clamp = a.clamp;
        e.reset = a.reset;
        e.closure = Closure(b, a);
        e.throughput = a.throughput;
        // Unlike YearBalance::Relative this drops the sign; a nonzero closure with no throughput
        // gives infinity.
        e.relative = a.throughput > 0 ? std::fabs(e.closure) / a.throughput
                     : e.closure == 0 ? 0.0
                                      : std::numeric_limits<double>::infinity();
        // Unchecked elements count as within tolerance.
        e.withinTolerance = !a.checked || std::isnan(a.firstBreak);
        e.firstBreak = a.firstBreak;
        e.firstClamp = a.firstClamp;
        e.worstStep = a.worstStep;
        e.worstStepTime = a.worstStepTime;
    }
    return r;
}

// One line per element in kBudgets order; the clamp's start day and the reset appear only when
// they are nonzero.
std::string BalanceLines(const BalanceReport& report) {
    std::string text;
    for (const ElementBudget& b : kBudgets) {
        const ElementBalance& e = report[b.element];
        const std::string units(b.units);
        text += std::string(b.name) + " closure " + Number(e.closure) + " " + units + " (" +
                Number(e.relative) + " of a throughput of " + Number(e.throughput) + " " + units +
                "); clamp " + Number(e.clamp) + " " + units;
        if (e.clamp != 0) text += " from day " + FormatGeneral(e.firstClamp, 15) + " on";
        if (e.reset != 0) text += "; reset " + Number(e.reset) + " " + units;
        if (!e.checked) text += "; not checked: a pool or total of it is held constant";
        text += "\n";
    }
    return text;
}

// Lists only checked elements with a break, joining their sentences with spaces. An empty result
// means every element closes or is unchecked.
std::string BalanceWarning(const BalanceReport& report, const BalanceTolerances& tolerances) {
    std::string text;
    for (const ElementBudget& b : kBudgets) {
        const ElementBalance& e = report[b.element];
        if (!e.checked || std::isnan(e.firstBreak)) continue;
        if (!text.empty()) text += " ";
        text += std::string(b.name) + " balance does not close: " + Number(e.closure) + " " +
                std::string(b.units) + ", " + Number(e.relative) +
                " of the throughput (tolerance " +
                Number(tolerances.relative[static_cast<std::size_t>(b.element)]) +
                "), first beyond the tolerance on day " + FormatGeneral(e.firstBreak, 15) + ".";
    }
    return text;
}

// Same selection as BalanceWarning, joined by "; ".
std::string BalanceBreakText(const BalanceReport& report) {
    std::string text;
    for (const ElementBudget& b : kBudgets) {
        const ElementBalance& e = report[b.element];
        if (!e.checked || std::isnan(e.firstBreak)) continue;
        if (!text.empty()) text += "; ";
        text += std::string(b.name) + " beyond its tolerance from day " +
                FormatGeneral(e.firstBreak, 15);
    }
    return text;
}

}  // namespace tesmo
