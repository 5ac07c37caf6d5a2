// The model's equations: every process and every state derivative for one time.
#pragma once

#include <array>

#include "model/kept_terms.h"
#include "model/quantities.h"
#include "model/types.h"

namespace tesmo {

// What the equations take from the run besides the tables. Each run owns one; an evaluation
// outside a run (the processes at one time) makes its own.
struct EvalContext {
    double StartTime = 0.0;     // an evaluation at this time starts a new year
    double DiscreteStep = 1.0;  // period of the discrete daily update
    // Set by the discrete update when the day number wraps; read at the start of every
    // evaluation, so that every evaluation of the next step starts a new year.
    bool YearRollover = false;
    // The terms of the day's weather, the calendar and the parameters, kept between the
    // evaluations of one run. Evaluations change it through a const context: a context serves
    // one thread at a time, as a run does.
    mutable KeptTerms kept;
    // Where set, the values of the parameter table that every evaluation with this context is
    // given, taken once (ParameterValuesOf) by a caller whose table does not change meanwhile,
    // as a run's does not: an evaluation then copies one block instead of reading the table.
    const ParameterValues* parameterValues = nullptr;
};

ParameterValues ParameterValuesOf(const ParameterTable& parameters);

// Which states are held constant (entries 1..NumStates), as the state table's flags say; entry
// 0, which no state uses, is true when any of them is.
using HoldMask = std::array<bool, kStateCapacity + 1>;
HoldMask HeldStates(const statearray& states);

// Computes all 147 processes and the 61 derivatives from the drivers, parameters and states at
// `time`, applies the yearly reset, the clamp of negative pools and, when ApplyDiscrete is
// true, the discrete daily update (which sets ctx.YearRollover), and writes the results into
// process entries 1..208. Floating-point faults raise EZeroDivide, EInvalidOp or EOverflow;
// the process table is then left as it was. The IEEE fault flags are cleared on entry, so a
// caller must test its own arithmetic before calling.
void ProcessCalcs(EvalContext& ctx, const DriverTable& drivers, const ParameterTable& parameters,
                  statearray& states, double time, ProcessTable& processes, bool ApplyDiscrete);

// The integrator's derivative callback: the derivatives of the state vector y at time x, as
// ProcessCalcs computes them without the discrete update, for states held as `held` says. The
// yearly reset and the clamp of negative pools shape what this call computes but are stored
// nowhere.
void Derivs(const EvalContext& ctx, const HoldMask& held, const DriverTable& drivers,
            const ParameterTable& parameters, const StateVector& y, StateVector& dydt, double x);

// Where an evaluation that raised a floating-point fault raised it: the same evaluation is done
// again, on copies, with the fault flags tested after each part, and the part that raised is
// named ("the discrete daily update", "soil organic matter and ecosystem totals", ...); nullptr
// when the evaluation does not raise. The first form repeats ProcessCalcs, the second Derivs.
// For messages only: it costs an evaluation.
const char* FaultingPart(const EvalContext& ctx, const DriverTable& drivers,
                         const ParameterTable& parameters, const statearray& states, double time,
                         bool ApplyDiscrete);
const char* FaultingPart(const EvalContext& ctx, const HoldMask& held, const DriverTable& drivers,
                         const ParameterTable& parameters, const StateVector& y, double x);

}  // namespace tesmo
