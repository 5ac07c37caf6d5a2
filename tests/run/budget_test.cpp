// The budgets of the balance check against the equations: on every day of the example site's
// four years, and on variants of those days that reach the branches the site leaves alone,
// the pool derivatives of each element must sum to its inputs minus its losses, the discrete
// update must move exactly the precipitation minus the interception into the water pools (and
// into their cumulative totals) and no carbon or nitrogen, and the balance's account of the clamp
// must match what the evaluation does to negative pools.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>

#include "model/catalogue.h"

#include "run/balance.h"
#include "run/example_states.h"

namespace tesmo::testing {
namespace {

// A change to the example site's values that sends the equations down other branches.
struct Variant {
    const char* name;
    std::function<void(ParameterTable&, DriverTable&, statearray&)> apply;
};

const std::vector<Variant>& Variants() {
    static const std::vector<Variant> variants = {
        {"as run", [](ParameterTable&, DriverTable&, statearray&) {}},
        // Litter given by the drivers, larger than the model's and 0 for sapwood.
        {"prescribed litter",
         [](ParameterTable&, DriverTable& d, statearray&) {
             d[drv::DlambdaCF].value = 3;
             d[drv::DlambdaCSW].value = 0;
             d[drv::DlambdaCHW].value = 1.5;
             d[drv::DlambdaCR].value = 2;
             d[drv::DlambdaNF].value = 0.1;
             d[drv::DlambdaNSW].value = 0;
             d[drv::DlambdaNHW].value = 0.004;
             d[drv::DlambdaNR].value = 0.05;
         }},
        // A root zone close to wilting point: drought litter and translocation.
        {"drought",
         [](ParameterTable& p, DriverTable&, statearray& s) {
             s[st::Wr].value = p[pa::Womega].value + 0.02 * (p[pa::Wf].value - p[pa::Womega].value);
         }},
        // Uptake dear enough that the stand fixes nitrogen.
        {"fixation",
         [](ParameterTable& p, DriverTable&, statearray& s) {
             p[pa::gNfix].value = 0.002;
             s[st::qUnT].value = 2 * p[pa::qUnfix].value;
         }},
        // Soil organic matter short of nitrogen: immobilization, nitrogen-limited fluxes.
        {"nitrogen-poor soil",
         [](ParameterTable&, DriverTable&, statearray& s) { s[st::Na].value *= 0.05; }},
        // No heartwood carbon (its nitrogen litter is then 0) and a wet, thawing snowpack.
        {"no heartwood, snowpack",
         [](ParameterTable&, DriverTable& d, statearray& s) {
             s[st::Chw].value = 0;
             s[st::Ws].value = 40;
             d[drv::Tamax].value += 6;
         }},
        // Evapotranspiration into the dew: minimum above maximum temperature.
        {"negative ET", [](ParameterTable&, DriverTable& d,
                           statearray&) { d[drv::Tamin].value = d[drv::Tamax].value + 3; }},
    };
    return variants;
}

// Every branch that moves mass, by a process that is non-zero only on it.
const std::map<std::string, int>& BranchProcesses() {
    static const std::map<std::string, int> branches = {
        {"photosynthesis", pr::Ps},
        {"foliage growth", pr::Gcf},
        {"wood growth", pr::Gcsw},
        {"heartwood formation", pr::Gchw},
        {"root growth", pr::Gcr},
        {"foliage senescence", pr::lambdaCFs},
        {"wood senescence", pr::lambdaCSWs},
        {"root senescence", pr::lambdaCRs},
        {"drought litter", pr::lambdaCFD},
        {"root drought litter", pr::lambdaNRD},
        {"fixation", pr::Unfix},
        {"immobilization", pr::INH4},
        {"nitrification", pr::Fntri},
        {"leaching", pr::Qn},
        {"drainage", pr::DR},
        {"discharge", pr::Qg},
        {"rain", pr::Pptr},
        {"snow", pr::Ppts},
        {"interception", pr::PptI},
        {"snowmelt", pr::Ms},
        {"negative ET", pr::ET},
    };
    return branches;
}

class ExampleBudgets : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        site_ = new SiteValues(ExampleSiteValues());
        ExampleRunOptions o;
        o.keepSamples = true;
        samples_ = new std::vector<SiteSample>(RunSite(*site_, o).samples);
    }
    static void TearDownTestSuite() {
        delete samples_;
        delete site_;
    }

    static SiteValues* site_;
    static std::vector<SiteSample>* samples_;
};

SiteValues* ExampleBudgets::site_ = nullptr;
std::vector<SiteSample>* ExampleBudgets::samples_ = nullptr;

double Rate(const ProcessTable& p, int state) {
    return p[state].value;  // the derivative entries come first, in state order
}

// The size of an element's rates in this evaluation: the rounding of sums of them is measured
// against it.
double RateScale(const ProcessTable& p, Element e) {
    double scale = 0;
    for (int i = kFirstNamedProcess; i <= kNumProcesses; ++i) {
        if (ProcessUnits(i) == RateUnits(e)) scale += std::fabs(p[i].value);
    }
    return scale;
}

TEST_F(ExampleBudgets, PoolDerivativesSumToInputsMinusLosses) {
    ASSERT_EQ(samples_->size(), 1461u);
    std::map<std::string, int> hits;
    double worst[kNumElements] = {};
    for (const Variant& v : Variants()) {
        SCOPED_TRACE(v.name);
        for (const SiteSample& sample : *samples_) {
            ParameterTable par = site_->par;
            DriverTable drivers = sample.drivers;
            statearray states = sample.states;
            v.apply(par, drivers, states);
            const Evaluation e = Evaluate(par, drivers, states, sample.time, true);
            const ProcessTable& p = e.processes;
            for (const auto& [branch, process] : BranchProcesses()) {
                const bool on =
                    branch == "negative ET" ? p[process].value < 0 : p[process].value > 0;
                if (on) ++hits[branch];
            }

            for (const ElementBudget& b : tesmo::Budgets()) {
                double pools = 0;
                for (int i : b.pools)
                    pools += Rate(p, i);
                double net = 0;
                for (int i : b.inputTotals)
                    net += Rate(p, i);
                for (int d : b.inputDrivers)
                    net += drivers[d].value;
                for (int i : b.lossTotals)
                    net -= Rate(p, i);
                const double scale = RateScale(p, b.element);
                const double residual = std::fabs(pools - net);
                ASSERT_LE(residual, 1e-14 * scale)
                    << b.name << " on day " << sample.time << ": pools " << pools
                    << ", inputs - losses " << net;
                worst[static_cast<int>(b.element)] =
                    std::max(worst[static_cast<int>(b.element)], residual / scale);
            }
        }
    }
    for (const auto& [branch, process] : BranchProcesses())
        EXPECT_GT(hits[branch], 0) << branch << " never happened";
    std::cout << "largest residual / rate scale: carbon " << worst[0] << ", nitrogen " << worst[1]
              << ", water " << worst[2] << "\n";
}

TEST_F(ExampleBudgets, DiscreteUpdateMovesPrecipitationMinusInterceptionAndNothingElse) {
    for (double discreteStep : {1.0, 2.0}) {
        for (const Variant& v : Variants()) {
            SCOPED_TRACE(v.name);
            for (const SiteSample& sample : *samples_) {
                ParameterTable par = site_->par;
                DriverTable drivers = sample.drivers;
                statearray states = sample.states;
                v.apply(par, drivers, states);
                const Evaluation e =
                    Evaluate(par, drivers, states, sample.time, true, discreteStep);
                const ProcessTable& p = e.processes;
                // All of the day's precipitation, as rain or as snow.
                ASSERT_EQ(p[pr::Pptr].value + p[pr::Ppts].value, drivers[drv::Ppt].value);

                for (const ElementBudget& b : tesmo::Budgets()) {
                    double jump = 0;
                    double size = 0;
                    for (int i : b.pools) {
                        jump += e.statesAfter[i].value - states[i].value;
                        size += std::fabs(states[i].value);
                    }
                    double net = 0;
                    for (int q : b.discreteInputs)
                        net += p[q].value * discreteStep;
                    for (int q : b.discreteLosses)
                        net -= p[q].value * discreteStep;
                    ASSERT_NEAR(jump, net, 4e-16 * (size + std::fabs(net)))
                        << b.name << " on day " << sample.time;
                    // The totals that output rows carry of the same inputs and losses.
                    double totals = 0;
                    double totalsSize = 0;
                    for (auto [list, sign] : {std::pair{b.discreteInputTotals, 1},
                                              std::pair{b.discreteLossTotals, -1}}) {
                        for (int i : list) {
                            totals += sign * (e.statesAfter[i].value - states[i].value);
                            totalsSize += std::fabs(e.statesAfter[i].value);
                        }
                    }
                    ASSERT_NEAR(totals, net, 4e-16 * (totalsSize + std::fabs(net)))
                        << b.name << " totals on day " << sample.time;
                    if (b.discreteInputs.empty()) {
                        ASSERT_EQ(jump, 0) << b.name << " on day " << sample.time;
                    }
                }
            }
        }
    }
}

// The balance books the clamp from the values before the evaluation; the evaluation must have
// done exactly that to the table, with and without the discrete update.
TEST_F(ExampleBudgets, BalanceAccountsForTheClampAsTheEvaluationDoesIt) {
    const SiteSample& winter = (*samples_)[20];
    statearray states = winter.states;
    states[st::Wg].value = -3;
    states[st::Ws].value = -2;
    states[st::Nh].value = -0.5;
    states[st::Cs].value = -7;
    for (bool discrete : {false, true}) {
        SCOPED_TRACE(discrete ? "discrete update" : "no discrete update");
        const Evaluation e = Evaluate(site_->par, winter.drivers, states, winter.time, discrete);
        MassBalance balance;
        balance.Start(states, winter.time);
        balance.AfterEvaluation(e.statesAfter, e.processes, discrete, 1, winter.time);
        const BalanceReport r = balance.Report();
        EXPECT_EQ(r[Element::Carbon].clamp, 7);
        EXPECT_EQ(r[Element::Nitrogen].clamp, 0.5);
        // The snowpack is written again by the discrete update from its negative value.
        EXPECT_EQ(r[Element::Water].clamp, discrete ? 3 : 5);
        for (const ElementBalance& element : r.elements) {
            EXPECT_NEAR(element.closure, 0, 1e-12);
            EXPECT_TRUE(element.withinTolerance);
        }
        EXPECT_DOUBLE_EQ(r[Element::Water].firstClamp, winter.time);
    }
}

// The yearly reset clears totals and counters but leaves every pool alone.
TEST_F(ExampleBudgets, YearlyResetLeavesThePools) {
    const SiteSample& day = (*samples_)[200];
    // An evaluation at the start time resets the year.
    const Evaluation e =
        Evaluate(site_->par, day.drivers, day.states, day.time, false, 1, day.time);
    ASSERT_EQ(e.statesAfter[st::PsT].value, 0);
    for (const ElementBudget& b : tesmo::Budgets()) {
        for (int i : b.pools)
            EXPECT_EQ(e.statesAfter[i].value, day.states[i].value) << ProcessSymbol(i);
    }
}

}  // namespace
}  // namespace tesmo::testing
