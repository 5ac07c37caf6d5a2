// The example site's states through its four years, and the model's equations and runs on
// them. The balance tests reach the run and ProcessCalcs only through this file, so that a new
// run interface changes this file alone.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fileio/driverseries.h"
#include "fileio/outputsink.h"
#include "fileio/paramfile.h"
#include "model/catalogue.h"
#include "model/catalogue_index.h"
#include "model/equations.h"
#include "model/sitevalues.h"
#include "run/balance.h"
#include "run/runmodel.h"
#include "run/stephook.h"

namespace tesmo::testing {

inline const std::string kExampleDir = std::string(TESMO_SOURCE_DIR) + "/examples/";

// The parameters and initial states of the example site (examples/newyork.par).
inline SiteValues ExampleSiteValues() {
    return ReadSiteValues(kExampleDir + "newyork.par");
}

// The example's drivers (examples/newyork.drr), read once.
inline const DriverSeries& ExampleDrivers() {
    static const std::shared_ptr<const DriverSeries> series =
        ReadDriverSeries(kExampleDir + "newyork.drr");
    return *series;
}

// The example's drivers with every row changed by `change(time, row)`.
inline std::shared_ptr<const DriverSeries> ChangedExampleDrivers(
    const std::function<void(double, DriverTable&)>& change) {
    const DriverSeries& from = ExampleDrivers();
    auto changed = std::make_shared<DriverSeries>(from.NumDrivers());
    for (std::size_t row = 0; row < from.Rows(); ++row) {
        DriverTable table = TheCatalogue().drive;
        for (int i = 1; i <= from.NumDrivers(); ++i)
            table[i].value = from.Values(row)[i - 1];
        change(from.Time(row), table);
        double values[kDriverCapacity];
        for (int i = 1; i <= from.NumDrivers(); ++i)
            values[i - 1] = table[i].value;
        changed->AddRow(from.Time(row), values);
    }
    return changed;
}

// The drivers and states after one step of a run, and the run time it reached.
struct SiteSample {
    double time = 0;
    DriverTable drivers;
    statearray states;
};

// A run of the example site and what the balance made of it.
struct BalanceRun {
    RunResult result;
    std::vector<SiteSample> samples;  // after every step, when asked for

    // The balance of the run, which every run of these tests keeps.
    const BalanceReport& Balance() const { return result.balance.value(); }
};

struct ExampleRunOptions {
    double stop = 1462;
    double timeStep = 1;
    double discreteStep = 1;
    int repeatDriversEvery = 0;  // 0: no repeat
    int resetEvery = 0;          // 0: no periodic reset of the states marked in `resetStates`
    std::vector<int> resetStates = {};
    std::vector<int> heldStates = {};
    bool endOnly = false;
    bool keepSamples = false;
    // Called after every step with the run time reached and the state table, which it may
    // change: mass put in here has no flux that accounts for it.
    std::function<void(double, statearray&)> afterStep = nullptr;
};

inline RunSettings ExampleSpec(const ExampleRunOptions& o) {
    RunSettings runSettings;
    runSettings.StartTime = 1;
    runSettings.StopTime = o.stop;
    TRunOptions& r = runSettings.RunOptions;
    r.TimeStep = o.timeStep;
    r.DiscreteStep = o.discreteStep;
    r.OutputStep = o.timeStep;
    r.OutputEndOnly = o.endOnly;
    r.NormalRun = o.repeatDriversEvery == 0 && o.resetEvery == 0;
    r.RepeatDrivers = o.repeatDriversEvery > 0;
    r.RepeatDriveTime = o.repeatDriversEvery;
    r.ResetStates = o.resetEvery > 0;
    r.ResetStateTime = o.resetEvery;
    return runSettings;
}

// Runs the site from day 1, with a row after every step (or at the end only), kept in memory
// as samples when asked for. Fails the test when the run fails.
inline BalanceRun RunSite(const SiteValues& site, const ExampleRunOptions& o,
                          const DriverSeries& drivers = ExampleDrivers()) {
    class Sampler : public OutputSink, public StepHook {
      public:
        Sampler(std::vector<SiteSample>* samples, const ExampleRunOptions& o)
            : samples_(samples), o_(o) {}
        void Begin(std::span<const OutputColumn>) override {}
        void Row(double time, const DriverTable& drivers, const statearray& states,
                 const ProcessTable&) override {
            // The row at the start time holds the initial states, before any step.
            if (samples_ && time > 1) samples_->push_back({time, drivers, states});
        }
        void End() override {}
        void AfterStep(double reached, statearray& states) override {
            if (o_.afterStep) o_.afterStep(reached, states);
        }

      private:
        std::vector<SiteSample>* samples_;
        const ExampleRunOptions& o_;
    };

    SiteValues values = site;
    for (int i : o.heldStates)
        values.stat[i].HoldConstant = true;
    for (int i : o.resetStates)
        values.stat[i].Reset = true;
    BalanceRun run;
    Sampler sampler(o.keepSamples ? &run.samples : nullptr, o);
    run.result = RunModelWithHook(values, ExampleSpec(o), drivers, sampler, nullptr, &sampler);
    EXPECT_EQ(run.result.end, RunEnd::Completed);
    run.result.ThrowIfFailed();
    return run;
}

// One evaluation of the equations on a copy of a sample's states, as the run makes it at the
// end of a step (time after the start, no yearly reset pending).
struct Evaluation {
    statearray statesAfter;  // the table after the evaluation: clamp, discrete update
    ProcessTable processes;  // derivatives in 1..61, processes in 62..208
};

inline Evaluation Evaluate(const ParameterTable& parameters, const DriverTable& drivers,
                           const statearray& states, double time, bool applyDiscrete,
                           double discreteStep = 1, double startTime = 1) {
    EvalContext ctx;
    ctx.StartTime = startTime;
    ctx.DiscreteStep = discreteStep;
    Evaluation e{states, TheCatalogue().proc};
    ProcessCalcs(ctx, drivers, parameters, e.statesAfter, time, e.processes, applyDiscrete);
    return e;
}

// The units of the model's rates of each element, as the catalogue names them.
inline std::string_view RateUnits(Element e) {
    switch (e) {
        case Element::Carbon:
            return "g C m-2 day-1";
        case Element::Nitrogen:
            return "g N m-2 day-1";
        case Element::Water:
            break;
    }
    return "mm H2O day-1";
}

// The catalogue's symbol and units of process table entry i.
inline std::string_view ProcessSymbol(int i) {
    return TheCatalogue().proc[i].symbol;
}
inline std::string_view ProcessUnits(int i) {
    return TheCatalogue().proc[i].units;
}

}  // namespace tesmo::testing
