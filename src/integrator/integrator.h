// Adaptive fourth-order Runge-Kutta integration with step-doubling error control, over any
// right-hand side dy/dx = f(x, y) of up to kStateCapacity equations.
#pragma once

#include "model/types.h"

namespace tesmo {

// A reference to the right-hand side: any callable f(const StateVector& y, StateVector& dydx,
// double x) that sets dydx[1..n]. It does not own the callable, which must outlive it, and
// counts the calls made through it. Faults of the callable are exceptions: an EZeroDivide makes
// the error control try a shorter step, anything else ends the integration.
class RightHandSide {
  public:
    template <typename F>
    explicit RightHandSide(F& f)
        : object_(&f), call_([](void* o, const StateVector& y, StateVector& dydx, double x) {
              (*static_cast<F*>(o))(y, dydx, x);
          }) {}

    void operator()(const StateVector& y, StateVector& dydx, double x) const {
        ++calls_;
        call_(object_, y, dydx, x);
    }
    long Calls() const { return calls_; }

  private:
    void* object_;
    void (*call_)(void*, const StateVector&, StateVector&, double);
    mutable long calls_ = 0;
};

// What an integration did: accepted steps taken with the step tried (good) and after shrinking
// it (bad), and the evaluations of the right-hand side.
struct IntegratorStats {
    long goodSteps = 0;
    long badSteps = 0;
    long evaluations = 0;

    IntegratorStats& operator+=(const IntegratorStats& o) {
        goodSteps += o.goodSteps;
        badSteps += o.badSteps;
        evaluations += o.evaluations;
        return *this;
    }
};

// One classical fourth-order step of size h from x: yout[1..n] from y and its derivatives dydx
// at x, with three further evaluations of f. yout may be the same vector as y or dydx.
void RK4Step(const RightHandSide& f, const StateVector& y, const StateVector& dydx, int n, double x,
             double h, StateVector& yout);

// One accepted step with step-doubling error control, starting with the step htry. On entry y
// and dydx are the states and derivatives at x; on return y holds the extrapolated states at
// x + hdid, x is advanced by hdid, dydx is scratch (the derivatives at the midpoint of the last
// attempt), and hnext is the step to try next. A division by zero in an attempt halves the step
// and tries again; a step too small to change x raises EIntStepTooSmall.
void RKQualityControl(const RightHandSide& f, StateVector& y, StateVector& dydx, int n, double& x,
                      double htry, double eps, const StateVector& yscal, double& hdid,
                      double& hnext);

// Carries ystart[1..n] from x1 to x2. h1 is the first step to try and, on return, the step
// that the error control proposes next. On any exception ystart and h1 keep their values.
// Raises EIntStepTooSmall or ETooManySteps; faults of f other than a division by zero pass
// through. Adds its counts to `stats`, also those of an integration that fails.
void ODEIntegrator(const RightHandSide& f, StateVector& ystart, int n, double& h1, double x1,
                   double x2, double eps, double hmin, IntegratorStats& stats);

}  // namespace tesmo
