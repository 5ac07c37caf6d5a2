// Adaptive fourth-order Runge-Kutta integration with step-doubling error control.
#pragma once

#include "model/types.h"

namespace tesmo {

class Model;

// One classical fourth-order step of size h from x: yout[1..n] from y and its derivatives dydx
// at x, with three further derivative evaluations. yout may be the same vector as y or dydx.
void RK4Step(Model& m, const StateVector& y, const StateVector& dydx, int n, double x, double h,
             const DriverTable& drivers, const ParameterTable& parameters, StateVector& yout);

// One accepted step with step-doubling error control, starting with the step htry. On entry y
// and dydx are the states and derivatives at x; on return y holds the extrapolated states at
// x + hdid, x is advanced by hdid, dydx is scratch (the derivatives at the midpoint of the last
// attempt), and hnext is the step to try next. A division by zero in an attempt halves the step
// and tries again; a step too small to change x raises EIntStepTooSmall.
void RKQualityControl(Model& m, StateVector& y, StateVector& dydx, int n, double& x, double htry,
                      double eps, const StateVector& yscal, const DriverTable& drivers,
                      const ParameterTable& parameters, double& hdid, double& hnext);

// Carries ystart[1..n] from x1 to x2. h1 is the first step to try and, on return, the step
// that the error control proposes next. On any exception ystart and h1 keep their values.
// Raises EIntStepTooSmall or ETooManySteps; faults of the equations other than a division by
// zero pass through.
void ODEIntegrator(Model& m, StateVector& ystart, int n, double& h1, double x1, double x2,
                   double eps, double hmin, const DriverTable& drivers,
                   const ParameterTable& parameters, int& nok, int& nbad);

}  // namespace tesmo
