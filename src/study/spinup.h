// Spin-up: runs a site on its driver record again and again, each cycle from the end states of
// the one before, until the watched pools stop drifting.
//
// One cycle is one run of the record from its first day (or of the first cycleDays days), in
// memory, end states only: every cycle starts its model year as a run from the written
// parameter file does, so the states that come out are the ones such a run continues from.
// After each cycle the drift of each pool is (its value at the end of this cycle - at the end
// of the one before) / the cycle's length in years (365.25 days each). The spin-up has
// converged when every pool drifted less than its tolerance in two cycles in a row (the first
// cycle compares with the initial states), and gives up at the year limit.
//
// Accelerated, after a few ordinary cycles the humus pools are set to the equilibrium that the
// last cycle's inputs and decomposition imply (humusequilibrium.h), and ordinary cycles
// continue under the same rule.
#pragma once

#include <atomic>
#include <chrono>
#include <exception>
#include <functional>
#include <optional>
#include <vector>

#include "fileio/driverseries.h"
#include "model/sitevalues.h"
#include "study/humusequilibrium.h"
#include "study/spinuppools.h"

namespace tesmo {

inline constexpr double kDaysPerYear = 365.25;

struct SpinupAcceleration {
    bool on = false;
    // Ordinary cycles before each setting of the humus pools, so that the faster pools that
    // feed them have come close to their own cycle; and how many settings at most.
    int cyclesBefore = 0;
    int settings = 0;
};

// The acceleration that `tesmo-cli spinup --accelerate` and Python's `Site.spinup` use: the
// humus set every 5 cycles, at most 10 times (measured on the example site, README "Spin-up").
inline constexpr SpinupAcceleration kStandardAcceleration{true, 5, 10};

struct SpinupOptions {
    std::vector<SpinupPool> pools = DefaultSpinupPools();
    double cycleDays = 0;    // 0: the whole record, from its first row's day to its last
    double maxYears = 3000;  // no cycle begins that would end beyond it
    int cyclesInARow = 2;    // cycles below tolerance in a row that make convergence
    SpinupAcceleration acceleration;

    // Set from any thread: the spin-up ends after the cycle in progress.
    const std::atomic<bool>* cancel = nullptr;
};

struct SpinupCycle {
    int number = 0;              // 1, 2, ...
    double years = 0;            // simulated years after it
    std::vector<double> values;  // each pool at the end of the cycle
    std::vector<double> drifts;  // each pool's drift over the cycle, per year
    bool settled = false;        // every |drift| below its tolerance
    // Set when the humus pools were put at their equilibrium after this cycle; the next
    // cycle's drift is taken from the values after the setting.
    std::optional<HumusSetting> humusSet;
    std::vector<double> valuesAfterSetting;
};

enum class SpinupEnd {
    Converged,
    YearLimit,  // the limit came first
    Cancelled,  // stopped on request after a cycle
    Failed,     // a run failed; `failure` holds why
};

struct SpinupProgress {
    const SpinupCycle& cycle;
    double yearsDone = 0;
    double maxYears = 0;
    double largestDriftShare = 0;  // max |drift| / tolerance over the pools
    int largestDriftPool = 0;      // its index in the options' pools
    double secondsElapsed = 0;
    // Estimates from the drifts' recent decline; none while they do not decline.
    std::optional<double> yearsLeft;
    std::optional<double> secondsLeft;
};

struct SpinupResult {
    SpinupEnd end = SpinupEnd::YearLimit;
    std::exception_ptr failure;
    std::vector<double> initialValues;  // each pool before the first cycle
    std::vector<SpinupCycle> cycles;
    // The site with the end states of the last completed cycle as its initial states (the
    // initial ones when none completed); parameters and marks as given.
    SiteValues site;
    double years = 0;
    double seconds = 0;

    bool Converged() const { return end == SpinupEnd::Converged; }
};

// Called after every cycle, on the spin-up's thread.
using SpinupProgressFunction = std::function<void(const SpinupProgress&)>;

// Spins the site up on the drivers. Raises EStudyError before any run for options that cannot
// be used (no pools, a pool without a tolerance above 0, a cycle longer than the record, a
// year limit below two cycles); every other failure ends the spin-up with SpinupEnd::Failed.
SpinupResult RunSpinup(const SiteValues& site, const DriverSeries& drivers,
                       const SpinupOptions& options, const SpinupProgressFunction& progress = {});

// Raises EStudyError for options that RunSpinup would refuse on these drivers.
void CheckSpinupOptions(const DriverSeries& drivers, const SpinupOptions& options);

// The first day of the cycle and the cycle's length in days, as RunSpinup takes them.
double SpinupStartDay(const DriverSeries& drivers);
double SpinupCycleDays(const DriverSeries& drivers, const SpinupOptions& options);

// Cycles still needed to converge, from the drifts of the cycles so far (since the last
// setting of the humus pools): for each pool not yet below its tolerance, the geometric decline
// of its |drift| over the last few cycles, extrapolated to the tolerance, plus the cycles that
// must follow in a row. None when a pool's drift does not decline.
std::optional<int> EstimateCyclesLeft(const std::vector<SpinupCycle>& cycles,
                                      const std::vector<SpinupPool>& pools, int cyclesInARow);

}  // namespace tesmo
