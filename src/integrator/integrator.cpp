#include "integrator/integrator.h"

#include <cmath>

#include "model/exceptions.h"
#include "model/numerics.h"

// The vector loops run four doubles wide where the processor can (AVX2) and two wide elsewhere.
// AVX2 brings no fused multiply-add, so every element is computed by the same operations in the
// same order on every processor, and the results are the same to the bit.
#if defined(__x86_64__) && defined(__GNUC__)
#define TESMO_VECTOR_CLONES [[gnu::target_clones("avx2", "default")]]
#else
#define TESMO_VECTOR_CLONES
#endif

namespace tesmo {

namespace {

constexpr double kSafety = 0.9;
constexpr double kShrinkPower = -0.1;
constexpr double kGrowPower = -0.2;
constexpr double kGrowLimitError = 0.0006;  // below it the next step is kMaxGrowth times longer
constexpr double kMaxGrowth = 4;
constexpr double kExtrapolation = 0.06666666;  // not exactly 1/15, as the results rely on
constexpr double kTiny = 1e-30;
constexpr int kMaxSteps = 10000;
constexpr double kUntried = 2.0;  // scaled error before the first attempt

double PowerOf(double errmax, double p) {
    return std::exp(p * std::log(errmax));
}

}  // namespace

TESMO_VECTOR_CLONES void RK4Step(const RightHandSide& f, const StateVector& y,
                                 const StateVector& dydx, int n, double x, double h,
                                 StateVector& yout) {
    StateVector yt;
    StateVector dyt;
    StateVector dym;
    const double hh = 0.5 * h;
    const double h6 = h / 6;
    const double xh = x + hh;

    // The equations clear the fault flags when they start, so faults of the arithmetic here
    // are raised before each evaluation. Every evaluation ends with a full test of the flags,
    // and nothing here computes in long double, so the double-precision flags tell all.
    for (int i = 1; i <= n; ++i)
        yt[i] = y[i] + hh * dydx[i];
    RaiseOnDoubleFaultAfter(yt);
    f(yt, dyt, xh);

    for (int i = 1; i <= n; ++i)
        yt[i] = y[i] + hh * dyt[i];
    RaiseOnDoubleFaultAfter(yt);
    f(yt, dym, xh);

    for (int i = 1; i <= n; ++i) {
        yt[i] = y[i] + h * dym[i];
        dym[i] = dyt[i] + dym[i];
    }
    RaiseOnDoubleFaultAfter(yt, dym);
    f(yt, dyt, x + h);

    for (int i = 1; i <= n; ++i)
        yout[i] = y[i] + h6 * (dydx[i] + dyt[i] + 2 * dym[i]);
    RaiseOnDoubleFaultAfter(yout);
}

TESMO_VECTOR_CLONES void RKQualityControl(const RightHandSide& f, StateVector& y, StateVector& dydx,
                                          int n, double& x, double htry, double eps,
                                          const StateVector& yscal, double& hdid, double& hnext) {
    // y and dydx stay as they came until an attempt is accepted, so every attempt starts from
    // them without saved copies.
    const double xsav = x;
    StateVector ytemp;  // the first half step, then the full step, then the error estimate
    StateVector ytwo;   // the two half steps
    StateVector dymid;  // the derivatives at the midpoint
    double h = htry;
    double errmax = kUntried;

    for (;;) {
        try {
            const double hh = 0.5 * h;
            RK4Step(f, y, dydx, n, xsav, hh, ytemp);
            x = xsav + hh;
            f(ytemp, dymid, x);
            RK4Step(f, ytemp, dymid, n, x, hh, ytwo);  // two half steps

            x = xsav + h;
            if (x == xsav) {
                throw EIntStepTooSmall("Step size too small in routine RKQualityControl");
            }
            RK4Step(f, y, dydx, n, xsav, h, ytemp);  // one full step

            // The largest scaled error, as a plain loop over i finds it: a value that is not
            // a number is never taken, so the greatest of the others wins in any order. Two
            // running maxima and a loop of its own for the divisions let them overlap.
            StateVector scaled;
            for (int i = 1; i <= n; ++i) {
                ytemp[i] = ytwo[i] - ytemp[i];
                scaled[i] = std::fabs(ytemp[i] / yscal[i]);
            }
            double oddMax = 0;
            double evenMax = 0;
            int i = 1;
            for (; i + 1 <= n; i += 2) {
                if (scaled[i] > oddMax) oddMax = scaled[i];
                if (scaled[i + 1] > evenMax) evenMax = scaled[i + 1];
            }
            if (i <= n && scaled[i] > oddMax) oddMax = scaled[i];
            errmax = evenMax > oddMax ? evenMax : oddMax;
            errmax = errmax / eps;
            RaiseOnDoubleFaultAfter(ytemp, errmax);

            if (errmax > 1) {
                h = kSafety * h * PowerOf(errmax, kShrinkPower);
                RaiseOnDoubleFaultAfter(h);
                continue;
            }
            hdid = h;
            hnext = errmax > kGrowLimitError ? kSafety * h * PowerOf(errmax, kGrowPower)
                                             : kMaxGrowth * h;
            RaiseOnDoubleFaultAfter(hnext);
            break;
        } catch (const EZeroDivide&) {
            // Most often a pool driven through zero by too long a step: try half as far.
            ClearFaults();
            errmax = kUntried;
            h = 0.5 * h;
        }
    }

    for (int i = 1; i <= n; ++i)
        y[i] = ytwo[i] + kExtrapolation * ytemp[i];
    RaiseOnDoubleFaultAfter(y);
    // As if the midpoint evaluation had written into dydx.
    for (int i = 1; i <= n; ++i)
        dydx[i] = dymid[i];
}

TESMO_VECTOR_CLONES void ODEIntegrator(const RightHandSide& f, StateVector& ystart, int n,
                                       double& h1, double x1, double x2, double eps, double hmin,
                                       IntegratorStats& stats) {
    // The evaluations are counted on every way out.
    struct CountEvaluations {
        const RightHandSide& f;
        IntegratorStats& stats;
        const long before = f.Calls();
        ~CountEvaluations() { stats.evaluations += f.Calls() - before; }
    } counter{f, stats};
    // No flags to clear here: the first evaluation clears them before anything is tested.
    double x = x1;
    double h = x2 > x1 ? std::fabs(h1) : -std::fabs(h1);
    StateVector y = ystart;
    StateVector dydx;
    StateVector yscal;

    for (int step = 1; step <= kMaxSteps; ++step) {
        f(y, dydx, x);
        // States smaller than eps are measured against eps (absolute error), larger ones
        // against their own size (relative error).
        for (int i = 1; i <= n; ++i) {
            yscal[i] = (std::fabs(y[i]) > eps ? std::fabs(y[i]) : std::fabs(eps)) +
                       std::fabs(dydx[i] * h) + kTiny;
        }
        RaiseOnDoubleFaultAfter(yscal);

        if ((x + h - x2) * (x + h - x1) > 0) h = x2 - x;  // do not pass x2

        double hdid = 0;
        double hnext = 0;
        RKQualityControl(f, y, dydx, n, x, h, eps, yscal, hdid, hnext);
        if (hdid == h) {
            ++stats.goodSteps;
        } else {
            ++stats.badSteps;
        }

        if ((x - x2) * (x2 - x1) >= 0) {
            ystart = y;
            h1 = hnext;
            return;
        }
        if (std::fabs(hnext) < hmin) {
            throw EIntStepTooSmall("Step size too small in routine ODEIntegrator");
        }
        h = hnext;
    }
    throw ETooManySteps();
}

}  // namespace tesmo
