/*
 * Runs the model repeatedly over one cycle of the driver record, each cycle starting from the
 * states the previous one ended with. It stops when every watched pool's drift per year stays
 * below its tolerance for the required cycles in a row, when the year limit would be passed, when
 * a cancel is seen, or when a run fails. With acceleration on, chosen cycles also record a soil
 * rate, after which the humus pools are set from a computed equilibrium and the count of settled
 * cycles starts over. RunSpinup checks the options before any run, and progress is reported after
 * every cycle.
 */
#include "study/spinup.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "fileio/numtext.h"
#include "model/catalogue.h"
#include "model/catalogue_index.h"
#include "run/calculateprocesses.h"
#include "run/runmodel.h"
#include "study/studyerror.h"

namespace tesmo {

namespace {

using Clock = std::chrono::steady_clock;

// A cycle keeps nothing but its end, which the run result holds.
class NoRows : public OutputSink {
  public:
    // Rows are discarded; the run's end states and processes carry everything a cycle needs.
    void Begin(std::span<const OutputColumn>) override {}
    void Row(double, const DriverTable&, const statearray&, const ProcessTable&) override {}
    void End() override {}
};

// How many of the last cycles the estimate of what is left looks at.
constexpr std::size_t kEstimateWindow = 4;

std::string Number(double v) {
    return FormatGeneral(v, 6);
}

// A NaN tolerance or cycle length fails the negated comparisons, so NaN is rejected along with
// zero and negative values.
void CheckOptions(const SpinupOptions& o, double cycleDays, double recordDays) {
    if (o.pools.empty()) throw EStudyError("A spin-up needs at least one pool to watch");
    for (const SpinupPool& p : o.pools) {
        if (!(p.tolerance > 0) || !std::isfinite(p.tolerance)) {
            throw EStudyError("The tolerance of " + p.symbol + " (" + std::string(p.units) +
                              ") must be greater than 0; only carbon and nitrogen pools have "
                              "a default");
        }
    }
    if (!(cycleDays >= 1) || !std::isfinite(cycleDays)) {
        throw EStudyError("A cycle must last at least one day, not " + Number(cycleDays));
    }
    // recordDays is the length of the whole driver record, so an explicit cycle may be shorter
    // than the record but not longer.
    if (cycleDays > recordDays) {
        throw EStudyError("A cycle of " + Number(cycleDays) +
                          " days is longer than the driver "
                          "record (" +
                          Number(recordDays) + " days)");
    }
    if (o.cyclesInARow < 1) throw EStudyError("The cycles in a row must be 1 or more");
    const double cycleYears = cycleDays / kDaysPerYear;
    // For example, 2 cycles in a row of 0.5 years each need maxYears of at least 1; the 1e-9
    // absorbs rounding.
    if (!(o.maxYears >= o.cyclesInARow * cycleYears - 1e-9)) {
        throw EStudyError("The year limit (" + Number(o.maxYears) + ") leaves no room for the " +
                          std::to_string(o.cyclesInARow) + " cycles of " + Number(cycleYears) +
                          " years in a row that convergence takes");
    }
    if (o.acceleration.on && (o.acceleration.cyclesBefore < 1 || o.acceleration.settings < 1)) {
        throw EStudyError(
            "An accelerated spin-up needs at least one ordinary cycle before each "
            "setting of the humus pools, and at least one setting");
    }
}

// The pools' values in the site's initial states, as the run's first evaluation sees them.
std::vector<double> InitialValues(const SiteValues& site, const DriverSeries& drivers,
                                  const RunSettings& runSettings,
                                  const std::vector<SpinupPool>& pools) {
    // Evaluates on copies of the states and of the catalogue's driver and process tables, so the
    // site is left untouched. State pools are read from the site and the other pools from the
    // evaluated processes.
    statearray states = site.stat;
    DriverTable drive = TheCatalogue().drive;
    ProcessTable proc = TheCatalogue().proc;
    CalculateProcesses(drivers, runSettings, runSettings.StartTime, site.par, states, drive, proc);
    std::vector<double> values;
    for (const SpinupPool& p : pools)
        values.push_back(p.isState ? site.stat[p.index].value : proc[p.index].value);
    return values;
}

class Spinup {
  public:
    Spinup(const SiteValues& site, const DriverSeries& drivers, const SpinupOptions& options,
           const SpinupProgressFunction& progress)
        : drivers_(drivers), o_(options), progress_(progress) {
        // The result owns a copy of the site, whose states are advanced cycle by cycle.
        r_.site = site;
        cycleDays_ = SpinupCycleDays(drivers, options);
        cycleYears_ = cycleDays_ / kDaysPerYear;
        runSettings_.StartTime = SpinupStartDay(drivers);
        // Every cycle covers the same span, starting on the first driver day and lasting
        // cycleDays_.
        runSettings_.StopTime = runSettings_.StartTime + cycleDays_;
        runSettings_.RunOptions.OutputEndOnly = true;
    }

    SpinupResult Run() {
        started_ = Clock::now();
        try {
            // The initial values are the baseline for the first cycle's drifts.
            r_.initialValues = InitialValues(r_.site, drivers_, runSettings_, o_.pools);
            previous_ = r_.initialValues;
            Loop();
        } catch (...) {
            r_.end = SpinupEnd::Failed;
            r_.failure = std::current_exception();
        }
        r_.seconds = Seconds();
        // r_ is moved out, so Run is meant to be called once per Spinup.
        return std::move(r_);
    }

  private:
    double Seconds() const {
        return std::chrono::duration<double>(Clock::now() - started_).count();
    }

    bool Cancelled() const { return o_.cancel && o_.cancel->load(std::memory_order_relaxed); }

    // A cycle that ends with a setting of the humus pools measures their decomposition.
    bool SetsHumusAfter(int cycle) const {
        const SpinupAcceleration& a = o_.acceleration;
        // With cyclesBefore 3, the first measured cycle is 3. After a setting there the next is 6,
        // until `settings` settings have been done. lastSetting_ advances even when no equilibrium
        // is found.
        return a.on && settingsDone_ < a.settings && cycle - lastSetting_ >= a.cyclesBefore;
    }

    void Loop() {
        int inARow = 0;
        for (int n = 1;; ++n) {
            // The limit is checked before a cycle runs, so the total years never exceed maxYears
            // beyond rounding.
            if (r_.years + cycleYears_ > o_.maxYears + 1e-9) {
                r_.end = SpinupEnd::YearLimit;
                return;
            }
            const bool measure = SetsHumusAfter(n);
            RunSettings runSettings = runSettings_;
            SoilRateSink soilRate;
            NoRows none;
            // A measured cycle needs every row, because the soil rate is collected over the whole
            // run.
            if (measure) runSettings.RunOptions.OutputEndOnly = false;
            const RunResult run = RunModel(r_.site, runSettings, drivers_,
                                           measure ? static_cast<OutputSink&>(soilRate) : none);
            run.ThrowIfFailed();

            SpinupCycle c;
            c.number = n;
            c.years = r_.years + cycleYears_;
            c.settled = true;
            for (std::size_t i = 0; i < o_.pools.size(); ++i) {
                const SpinupPool& p = o_.pools[i];
                const double value = p.ValueIn(run.states, run.processes);
                // A pool that goes from 100 to 98 over a cycle of 2 years drifts -1 per year.
                const double drift = (value - previous_[i]) / cycleYears_;
                c.values.push_back(value);
                c.drifts.push_back(drift);
                // Not a number is never settled.
                if (!(std::fabs(drift) < p.tolerance)) c.settled = false;
            }
            // Any unsettled cycle resets the count.
            inARow = c.settled ? inARow + 1 : 0;
            const bool converged = inARow >= o_.cyclesInARow;
            previous_ = c.values;

            // The states at the cycle's start are kept for HumusEquilibrium before they are
            // overwritten with the end states.
            const statearray start = r_.site.stat;
            CopyStateValues(run.states, r_.site.stat);
            r_.years = c.years;
            // No setting is applied on the cycle that converges, so a converged end is never
            // followed by a change of the pools.
            if (measure && !converged) {
                ++settingsDone_;
                lastSetting_ = n;
                // K scales parameter aH by the integral that soilRate collected over the cycle.
                const double K = r_.site.par[pa::aH].value * soilRate.Integral();
                c.humusSet = HumusEquilibrium(start, r_.site.stat, K);
                if (c.humusSet) {
                    ApplyHumusSetting(*c.humusSet, r_.site.stat);
                    // After a setting, the pools are evaluated again from the new states and
                    // become the baseline for the next drift, and the run of settled cycles starts
                    // over.
                    c.valuesAfterSetting = InitialValues(r_.site, drivers_, runSettings_, o_.pools);
                    previous_ = c.valuesAfterSetting;
                    inARow = 0;
                }
            }
            r_.cycles.push_back(std::move(c));
            Report();
            if (converged) {
                r_.end = SpinupEnd::Converged;
                return;
            }
            // A cancel is seen only between cycles, so a cycle in progress always completes.
            if (Cancelled()) {
                r_.end = SpinupEnd::Cancelled;
                return;
            }
        }
    }

    static void CopyStateValues(const statearray& from, statearray& to) {
        // Only the values of states 1..NumStates are copied; any other fields of the target stay
        // as they were.
        for (int i = 1; i <= TheCatalogue().ModelDef.NumStates; ++i)
            to[i].value = from[i].value;
    }

    void Report() {
        if (!progress_) return;
        const SpinupCycle& c = r_.cycles.back();
        SpinupProgress p{c, 0, 0, 0, 0, 0, std::nullopt, std::nullopt};
        p.yearsDone = r_.years;
        p.maxYears = o_.maxYears;
        for (std::size_t i = 0; i < o_.pools.size(); ++i) {
            // Expresses drift as a multiple of the tolerance: a drift of 0.3 against a tolerance
            // of 0.1 gives 3.
            const double share = std::fabs(c.drifts[i]) / o_.pools[i].tolerance;
            // A NaN share takes the slot, and no later finite share displaces it, because
            // comparisons with NaN are false.
            if (i == 0 || share > p.largestDriftShare || std::isnan(share)) {
                p.largestDriftShare = share;
                p.largestDriftPool = static_cast<int>(i);
            }
        }
        p.secondsElapsed = Seconds();
        if (const auto left = EstimateCyclesLeft(r_.cycles, o_.pools, o_.cyclesInARow)) {
            const double limitLeft = o_.maxYears - r_.years;
            // The estimate is capped by the years the limit still allows, and never falls below
            // zero.
            p.yearsLeft = std::min(*left * cycleYears_, std::max(0.0, limitLeft));
            // Seconds left extrapolate the time per year so far; r_.years is positive here because
            // a cycle has finished.
            p.secondsLeft = p.secondsElapsed / r_.years * *p.yearsLeft;
        }
        progress_(p);
    }

    const DriverSeries& drivers_;
    const SpinupOptions& o_;
    const SpinupProgressFunction& progress_;
    SpinupResult r_;
    RunSettings runSettings_;
    double cycleDays_ = 0;
    double cycleYears_ = 0;
    std::vector<double> previous_;
    int settingsDone_ = 0;
    int lastSetting_ = 0;
    Clock::time_point started_;
};

}  // namespace

double SpinupStartDay(const DriverSeries& drivers) {
    RequireDriverData(drivers);
    return std::fabs(drivers.Time(0));
}

double SpinupCycleDays(const DriverSeries& drivers, const SpinupOptions& options) {
    // A positive cycleDays from the options overrides the length derived from the record.
    if (options.cycleDays > 0) return options.cycleDays;
    RequireDriverData(drivers);
    const std::size_t n = drivers.Rows();
    // The last row holds for as long as the rows before it did: the record of daily rows
    // 1..1461 lasts 1461 days. Drivers of one row are constant conditions: cycles of a year.
    if (n < 2) return 365;
    const double last = std::fabs(drivers.Time(n - 1));
    const double interval = last - std::fabs(drivers.Time(n - 2));
    // For daily times 1..1461, this gives 1461 - 1 + 1 = 1461 days.
    return last - std::fabs(drivers.Time(0)) + interval;
}

void CheckSpinupOptions(const DriverSeries& drivers, const SpinupOptions& options) {
    // The second length clears cycleDays, so it is always the whole record that an explicit cycle
    // is checked against.
    SpinupOptions whole = options;
    whole.cycleDays = 0;
    CheckOptions(options, SpinupCycleDays(drivers, options), SpinupCycleDays(drivers, whole));
}

SpinupResult RunSpinup(const SiteValues& site, const DriverSeries& drivers,
                       const SpinupOptions& options, const SpinupProgressFunction& progress) {
    CheckSpinupOptions(drivers, options);
    return Spinup(site, drivers, options, progress).Run();
}

std::optional<int> EstimateCyclesLeft(const std::vector<SpinupCycle>& cycles,
                                      const std::vector<SpinupPool>& pools, int cyclesInARow) {
    if (cycles.empty()) return std::nullopt;
    // The cycles since the last setting of the humus pools, which changes every drift.
    std::size_t first = 0;
    for (std::size_t i = 0; i < cycles.size(); ++i) {
        if (cycles[i].humusSet) first = i + 1;
    }
    if (first >= cycles.size()) return std::nullopt;
    const std::size_t last = cycles.size() - 1;
    int inARow = 0;
    // Counts the trailing settled cycles back to `first`.
    for (std::size_t i = last + 1; i-- > first && cycles[i].settled;)
        ++inARow;
    // If the last cycle settled, only the rest of the run in a row is left, and never a negative
    // count.
    if (cycles[last].settled) return std::max(0, cyclesInARow - inARow);

    // Looks back at most kEstimateWindow cycles: with 10 cycles since the setting, `from` is last
    // - 3.
    const std::size_t from = last + 1 - std::min(kEstimateWindow, last + 1 - first);
    // A rate needs at least two cycles, so a single cycle since the setting gives no estimate.
    if (from == last) return std::nullopt;
    double needed = 0;
    for (std::size_t p = 0; p < pools.size(); ++p) {
        const double now = std::fabs(cycles[last].drifts[p]);
        if (now < pools[p].tolerance) continue;
        const double then = std::fabs(cycles[from].drifts[p]);
        // Takes the geometric shrink per cycle: a drift of 8 three cycles ago and 1 now gives a
        // ratio of 0.5.
        const double ratio = std::pow(now / then, 1.0 / static_cast<double>(last - from));
        // A drift that is not shrinking, or a zero, infinite or NaN ratio, gives no estimate.
        if (!(ratio < 1) || !(ratio > 0)) return std::nullopt;
        // Counts the cycles until the drift falls below tolerance: now 1, tolerance 0.1 and ratio
        // 0.5 give log(0.1)/log(0.5) = 3.32, rounded up to 4.
        needed = std::max(needed, std::ceil(std::log(pools[p].tolerance / now) / std::log(ratio)));
    }
    // Beyond any count a spin-up could reach; also keeps the conversion in range.
    if (!(needed < 1e9)) return std::nullopt;
    // The first settled cycle counts toward the run, so 4 cycles to settle with 3 in a row gives 4
    // + 3 - 1 = 6.
    return static_cast<int>(std::max(1.0, needed)) + cyclesInARow - 1;
}

}  // namespace tesmo
