// The named quantities of one evaluation of the equations: the working copies of the drivers,
// states and parameters, the process values with the intermediates that several groups share,
// and the state derivatives. Each is a plain double named by its catalogue symbol, so that the
// equations read like the model's own notation. The members are expanded from the catalogue's
// lists, in catalogue order, and so are the copies to and from the tables (through the index
// constants, never by number).
#pragma once

#include <array>
#include <string_view>

#include "model/catalogue.h"

namespace tesmo {

#define TESMO_DECLARE_QUANTITY(s, ...) double s;
#define TESMO_DECLARE_DERIVATIVE(s, ...) double d##s##dt;

struct DriverValues {
    TESMO_DRIVERS(TESMO_DECLARE_QUANTITY)
};
struct StateValues {
    TESMO_STATES(TESMO_DECLARE_QUANTITY)
};
// The parameters as one block, so that a run can take them from its table once and an
// evaluation copies them whole.
struct ParameterValues {
    TESMO_PARAMETERS(TESMO_DECLARE_QUANTITY)
};

// Working copies, taken at entry before anything is written. Only the yearly reset and the
// discrete update change them (Jday, the degree days, the totals and Laieos).
struct Inputs : DriverValues, StateValues, ParameterValues {};

// The 147 processes, plus the intermediates that are not in the catalogue and never stored.
struct Processes {
    TESMO_PROCESSES(TESMO_DECLARE_QUANTITY)

    // Atmosphere and sun (basic quantities); latR and declR serve the discrete update too.
    double psyC, rhoA, slopeS, VPD, Lv, latR, declR;
    // Canopy photosynthesis.
    double fLight, Vc, Cint, Pco2, Pcan;
    // Soil moisture factor of decomposition.
    double fXi;
};

// dCfdt ... dJdrsdt. The discrete update borrows some of them as scratch for its increments;
// the derivative step overwrites every one afterwards.
struct Derivatives {
    TESMO_STATES(TESMO_DECLARE_DERIVATIVE)
};

#undef TESMO_DECLARE_QUANTITY
#undef TESMO_DECLARE_DERIVATIVE

// Symbol -> member, for code that must walk every process (tests, diagnostics).
struct ProcessField {
    std::string_view symbol;
    double Processes::*member;
};

#define TESMO_PROCESS_FIELD(s, ...) ProcessField{#s, &Processes::s},
inline constexpr std::array<ProcessField, kNumNamedProcesses> kProcessFields = {
    TESMO_PROCESSES(TESMO_PROCESS_FIELD)};
#undef TESMO_PROCESS_FIELD

}  // namespace tesmo
