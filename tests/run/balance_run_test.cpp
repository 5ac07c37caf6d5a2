// The balance of whole runs of the example site: the plain four years, a century, other run
// options, drivers and parameters at the edges of what the model runs, and mass slipped into
// a run from outside its equations; what the run tells its feedback; and the yearly closures
// that the annual summary computes from the output file.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <iostream>
#include <set>

#include "fileio/outputfile.h"
#include "run/annualsummary.h"
#include "run/balance.h"
#include "run/example_states.h"
#include "support/test_support.h"

namespace tesmo::testing {
namespace {

void Print(const std::string& name, const BalanceReport& r) {
    std::cout << name << " (to day " << r.time << "):\n" << BalanceLines(r);
}

// Closure at the level of rounding, far inside the default tolerances, for every element that
// is checked.
void ExpectClosed(const BalanceReport& r) {
    EXPECT_FALSE(r.Broken()) << BalanceWarning(r);
    for (const ElementBudget& b : Budgets()) {
        const ElementBalance& e = r[b.element];
        if (!e.checked) continue;
        EXPECT_LE(e.relative, 1e-10) << b.name;
        EXPECT_GT(e.throughput, 0) << b.name;
    }
}

TEST(BalanceRun, ExampleSiteFourYears) {
    const BalanceRun run = RunSite(ExampleSiteValues(), {});
    const BalanceReport& r = run.Balance();
    Print("example, 4 years", r);
    EXPECT_EQ(r.time, 1462);
    ExpectClosed(r);
    for (const ElementBalance& e : r.elements) {
        EXPECT_TRUE(e.checked);
        EXPECT_EQ(e.clamp, 0);
        EXPECT_EQ(e.reset, 0);
    }
    // A spun-up stand: photosynthesis of about 1.5 kg C m-2 a year, nearly all respired.
    EXPECT_NEAR(r[Element::Carbon].inputs / 4, 1500, 500);
    EXPECT_NEAR(r[Element::Carbon].StorageChange(), 0, 0.01 * r[Element::Carbon].storage);
}

TEST(BalanceRun, ExampleSiteCentury) {
    ExampleRunOptions o;
    o.stop = 36501;
    o.repeatDriversEvery = 1461;
    o.endOnly = true;
    const BalanceRun run = RunSite(ExampleSiteValues(), o);
    const BalanceReport& r = run.Balance();
    Print("example, 100 years", r);
    EXPECT_EQ(r.time, 36501);
    ExpectClosed(r);
}

// Four years each, with the example's parameters and drivers changed as named.
struct Extreme {
    const char* name = "";
    std::function<void(SiteValues&)> site = nullptr;              // null: the example's
    std::function<void(double, DriverTable&)> drivers = nullptr;  // null: the example's
    ExampleRunOptions options = {};
    std::set<Element> clamped = {};  // elements whose pools the clamp fills
    std::set<Element> reset = {};    // elements the periodic reset changes
    std::set<Element> open = {};     // elements with a held pool
};

ExampleRunOptions With(const std::function<void(ExampleRunOptions&)>& change) {
    ExampleRunOptions o;
    change(o);
    return o;
}

TEST(BalanceRun, ExtremeButValidRunsCloseAndReportTheClamp) {
    const Element C = Element::Carbon, N = Element::Nitrogen, W = Element::Water;
    const std::vector<Extreme> cases = {
        {.name = "nitrogen fixation",
         .site =
             [](SiteValues& s) {
                 s.par[pa::gNfix].value = 0.002;
                 s.par[pa::qUnfix].value = 1;
             }},
        {.name = "deposition 100 times the site's",
         .drivers =
             [](double, DriverTable& d) {
                 d[drv::DNH4].value *= 100;
                 d[drv::DNO3].value *= 100;
             }},
        {.name = "soil turnover 20 times faster",
         .site =
             [](SiteValues& s) {
                 for (int i : {pa::aSE, pa::aEI, pa::aIE, pa::aIH, pa::aH, pa::aA, pa::aNtri})
                     s.par[i].value *= 20;
             }},
        {.name = "stiff nitrification",
         .site = [](SiteValues& s) { s.par[pa::aNtri].value *= 1000; }},
        {.name = "drainage and discharge within a day",
         .site =
             [](SiteValues& s) {
                 s.par[pa::alphaD].value = 1;
                 s.par[pa::alphaQ].value = 1;
             }},
        {.name = "drought litter most of the year",
         .site = [](SiteValues& s) { s.par[pa::Awd].value = 0.9; }},
        {.name = "no rain", .drivers = [](double, DriverTable& d) { d[drv::Ppt].value = 0; }},
        {.name = "ten times the winter precipitation",
         .drivers =
             [](double t, DriverTable& d) {
                 if (std::fmod(t, 366) > 330) d[drv::Ppt].value *= 10;
             }},
        {.name = "15 degrees colder",
         .drivers =
             [](double, DriverTable& d) {
                 d[drv::Tamax].value -= 15;
                 d[drv::Tamin].value -= 15;
                 d[drv::Ts].value -= 10;
             }},
        {.name = "12 degrees warmer",
         .drivers =
             [](double, DriverTable& d) {
                 d[drv::Tamax].value += 12;
                 d[drv::Tamin].value += 12;
                 d[drv::Ts].value += 10;
             }},
        {.name = "half-day steps", .options = With([](auto& o) { o.timeStep = 0.5; })},
        // The day's melt may take the whole snowpack once per discrete step, which is then
        // taken again over the step's other days: the snowpack goes below 0 and the clamp
        // makes it up.
        {.name = "two-day discrete step",
         .options = With([](auto& o) { o.discreteStep = 2; }),
         .clamped = {W}},
        {.name = "negative snowpack and groundwater at the start",
         .site =
             [](SiteValues& s) {
                 s.stat[st::Wg].value = -5;
                 s.stat[st::Ws].value = -1;
             },
         .clamped = {W}},
        // A prescribed uptake of litter from the soil larger than the soil's supply.
        {.name = "heartwood litter prescribed below zero",
         .drivers =
             [](double, DriverTable& d) {
                 d[drv::DlambdaCHW].value = -5;
                 d[drv::DlambdaNHW].value = -0.01;
             },
         .clamped = {C}},
        {.name = "nitrate deposition below zero",
         .drivers = [](double, DriverTable& d) { d[drv::DNO3].value = -0.05; },
         .clamped = {N}},
        {.name = "labile pools reset every year",
         .options = With([](auto& o) {
             o.resetEvery = 365;
             o.resetStates = {st::Cl, st::Nl};
         }),
         .reset = {C, N}},
        {.name = "labile carbon held",
         .options = With([](auto& o) { o.heldStates = {st::Cl}; }),
         .open = {C}},
    };
    for (const Extreme& c : cases) {
        SCOPED_TRACE(c.name);
        SiteValues site = ExampleSiteValues();
        if (c.site) c.site(site);
        const auto drivers = c.drivers ? ChangedExampleDrivers(c.drivers) : nullptr;
        const BalanceRun run = RunSite(site, c.options, drivers ? *drivers : ExampleDrivers());
        const BalanceReport& r = run.Balance();
        Print(c.name, r);
        ExpectClosed(r);
        for (const ElementBudget& b : Budgets()) {
            const ElementBalance& e = r[b.element];
            EXPECT_EQ(e.clamp > 0, c.clamped.count(b.element) == 1) << b.name;
            EXPECT_EQ(!std::isnan(e.firstClamp), c.clamped.count(b.element) == 1) << b.name;
            EXPECT_EQ(e.reset != 0, c.reset.count(b.element) == 1) << b.name;
            EXPECT_EQ(e.checked, c.open.count(b.element) == 0) << b.name;
        }
    }
}

// Nitrogen slipped into the labile pool after the step to day 400, as a flux that no total
// counts would put it there, is caught in the next step and in nitrogen alone.
TEST(BalanceRun, CatchesMassFromOutsideTheEquationsOnItsDay) {
    ExampleRunOptions o;
    o.stop = 800;
    o.afterStep = [](double time, statearray& s) {
        if (time == 400) s[st::Nl].value += 1e-6;
    };
    const BalanceReport r = RunSite(ExampleSiteValues(), o).Balance();
    EXPECT_TRUE(r.Broken());
    EXPECT_EQ(r[Element::Nitrogen].firstBreak, 401);
    EXPECT_NEAR(r[Element::Nitrogen].closure, 1e-6, 1e-10);
    EXPECT_EQ(r[Element::Nitrogen].worstStepTime, 401);
    EXPECT_TRUE(r[Element::Carbon].withinTolerance);
    EXPECT_TRUE(r[Element::Water].withinTolerance);
    EXPECT_EQ(BalanceWarning(r).find("Nitrogen balance does not close"), 0u) << BalanceWarning(r);
}

// Adds nitrogen to the labile pool after the step to `day`, from outside the equations.
class NitrogenSlip : public StepHook {
  public:
    explicit NitrogenSlip(double day) : day_(day) {}
    void AfterStep(double reached, statearray& states) override {
        if (reached == day_) states[st::Nl].value += 1e-6;
    }

  private:
    double day_;
};

// The run tells its feedback, by the run's own tolerances, before it ends; with the check off
// there is no balance; and the check only observes.
TEST(BalanceRun, TellsTheFeedbackWhenABalanceBreaksAndOnlyObserves) {
    class Recorder : public RunFeedback {
      public:
        void Message(const std::string& text) override { messages.push_back(text); }
        void RunEnded() override { messagesBeforeEnd = messages.size(); }
        std::vector<std::string> messages;
        std::size_t messagesBeforeEnd = 99;
    };
    BalanceCheck loose;
    loose.tolerances.relative[static_cast<std::size_t>(Element::Nitrogen)] = 1e-3;
    BalanceCheck off;
    off.enabled = false;
    const struct {
        const char* name;
        BalanceCheck check;
        bool told;
    } cases[] = {{"default tolerances", {}, true},
                 {"loose nitrogen tolerance", loose, false},
                 {"check off", off, false}};

    const SiteValues site = ExampleSiteValues();
    RunSettings runSettings = ExampleSpec({.stop = 500});
    statearray firstStates;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        runSettings.Balance = c.check;
        NitrogenSlip slip(400);
        Recorder feedback;
        LastRowSink sink;
        const RunResult r =
            RunModelWithHook(site, runSettings, ExampleDrivers(), sink, &feedback, &slip);
        ASSERT_EQ(r.end, RunEnd::Completed);
        ASSERT_EQ(r.balance.has_value(), c.check.enabled);
        if (c.told) {
            ASSERT_EQ(feedback.messages.size(), 1u);
            std::cout << feedback.messages[0] << "\n";
            EXPECT_EQ(feedback.messages[0], BalanceWarning(*r.balance, c.check.tolerances));
            EXPECT_NE(feedback.messages[0].find("first beyond the tolerance on day 401."),
                      std::string::npos)
                << feedback.messages[0];
            EXPECT_EQ(feedback.messagesBeforeEnd, 1u);
        } else {
            EXPECT_TRUE(feedback.messages.empty());
        }
        if (r.balance) {
            EXPECT_EQ(r.balance->Broken(), c.told);
        }
        if (&c == &cases[0]) {
            firstStates = r.states;
        } else {
            EXPECT_EQ(std::memcmp(&firstStates, &r.states, sizeof firstStates), 0);
        }
    }
}

// The annual summary's closures, computed from the output file alone, close every year of the
// example to the file's digits, and find slipped-in nitrogen in its year and element.
TEST(BalanceRun, SummaryClosesEveryYearFromTheOutputFile) {
    TempDir dir;
    const std::string path = dir.File("site.out");
    for (const double slipDay : {0.0, 400.0}) {
        SCOPED_TRACE(slipDay);
        NitrogenSlip slip(slipDay);
        OutputFileSink out(path, false);
        RunModelWithHook(ExampleSiteValues(), ExampleSpec({}), ExampleDrivers(), out, nullptr,
                         &slip)
            .ThrowIfFailed();
        const AnnualSummary s = SummariseOutputFile(path);
        ASSERT_EQ(s.years.size(), 4u);
        for (const AnnualRow& y : s.years) {
            for (const ElementBudget& b : Budgets()) {
                const YearBalance& e = y.balance[static_cast<std::size_t>(b.element)];
                std::cout << "year " << y.year << " " << b.name << " closure " << e.closure
                          << " of " << e.throughput << "\n";
                EXPECT_GT(e.throughput, 0);
                // Day 400 lies in the second year (days 367 to 732).
                if (slipDay > 0 && y.year == 2 && b.element == Element::Nitrogen) {
                    EXPECT_NEAR(e.closure, 1e-6, 1e-9);
                } else {
                    EXPECT_LT(std::fabs(e.Relative()), 1e-10) << b.name << " in year " << y.year;
                }
            }
        }
    }
}

}  // namespace
}  // namespace tesmo::testing
