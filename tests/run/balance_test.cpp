// The balance accounting on synthetic tables: a small stand whose pools and totals move as an
// integrator and the end-of-step evaluation would move them, with faults injected on purpose.
#include "run/balance.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include "model/catalogue_index.h"

namespace tesmo {
namespace {

using ::testing::HasSubstr;

// One day of a stand: photosynthesis into the labile pool, plant and soil respiration, litter
// from foliage to soil, deposition and leaching of nitrogen, evapotranspiration and discharge,
// and the discrete update's rain less interception.
struct Day {
    // Carbon per day: photosynthesis 12 in, plant respiration 5 and soil respiration 4 out. That
    // gives a net +3 and a throughput of 21. Litter moves 2 between pools and crosses no boundary.
    double ps = 12, rp = 5, rs = 4, litter = 2;
    // Nitrogen throughput per day is 0.003 + 0.001 = 0.004, which scales the injected faults
    // below.
    double deposition = 0.003, leaching = 0.001;
    // Water per day: rain 6 in; evapotranspiration 3, discharge 1 and interception 1 out. That
    // gives inputs 6 and losses 5.
    double et = 3, qg = 1, rain = 6, interception = 1;
    double extraCarbon = 0;    // created from nothing in the integration, a fault
    double extraNitrogen = 0;  // likewise
};

// Holds states, processes and drivers and advances them one day at a time. It calls MassBalance in
// the order a run would: Start once, then AfterIntegration and AfterEvaluation for each step.
class Stand {
  public:
    Stand() {
        // The totals PsT, RPT and RST start well above zero. The balance must book only their
        // growth, such as PsT's 12 a day, not their level.
        const std::pair<int, double> pools[] = {
            {st::Cf, 300}, {st::Csw, 4000}, {st::Chw, 7000}, {st::Cr, 200},  {st::Cl, 700},
            {st::Cs, 450}, {st::Ce, 250},   {st::Ci, 1600},  {st::Ch, 8400}, {st::Nf, 10},
            {st::Nsw, 34}, {st::Nhw, 56},   {st::Nr, 6},     {st::Nl, 45},   {st::Na, 88},
            {st::Nh, 420}, {st::Nnh4, 4},   {st::Nno3, 0.8}, {st::Wr, 260},  {st::Wg, 48},
            {st::Ws, 0},   {st::PsT, 500},  {st::RPT, 300},  {st::RST, 200}};
        for (const auto& [i, v] : pools)
            states[i].value = v;
        // Every process slot from 1 to kProcessCapacity is cleared, so AfterEvaluation reads zero
        // for the processes Step does not set.
        for (int i = 1; i <= kProcessCapacity; ++i)
            processes[i].value = 0;
        // Only the two deposition drivers are given values; Step rewrites them before each
        // booking.
        drivers[drv::DNH4].value = 0;
        drivers[drv::DNO3].value = 0;
    }

    // Each test calls this once before its first Step, handing MassBalance the starting pools and
    // time.
    void Start(MassBalance& b) { b.Start(states, time); }

    // A daily step: integration, then the evaluation with the discrete update.
    void Step(MassBalance& b, const Day& d) {
        auto& s = states;
        // Cl gets photosynthesis less plant respiration, while soil respiration leaves Ch. Any
        // extraCarbon lands here with no total to account for it.
        s[st::Cl].value += d.ps - d.rp + d.extraCarbon;
        s[st::Ch].value -= d.rs;
        s[st::Cf].value -= d.litter;
        s[st::Cs].value += d.litter;
        s[st::PsT].value += d.ps;
        s[st::RPT].value += d.rp;
        s[st::RST].value += d.rs;
        // Deposition has no total state and reaches the balance only through these drivers. They
        // are split 0.4 and 0.6 so they sum to d.deposition, which is also what Nnh4 gains.
        drivers[drv::DNH4].value = 0.4 * d.deposition;
        drivers[drv::DNO3].value = 0.6 * d.deposition;
        s[st::Nnh4].value += d.deposition + d.extraNitrogen;
        s[st::Nno3].value -= d.leaching;
        s[st::QnT].value += d.leaching;
        s[st::Wr].value -= d.et;
        s[st::Wg].value -= d.qg;
        s[st::EtT].value += d.et;
        s[st::QgT].value += d.qg;
        // AfterIntegration gets the step's start and end times, t and t + 1, before the evaluation
        // changes anything.
        b.AfterIntegration(states, drivers, time, time + 1);

        time += 1;
        // The evaluation runs at the new time. Rain and interception are set as processes and
        // applied directly to Wr, the discrete update that AfterEvaluation's true argument
        // announces.
        processes[pr::Pptr].value = d.rain;
        processes[pr::PptI].value = d.interception;
        s[st::Wr].value += d.rain - d.interception;
        b.AfterEvaluation(states, processes, true, 1, time);
    }

    statearray states;
    ProcessTable processes;
    DriverTable drivers;
    // Starts at 1, so after n steps it is n + 1, for example 31 after 30 steps.
    double time = 1;
};

TEST(MassBalance, ClosesAStandThatConservesMass) {
    Stand stand;
    MassBalance balance;
    stand.Start(balance);
    for (int day = 0; day < 30; ++day)
        stand.Step(balance, Day{});
    const BalanceReport r = balance.Report();
    EXPECT_EQ(r.time, 31);
    EXPECT_FALSE(r.Broken());

    // Thirty identical days give carbon inputs 30 × 12 = 360, losses 30 × 9 = 270, storage +90 and
    // throughput 30 × 21 = 630.
    const ElementBalance& c = r[Element::Carbon];
    EXPECT_DOUBLE_EQ(c.inputs, 30 * 12);
    EXPECT_DOUBLE_EQ(c.losses, 30 * 9);
    EXPECT_DOUBLE_EQ(c.StorageChange(), 30 * 3);
    EXPECT_DOUBLE_EQ(c.throughput, 30 * 21);
    const ElementBalance& n = r[Element::Nitrogen];
    EXPECT_NEAR(n.inputs, 30 * 0.003, 1e-15);
    EXPECT_NEAR(n.losses, 30 * 0.001, 1e-15);
    const ElementBalance& w = r[Element::Water];
    EXPECT_DOUBLE_EQ(w.inputs, 30 * 6);
    EXPECT_DOUBLE_EQ(w.losses, 30 * 5);
    for (const ElementBalance& e : r.elements) {
        EXPECT_TRUE(e.checked);
        EXPECT_TRUE(e.withinTolerance);
        EXPECT_LE(std::fabs(e.closure), 1e-15 * e.storage);  // rounding
        EXPECT_EQ(e.clamp, 0);
        EXPECT_TRUE(std::isnan(e.firstBreak));
        EXPECT_TRUE(std::isnan(e.firstClamp));
    }
    EXPECT_EQ(BalanceWarning(r), "");
}

TEST(MassBalance, NamesTheElementAndDayOfAnInjectedFlux) {
    struct Case {
        const char* name;
        Day faulty;
        Element element;
        bool caught;
    };
    Day carbon;
    carbon.extraCarbon = 1e-3;  // 5e-5 of a day's throughput
    Day nitrogen;
    nitrogen.extraNitrogen = 1e-9;  // 2.5e-7 of a day's throughput
    Day tiny;
    tiny.extraCarbon = 1e-9;  // 5e-11 of a day's throughput: within 1e-8
    const Case cases[] = {{"carbon", carbon, Element::Carbon, true},
                          {"nitrogen", nitrogen, Element::Nitrogen, true},
                          {"below the tolerance", tiny, Element::Carbon, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Stand stand;
        MassBalance balance;
        stand.Start(balance);
        // The fault goes into step index 12, which runs from day 13 to 14. The worst step and the
        // first break therefore fall on 14.
        for (int day = 0; day < 20; ++day)
            stand.Step(balance, day == 12 ? c.faulty : Day{});
        const BalanceReport r = balance.Report();
        EXPECT_EQ(r.Broken(), c.caught);
        for (const ElementBudget& b : Budgets()) {
            const ElementBalance& e = r[b.element];
            // Only the faulty element of a caught case may leave tolerance or carry a first break.
            // A fault below tolerance still shows in closure and worstStep.
            const bool faulty = c.caught && b.element == c.element;
            EXPECT_EQ(e.withinTolerance, !faulty) << b.name;
            EXPECT_EQ(std::isnan(e.firstBreak), !faulty) << b.name;
        }
        const ElementBalance& e = r[c.element];
        const double extra = c.faulty.extraCarbon + c.faulty.extraNitrogen;
        EXPECT_NEAR(e.closure, extra, 1e-12);
        EXPECT_NEAR(e.worstStep, extra, 1e-12);
        EXPECT_EQ(e.worstStepTime, 14);  // the step from day 13 to 14
        if (c.caught) {
            EXPECT_EQ(e.firstBreak, 14);
            EXPECT_THAT(BalanceWarning(r), HasSubstr(std::string(BudgetOf(c.element).name) +
                                                     " balance does not close"));
            EXPECT_THAT(BalanceWarning(r), HasSubstr("on day 14."));
        }
    }
}

TEST(MassBalance, CountsTheClampAndTheDiscreteRewriteOfWaterPools) {
    Stand stand;
    MassBalance balance;
    stand.Start(balance);
    // After one ordinary day, Cf is 298, Wg 47 and Wr 262. The drying step below drives all three
    // negative.
    stand.Step(balance, Day{});

    // The integration leaves three pools negative; the evaluation sets foliage carbon and
    // groundwater to 0 but writes the root zone again from its negative value.
    Day drying;
    drying.litter = 302;
    drying.qg = 50;
    drying.et = 300;
    auto& s = stand.states;
    // The drivers are cleared so this hand-made step books no deposition left over from the
    // previous Step.
    stand.drivers[drv::DNH4].value = 0;
    stand.drivers[drv::DNO3].value = 0;
    s[st::Cf].value -= drying.litter;
    s[st::Cs].value += drying.litter;
    s[st::Wr].value -= drying.et;
    s[st::Wg].value -= drying.qg;
    s[st::EtT].value += drying.et;
    s[st::QgT].value += drying.qg;
    // The results are Cf 298 − 302 = −4, Wg 47 − 50 = −3 and Wr 262 − 300 = −38.
    balance.AfterIntegration(s, stand.drivers, 2, 3);
    ASSERT_EQ(s[st::Cf].value, -4);
    ASSERT_EQ(s[st::Wg].value, -3);
    const double rootZone = s[st::Wr].value;
    ASSERT_LT(rootZone, 0);
    // Raising Cf and Wg to 0 adds 4 carbon and 3 water that no flux brought. The balance books
    // them as clamp, keeping closure at 0.
    s[st::Cf].value = 0;
    s[st::Wg].value = 0;
    s[st::Wr].value = rootZone + 5;  // rain 6 less interception 1
    // The processes still hold the first Step's rain 6 and interception 1, matching the +5 written
    // to Wr. Wr's negative value is therefore carried, not clamped, and the water clamp stays 3.
    balance.AfterEvaluation(s, stand.processes, true, 1, 3);

    const BalanceReport r = balance.Report();
    EXPECT_EQ(r[Element::Carbon].clamp, 4);
    EXPECT_EQ(r[Element::Carbon].firstClamp, 3);
    EXPECT_EQ(r[Element::Water].clamp, 3);
    EXPECT_EQ(r[Element::Nitrogen].clamp, 0);
    for (const ElementBalance& e : r.elements) {
        EXPECT_NEAR(e.closure, 0, 1e-11);
        EXPECT_TRUE(e.withinTolerance);
    }
    EXPECT_THAT(BalanceLines(r), HasSubstr("Carbon closure"));
    EXPECT_THAT(BalanceLines(r), HasSubstr("clamp 4 g C m-2 from day 3 on"));

    // Without the discrete update the root zone's clamp stays.
    MassBalance without;
    // Wr starts at −2 and is raised to 0 by an evaluation flagged as having no discrete update, so
    // the 2 is booked as clamp.
    Stand dry;
    dry.states[st::Wr].value = -2;
    dry.Start(without);
    dry.states[st::Wr].value = 0;
    without.AfterEvaluation(dry.states, dry.processes, false, 1, 1);
    EXPECT_EQ(without.Report()[Element::Water].clamp, 2);
}

TEST(MassBalance, YearlyResetOfTheTotalsLosesNothing) {
    Stand stand;
    MassBalance balance;
    stand.Start(balance);
    for (int day = 0; day < 10; ++day) {
        stand.Step(balance, Day{});
        // Zeroing the totals mid-run and reporting it through a second AfterEvaluation must not
        // look like a loss. Carbon inputs stay 10 × 12 = 120.
        if (day == 4) {
            // The evaluation starts a new year: the totals go back to 0.
            for (int t : {st::PsT, st::RPT, st::RST, st::QnT, st::EtT, st::QgT})
                stand.states[t].value = 0;
            balance.AfterEvaluation(stand.states, stand.processes, false, 1, stand.time);
        }
    }
    const BalanceReport r = balance.Report();
    EXPECT_DOUBLE_EQ(r[Element::Carbon].inputs, 120);
    EXPECT_DOUBLE_EQ(r[Element::Water].losses, 10 * 5);
    EXPECT_FALSE(r.Broken());
}

TEST(MassBalance, BooksThePeriodicResetOfMarkedStates) {
    Stand stand;
    MassBalance balance;
    stand.Start(balance);
    // One day takes Cl from 700 to 707; setting it back and reporting via AfterStateReset books a
    // reset of −7.
    stand.Step(balance, Day{});
    stand.states[st::Cl].value = 700;  // back to its start value
    // PsT also falls back from 512 to 500, yet carbon inputs come to 2 × 12 = 24. A total's drop
    // at a reset is therefore not booked as negative input.
    stand.states[st::PsT].value = 500;
    balance.AfterStateReset(stand.states, stand.time);
    stand.Step(balance, Day{});
    const BalanceReport r = balance.Report();
    EXPECT_DOUBLE_EQ(r[Element::Carbon].reset, -7);
    EXPECT_DOUBLE_EQ(r[Element::Carbon].inputs, 24);
    // The reset's size counts toward throughput: 2 × 21 + 7 = 49.
    EXPECT_DOUBLE_EQ(r[Element::Carbon].throughput, 2 * 21 + 7);
    EXPECT_FALSE(r.Broken());
    EXPECT_THAT(BalanceLines(r), HasSubstr("reset -7 g C m-2"));
}

TEST(MassBalance, HeldPoolOrTotalLeavesItsElementUnchecked) {
    // A held pool, Cl, and a held total, RST, each take carbon out of the check, while the 5
    // injected would otherwise break it.
    for (int held : {st::Cl, st::RST}) {
        Stand stand;
        stand.states[held].HoldConstant = true;
        MassBalance balance;
        stand.Start(balance);
        Day day;
        day.extraCarbon = 5;  // what a held pool would absorb
        stand.Step(balance, day);
        const BalanceReport r = balance.Report();
        EXPECT_FALSE(r[Element::Carbon].checked);
        EXPECT_EQ(r[Element::Carbon].heldState, held);
        EXPECT_TRUE(r[Element::Carbon].withinTolerance);
        EXPECT_TRUE(r[Element::Nitrogen].checked);
        EXPECT_FALSE(r.Broken());
        EXPECT_EQ(BalanceWarning(r), "");
        EXPECT_THAT(BalanceLines(r), HasSubstr("not checked"));
    }
}

TEST(MassBalance, RoundingWithoutThroughputIsNoBreakButNotANumberIs) {
    // Nothing crosses the boundary; the pools change by rounding only.
    Stand stand;
    MassBalance balance;
    stand.Start(balance);
    // The ten zeros cover every flux; the two fault fields keep their default 0.
    Day still{0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    // A relative change of 1e-15 in Ch with zero throughput must not count as a break, though
    // there is no throughput to measure it against.
    stand.states[st::Ch].value *= 1 + 1e-15;
    stand.Step(balance, still);
    EXPECT_FALSE(balance.Report().Broken());

    // A NaN pool breaks nitrogen on the second step, from day 2 to 3, while carbon stays within
    // tolerance.
    stand.states[st::Nh].value = std::nan("");
    stand.Step(balance, still);
    const BalanceReport r = balance.Report();
    EXPECT_TRUE(r.Broken());
    EXPECT_EQ(r[Element::Nitrogen].firstBreak, 3);
    EXPECT_TRUE(r[Element::Carbon].withinTolerance);
}

TEST(MassBalance, ToleranceIsSettablePerElement) {
    BalanceTolerances loose;
    // The order follows the Element index. Only the first, carbon's, is loose enough for the
    // injected 1e-3 over a day's throughput of about 21, which is about 5e-5.
    loose.relative = {1e-3, 1e-8, 1e-6};
    Stand stand;
    MassBalance balance(loose);
    stand.Start(balance);
    Day day;
    day.extraCarbon = 1e-3;
    stand.Step(balance, day);
    EXPECT_FALSE(balance.Report().Broken());
}

}  // namespace
}  // namespace tesmo
