// The model's equations: every process and every state derivative for one time.
#pragma once

#include "model/types.h"

namespace tesmo {

class Model;

// Computes all 147 processes and the 61 derivatives from the drivers, parameters and states at
// `time`, applies the yearly reset, the clamp of negative pools and, when ApplyDiscrete is
// true, the discrete daily update, and writes the results into process entries 1..208.
// Floating-point faults raise EZeroDivide, EInvalidOp or EOverflow; the process table is then
// left as it was. The IEEE fault flags are cleared on entry, so a caller must test its own
// arithmetic before calling.
void ProcessCalcs(Model& m, const DriverTable& drivers, const ParameterTable& parameters,
                  statearray& states, double time, ProcessTable& processes, bool ApplyDiscrete);

// The integrator's derivative callback: the derivatives of the state vector y at time x,
// evaluated on a private copy of the whole state table (flags included) without the discrete
// update. The model's own tables are not changed.
void Derivs(Model& m, const DriverTable& drivers, const ParameterTable& parameters,
            const StateVector& y, StateVector& dydt, double x);

}  // namespace tesmo
