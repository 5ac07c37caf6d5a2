// The adaptive Runge-Kutta integrator on an equation with a known solution and on the model's
// own equations.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "integrator/integrator.h"
#include "model/catalogue_index.h"
#include "model/equations.h"
#include "model/exceptions.h"
#include "support/realistic_site.h"

namespace tesmo {
namespace {

constexpr double kDay = 184;  // mid-year: no call starts a new year
constexpr double kEps = 1e-8;

// dy/dt = -k y for each of n decay rates: y(t) = y0 exp(-k (t - t0)), with the error control
// keeping the error of each step near eps relative to max(|y|, eps).
TEST(KnownSolution, ExponentialDecayWithinTheToleranceAndCountsItsWork) {
    constexpr int n = 3;
    const double k[n + 1] = {0, 0.1, 1, 5};
    long calls = 0;
    auto decay = [&](const StateVector& y, StateVector& dydt, double) {
        ++calls;
        for (int i = 1; i <= n; ++i)
            dydt[i] = -k[i] * y[i];
    };
    const RightHandSide f(decay);
    long previousSteps = 0;
    for (const double eps : {1e-4, 1e-8}) {
        SCOPED_TRACE(eps);
        StateVector y{};
        for (int i = 1; i <= n; ++i)
            y[i] = 2;
        double h1 = 1;
        IntegratorStats stats;
        const long before = calls;
        ODEIntegrator(f, y, n, h1, 0, 3, eps, 1e-9, stats);
        for (int i = 1; i <= n; ++i) {
            const double exact = 2 * std::exp(-k[i] * 3);
            EXPECT_NEAR(y[i], exact, 20 * eps * std::max(exact, eps)) << "k = " << k[i];
        }
        // One evaluation per step, ten per attempt (three in each of three RK4 steps and one at
        // the midpoint).
        const long steps = stats.goodSteps + stats.badSteps;
        EXPECT_EQ(stats.evaluations, calls - before);
        EXPECT_EQ((stats.evaluations - steps) % 10, 0);
        EXPECT_GE(stats.evaluations - steps, 10 * steps);
        EXPECT_GT(steps, previousSteps);  // a tighter tolerance takes more steps
        EXPECT_GT(h1, 0);
        previousSteps = steps;
    }
}

class Integrator : public ::testing::Test {
  protected:
    void SetUp() override { testing::FillRealisticSite(m); }

    StateVector States() const {
        StateVector y{};
        for (int i = 1; i <= n; ++i)
            y[i] = m.stat[i].value;
        return y;
    }
    void HoldAllBut(int free) {
        for (int i = 1; i <= n; ++i)
            m.stat[i].HoldConstant = i != free;
    }
    // Integrates y from x1 to x2 as the run does.
    void Integrate(StateVector& y, double& h1, double x1, double x2, double eps = kEps,
                   double hmin = 1e-6) {
        IntegratorStats stats;
        ODEIntegrator(f, y, n, h1, x1, x2, eps, hmin, stats);
        nok = stats.goodSteps;
        nbad = stats.badSteps;
    }

    testing::EquationTables m;
    const int n = m.ModelDef.NumStates;
    long nok = -1;
    long nbad = -1;
    // The model's equations on the tables as they are at each call.
    std::function<void(const StateVector&, StateVector&, double)> derivs =
        [this](const StateVector& y, StateVector& dydt, double x) {
            Derivs(m.ctx, HeldStates(m.stat), m.drive, m.par, y, dydt, x);
        };
    RightHandSide f{derivs};
};

TEST_F(Integrator, EmptyIntervalFailsInTheQualityControlAndChangesNothing) {
    StateVector y = States();
    const StateVector start = y;
    double h1 = 1;
    try {
        Integrate(y, h1, kDay, kDay);
        FAIL() << "no exception";
    } catch (const EIntStepTooSmall& e) {
        EXPECT_EQ(e.Message(), "Step size too small in routine RKQualityControl");
    }
    EXPECT_EQ(y, start);
    EXPECT_EQ(h1, 1);
}

TEST_F(Integrator, ZeroDerivativesAreAcceptedAtOnceAndTheStepGrowsFourfold) {
    HoldAllBut(0);
    StateVector y = States();
    const StateVector start = y;
    double h1 = 0.25;
    Integrate(y, h1, kDay, kDay + 1);
    // 0.25 accepted, 1 proposed and clipped to the remaining 0.75, 3 proposed.
    EXPECT_EQ(nok, 2);
    EXPECT_EQ(nbad, 0);
    EXPECT_EQ(h1, 3);
    EXPECT_EQ(y, start);
}

TEST_F(Integrator, HeldStateIsExactAndTheOthersMove) {
    m.stat[st::Cf].HoldConstant = true;
    StateVector y = States();
    double h1 = 1;
    Integrate(y, h1, kDay, kDay + 1);
    EXPECT_EQ(y[st::Cf], m.stat[st::Cf].value);
    EXPECT_NE(y[st::Csw], m.stat[st::Csw].value);
    EXPECT_NE(y[st::Cl], m.stat[st::Cl].value);
    EXPECT_GE(nok, 1);
    EXPECT_GT(h1, 0);
}

TEST_F(Integrator, BackwardIntegrationRetracesTheForwardOne) {
    const StateVector start = States();
    StateVector y = start;
    double h1 = 1;
    Integrate(y, h1, kDay, kDay + 1);
    const StateVector forward = y;
    h1 = 1;
    Integrate(y, h1, kDay + 1, kDay);
    EXPECT_LT(h1, 0);  // the proposed step keeps the direction
    EXPECT_GE(nok, 1);
    for (int i = 1; i <= n; ++i) {
        EXPECT_NEAR(y[i], start[i], 1e-6 * (std::fabs(start[i]) + 1)) << m.stat[i].symbol;
    }
    EXPECT_NE(forward[st::Cl], start[st::Cl]);
}

// Only ammonium moves, in a first-order decay of about a third per day (nitrification, uptake
// and immobilization are linear in a small pool).
class AmmoniumDecay : public Integrator {
  protected:
    void SetUp() override {
        Integrator::SetUp();
        HoldAllBut(st::Nnh4);
        m.drive[drv::DNH4].value = 0;
        m.par[pa::aA].value = 0;
        m.par[pa::aH].value = 0;
        m.par[pa::aNtri].value = 0.001;
    }
    // Steps needed for one day starting from `pool`.
    int StepsFrom(double pool) {
        m.stat[st::Nnh4].value = pool;
        StateVector y = States();
        double h1 = 1;
        Integrate(y, h1, kDay, kDay + 1);
        EXPECT_LT(y[st::Nnh4], pool * 0.8);
        EXPECT_GT(y[st::Nnh4], pool * 0.65);
        return nok + nbad;
    }
};

TEST_F(AmmoniumDecay, StatesBelowEpsAreMeasuredAgainstEps) {
    // Relative to its own size the one-day step errs by far more than eps; against the floor
    // of eps it is well within it.
    EXPECT_EQ(StepsFrom(1e-12), 1);
    EXPECT_EQ(nbad, 0);
    EXPECT_GT(StepsFrom(1e-3), 1);
}

TEST_F(Integrator, DivisionByZeroHalvesTheStep) {
    // Only foliage carbon moves, at exactly -1 per day (maintenance respiration of 1 g N at
    // HR = 1, all structural), so a one-day step from 1 lands on exactly 0, where the C:N
    // ratios divide by zero. Half a day does not.
    HoldAllBut(st::Cf);
    m.stat[st::Cf].value = 1;
    m.stat[st::Nf].value = 1;
    m.par[pa::rm].value = 1;
    m.par[pa::qFmin].value = 1e-9;
    m.par[pa::sL].value = 0;
    m.par[pa::gf].value = 0;
    m.drive[drv::Tamax].value = m.par[pa::TRopt].value;
    m.drive[drv::Tamin].value = m.par[pa::TRopt].value;

    StateVector y = States();
    StateVector dydx{};
    Derivs(m.ctx, HeldStates(m.stat), m.drive, m.par, y, dydx, kDay);
    ASSERT_EQ(dydx[st::Cf], -1);

    StateVector yscal{};
    yscal.fill(1);
    double x = kDay;
    double hdid = 0;
    double hnext = 0;
    RKQualityControl(f, y, dydx, n, x, 1, kEps, yscal, hdid, hnext);
    EXPECT_EQ(hdid, 0.5);
    EXPECT_EQ(x, kDay + 0.5);
    EXPECT_EQ(y[st::Cf], 0.5);
    EXPECT_EQ(hnext, 2);  // linear: no error, so four times the step
}

TEST_F(Integrator, RepeatedDivisionByZeroEndsInStepTooSmall) {
    // eps = 0 divides every scaled error by zero: the step halves until it no longer moves x.
    StateVector y = States();
    StateVector dydx{};
    Derivs(m.ctx, HeldStates(m.stat), m.drive, m.par, y, dydx, kDay);
    StateVector yscal{};
    yscal.fill(1);
    double x = kDay;
    double hdid = -1;
    double hnext = -1;
    try {
        RKQualityControl(f, y, dydx, n, x, 1, 0, yscal, hdid, hnext);
        FAIL() << "no exception";
    } catch (const EIntStepTooSmall& e) {
        EXPECT_EQ(e.Message(), "Step size too small in routine RKQualityControl");
    }
    EXPECT_EQ(hdid, -1);
}

TEST_F(Integrator, OtherFaultsPassThroughUnchanged) {
    StateVector y = States();
    double h1 = 1;
    m.par[pa::PsiOmega].value = 1.5;  // negative base, fractional exponent
    EXPECT_THROW(Integrate(y, h1, kDay, kDay + 1), EInvalidOp);

    // No error at all and eps = 0: 0 / 0 is invalid, not a division by zero.
    m.par[pa::PsiOmega].value = -1.5;
    HoldAllBut(0);
    EXPECT_THROW(Integrate(y, h1, kDay, kDay + 1, 0), EInvalidOp);
    EXPECT_EQ(h1, 1);
}

TEST_F(Integrator, ProposedStepBelowTheMinimumFails) {
    StateVector y = States();
    const StateVector start = y;
    double h1 = 1;
    try {
        Integrate(y, h1, kDay, kDay + 10, kEps, 100);
        FAIL() << "no exception";
    } catch (const EIntStepTooSmall& e) {
        EXPECT_EQ(e.Message(), "Step size too small in routine ODEIntegrator");
    }
    EXPECT_EQ(y, start);
    EXPECT_EQ(h1, 1);
}

TEST_F(Integrator, QualityControlExtrapolatesWithTheEightDecimalFactor) {
    const StateVector y0 = States();
    StateVector dydx0{};
    Derivs(m.ctx, HeldStates(m.stat), m.drive, m.par, y0, dydx0, kDay);

    // Two half steps and one full step, by hand.
    StateVector half{};
    StateVector mid{};
    StateVector twoHalves{};
    StateVector full{};
    RK4Step(f, y0, dydx0, n, kDay, 0.5, half);
    Derivs(m.ctx, HeldStates(m.stat), m.drive, m.par, half, mid, kDay + 0.5);
    RK4Step(f, half, mid, n, kDay + 0.5, 0.5, twoHalves);
    RK4Step(f, y0, dydx0, n, kDay, 1, full);

    StateVector y = y0;
    StateVector dydx = dydx0;
    StateVector yscal{};
    yscal.fill(1e6);  // loose enough to accept the full day
    double x = kDay;
    double hdid = 0;
    double hnext = 0;
    RKQualityControl(f, y, dydx, n, x, 1, kEps, yscal, hdid, hnext);
    ASSERT_EQ(hdid, 1);
    EXPECT_EQ(x, kDay + 1);
    EXPECT_EQ(dydx, mid);  // the midpoint derivatives, not those at the new x
    bool differsFromFifteenth = false;
    for (int i = 1; i <= n; ++i) {
        const double error = twoHalves[i] - full[i];
        EXPECT_EQ(y[i], twoHalves[i] + 0.06666666 * error) << m.stat[i].symbol;
        if (y[i] != twoHalves[i] + error / 15) differsFromFifteenth = true;
    }
    EXPECT_TRUE(differsFromFifteenth);
}

}  // namespace
}  // namespace tesmo
