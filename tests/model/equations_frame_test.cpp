// The evaluation frame: the yearly reset, the clamp of negative pools, held states, the
// discrete update's writes, the hand-back, what Derivs leaves alone and the faults.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "model/catalogue_index.h"
#include "model/equations.h"
#include "model/exceptions.h"
#include "support/realistic_site.h"

namespace tesmo {
namespace {

constexpr double kDay = 184;  // mid-year, away from the start time
constexpr double kSentinel = -123456.75;

class Frame : public ::testing::Test {
  protected:
    void SetUp() override {
        testing::FillRealisticSite(m);
        for (int i = 1; i <= kProcessCapacity; ++i)
            m.proc[i].value = kSentinel;
    }

    void Calc(double time, bool discrete) {
        ProcessCalcs(m.ctx, m.drive, m.par, m.stat, time, m.proc, discrete);
    }
    double P(int i) const { return m.proc[i].value; }
    double S(int i) const { return m.stat[i].value; }
    bool ProcessTableUntouched() const {
        for (int i = 1; i <= kProcessCapacity; ++i)
            if (m.proc[i].value != kSentinel) return false;
        return true;
    }

    testing::EquationTables m;
};

TEST_F(Frame, HandsBackEveryEntryAndNothingBeyond) {
    Calc(kDay, true);
    for (int i = 1; i <= m.ModelDef.NumProcesses; ++i) {
        EXPECT_NE(P(i), kSentinel) << m.proc[i].symbol;
        EXPECT_TRUE(std::isfinite(P(i))) << m.proc[i].symbol;
    }
    for (int i = m.ModelDef.NumProcesses + 1; i <= kProcessCapacity; ++i)
        EXPECT_EQ(P(i), kSentinel) << i;
}

TEST_F(Frame, DiscreteFlowsAreZeroWithoutTheUpdateAndPhenologyIsAlwaysZero) {
    Calc(kDay, false);
    for (int i : {pr::Pptr, pr::PptI, pr::Ppts, pr::Ms, pr::Pf, pr::Pw, pr::Pr})
        EXPECT_EQ(P(i), 0) << m.proc[i].symbol;

    Calc(kDay, true);  // a warm rainy day: rain and interception appear
    EXPECT_EQ(P(pr::Pptr), 4);
    EXPECT_GT(P(pr::PptI), 0);
    for (int i : {pr::Pf, pr::Pw, pr::Pr})
        EXPECT_EQ(P(i), 0);
}

TEST_F(Frame, WithoutResetOrClampASecondCallGivesTheSameTable) {
    Calc(kDay, false);
    const ProcessTable first = m.proc;
    const statearray states = m.stat;
    Calc(kDay, false);
    EXPECT_EQ(std::memcmp(&first, &m.proc, sizeof first), 0);
    EXPECT_EQ(std::memcmp(&states, &m.stat, sizeof states), 0);
}

TEST_F(Frame, NegativePoolIsUsedAsItIsAndStoredAsZero) {
    m.stat[st::Cl].value = -0.5;
    m.stat[st::Ws].value = -0.5;
    m.stat[st::Laieos].value = -0.5;  // not a pool: left alone
    Calc(kDay, false);
    EXPECT_DOUBLE_EQ(P(pr::fL), 1 - std::exp(-m.par[pa::sL].value * -0.5));
    EXPECT_EQ(S(st::Cl), 0);
    EXPECT_EQ(S(st::Ws), 0);
    EXPECT_EQ(S(st::Laieos), -0.5);
}

TEST_F(Frame, ResetAtTheStartTimeClearsTheYearButTheCallSeesTheOldSenescenceDays) {
    m.stat[st::Jdrs].value = 1;  // root litter season from day 1: on in a call that sees it
    m.stat[st::RfT].value = 90;
    Calc(m.ctx.StartTime, false);

    EXPECT_EQ(S(st::Jday), 1);
    EXPECT_EQ(S(st::DDa), 0);
    EXPECT_EQ(S(st::DDs), 0);
    for (int i :
         {st::PptT,      st::PptIT,     st::EtT,       st::QgT,       st::QwT,       st::DnT,
          st::PsT,       st::NPPT,      st::NPPFT,     st::NPPWT,     st::NPPRT,     st::tauNT,
          st::RPT,       st::lambdaCfT, st::lambdaCwT, st::lambdaCrT, st::lambdaNfT, st::lambdaNwT,
          st::lambdaNrT, st::lambdaCT,  st::lambdaNT,  st::RST,       st::NepT,      st::UNT,
          st::UnfixT,    st::NminT,     st::QnT,       st::MnT,       st::InnT}) {
        EXPECT_EQ(S(i), 0) << m.stat[i].symbol;
    }
    EXPECT_EQ(S(st::RfT), 90);  // not a yearly total
    EXPECT_EQ(S(st::qUnT), 9);
    for (int i : {st::Jdfs, st::Jdws, st::Jdrs})
        EXPECT_EQ(S(i), 999) << m.stat[i].symbol;

    // The equations ran on day 1 (the reset working copy) with the old root senescence day.
    EXPECT_EQ(P(pr::RFall), 1);
    EXPECT_EQ(P(pr::FGrow), 0);  // DDa reset to 0: below the foliage window
}

TEST_F(Frame, HeldStatesKeepTheirValueAndGetNoDerivative) {
    for (int i : {st::Cf, st::Jday, st::Wr, st::PptT, st::Jdws})
        m.stat[i].HoldConstant = true;
    Calc(m.ctx.StartTime, true);  // reset and discrete update in one call

    EXPECT_EQ(S(st::Jday), 185);  // neither reset to 1 nor moved on
    EXPECT_EQ(S(st::PptT), 480);
    EXPECT_EQ(S(st::Wr), 150);
    EXPECT_EQ(S(st::Jdws), 999);
    // A held Jday still reads 1 inside a reset call: before Jddstart, so the reset degree days
    // gain nothing.
    EXPECT_EQ(S(st::DDa), 0);
    for (int i : {st::Cf, st::Jday, st::Wr, st::PptT})
        EXPECT_EQ(P(i), 0) << m.proc[i].symbol;
    EXPECT_NE(P(st::Csw), 0);
}

TEST_F(Frame, HeldSenescenceDayIsStillSet) {
    m.stat[st::Jday].value = 250;  // past JlambdaStart
    m.stat[st::Jdfs].value = 999;
    m.stat[st::Jdfs].HoldConstant = true;
    m.drive[drv::Tamax].value = 6;
    m.drive[drv::Tamin].value = 2;  // Ta 4: at or below the foliage and wood thresholds (5)
    Calc(kDay, true);
    EXPECT_EQ(S(st::Jdfs), 251);
    EXPECT_EQ(S(st::Jdws), 251);
    EXPECT_EQ(S(st::Jdrs), 170);  // already set: left alone
}

TEST_F(Frame, YearRolloverFollowsTheTruncatedTimeModulo366) {
    struct Case {
        double time;
        bool rollover;
    };
    for (const Case c : {Case{365, false}, Case{365.99, false}, Case{366, true}, Case{366.7, true},
                         Case{367, false}, Case{732, true}}) {
        testing::EquationTables fresh;
        testing::FillRealisticSite(fresh);
        ProcessCalcs(fresh.ctx, fresh.drive, fresh.par, fresh.stat, c.time, fresh.proc, true);
        EXPECT_EQ(fresh.ctx.YearRollover, c.rollover) << c.time;
    }
}

TEST_F(Frame, RolloverMakesTheNextCallsStartAYear) {
    Calc(366, true);
    ASSERT_TRUE(m.ctx.YearRollover);
    EXPECT_EQ(S(st::Jday), 186);
    Calc(366.5, false);  // e.g. the integrator's calls of the next step, here on the table
    EXPECT_EQ(S(st::Jday), 1);
    EXPECT_EQ(S(st::Jdrs), 999);
    Calc(367, true);
    EXPECT_EQ(S(st::Jday), 2);
    EXPECT_FALSE(m.ctx.YearRollover);
}

TEST_F(Frame, DiscreteUpdateMovesTheDailyStatesFromTheWorkingCopies) {
    m.ctx.DiscreteStep = 2;
    Calc(kDay, true);
    const double rain = P(pr::Pptr) - P(pr::PptI) + P(pr::Ms);
    EXPECT_DOUBLE_EQ(S(st::Wr), 150 + rain * 2);
    EXPECT_EQ(S(st::Jday), 187);
    EXPECT_DOUBLE_EQ(S(st::DDa), 480 + P(pr::Ta) * 2);
    EXPECT_DOUBLE_EQ(S(st::DDs), 420 + 17 * 2);
    EXPECT_DOUBLE_EQ(S(st::PptT), 480 + 4 * 2);
    EXPECT_DOUBLE_EQ(S(st::PptIT), 55 + P(pr::PptI) * 2);
    EXPECT_DOUBLE_EQ(S(st::QwT), 405 + P(pr::PptI) * 2);
    EXPECT_DOUBLE_EQ(S(st::DnT), 0.55 + P(pr::Dn) * 2);
    // The borrowed increments never reach the process table.
    EXPECT_EQ(P(st::Jday), 0);
    EXPECT_EQ(P(st::PptT), 0);
}

TEST_F(Frame, ZeroFoliageNitrogenRaisesAndLeavesTheProcessTable) {
    m.stat[st::Nf].value = 0;
    EXPECT_THROW(Calc(m.ctx.StartTime, true), EZeroDivide);
    EXPECT_TRUE(ProcessTableUntouched());
    EXPECT_EQ(S(st::Jday), 1);  // the reset came before the fault and stays
    EXPECT_EQ(S(st::Wr), 150);  // the discrete update never ran
}

TEST_F(Frame, NegativeBaseWithFractionalExponentIsInvalid) {
    m.par[pa::PsiOmega].value = 1.5;  // Psif / PsiOmega < 0, raised to a fractional Aw
    EXPECT_THROW(Calc(kDay, false), EInvalidOp);
    EXPECT_TRUE(ProcessTableUntouched());
}

TEST_F(Frame, FaultInTheDiscreteUpdateKeepsTheWritesBeforeIt) {
    m.drive[drv::DNH4].value = 1e307;
    m.stat[st::DnT].value = 1.7e308;  // DnT + Dn overflows: the last of the writes
    EXPECT_THROW(Calc(kDay, true), EOverflow);
    EXPECT_TRUE(ProcessTableUntouched());
    EXPECT_EQ(S(st::Jday), 186);
    EXPECT_GT(S(st::QwT), 405);
    EXPECT_EQ(S(st::DnT), 1.7e308);
}

TEST_F(Frame, DerivsStoresNothingAndGivesTheDerivativesOfProcessCalcs) {
    m.stat[st::Cl].value = -0.5;
    m.stat[st::Cf].HoldConstant = true;
    m.stat[st::Jday].HoldConstant = true;
    StateVector y{};
    for (int i = 1; i <= m.ModelDef.NumStates; ++i)
        y[i] = m.stat[i].value;
    const statearray before = m.stat;

    StateVector dydt{};
    // A reset and a clamp, which shape the derivatives but are stored nowhere.
    Derivs(m.ctx, HeldStates(m.stat), m.drive, m.par, y, dydt, m.ctx.StartTime);
    EXPECT_EQ(std::memcmp(&before, &m.stat, sizeof before), 0);
    EXPECT_TRUE(ProcessTableUntouched());

    statearray copy = m.stat;
    ProcessTable processes{};
    ProcessCalcs(m.ctx, m.drive, m.par, copy, m.ctx.StartTime, processes, false);
    for (int i = 1; i <= m.ModelDef.NumStates; ++i)
        EXPECT_EQ(dydt[i], processes[i].value) << m.stat[i].symbol;
    EXPECT_EQ(dydt[st::Cf], 0);
    EXPECT_NE(dydt[st::Cr], 0);
}

// A context keeps the terms of the day's weather, the calendar and the parameters between
// evaluations; each must follow its arguments. After a warm-up evaluation, one input changes and
// the process table must be the bits that a new context gives.
TEST_F(Frame, KeptTermsFollowEveryInputTheyDependOn) {
    struct Change {
        const char* what;
        double* value;
        double to;
    };
    const Change changes[] = {
        {"Tamax", &m.drive[drv::Tamax].value, 3.5},
        {"Tamin", &m.drive[drv::Tamin].value, -9.25},
        {"Ts", &m.drive[drv::Ts].value, 17},
        {"Jday", &m.stat[st::Jday].value, 35},
        {"Deltad", &m.par[pa::Deltad].value, -62},
        {"TRmax", &m.par[pa::TRmax].value, 41},
        {"gammaU", &m.par[pa::gammaU].value, 0.2},
        {"Cwo", &m.par[pa::Cwo].value, 3000},
        {"sigmaLambdaR", &m.par[pa::sigmaLambdaR].value, 3},
        {"Q10XI", &m.par[pa::Q10XI].value, 2.5},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        testing::FillRealisticSite(m);
        EvalContext warm;
        statearray states = m.stat;
        ProcessTable warmed{};
        ProcessCalcs(warm, m.drive, m.par, states, kDay, warmed, false);
        *c.value = c.to;
        states = m.stat;
        ProcessCalcs(warm, m.drive, m.par, states, kDay, warmed, false);
        EvalContext fresh;
        states = m.stat;
        ProcessTable expected{};
        ProcessCalcs(fresh, m.drive, m.par, states, kDay, expected, false);
        EXPECT_EQ(std::memcmp(&warmed, &expected, sizeof warmed), 0);
    }
}

// A term whose computation faulted is not kept, so the same evaluation faults again: a kept
// value would skip the arithmetic that raised.
TEST_F(Frame, AFaultingDayFaultsEveryTime) {
    struct Case {
        const char* what;
        double Tamax, Tamin;
        bool zeroDivide;  // else overflow
    };
    const Case cases[] = {
        {"saturation pressure over a zero denominator", -237.3, -240, true},
        {"saturation pressure that overflows", 20, -237.31, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing::FillRealisticSite(m);
        m.drive[drv::Tamax].value = c.Tamax;
        m.drive[drv::Tamin].value = c.Tamin;
        for (int attempt = 0; attempt < 2; ++attempt) {
            if (c.zeroDivide) {
                EXPECT_THROW(Calc(kDay, false), EZeroDivide);
            } else {
                EXPECT_THROW(Calc(kDay, false), EOverflow);
            }
        }
    }
}

}  // namespace
}  // namespace tesmo
