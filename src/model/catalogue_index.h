// Symbol -> index constants of the catalogue, for the equations and for code that addresses one
// entry: st:: states (also the derivative entries of proc), drv:: drivers, pr:: named processes
// in proc, pa:: parameters in par. Each is the entry's 1-based table index, expanded from the
// lists in catalogue_tables.h, so they cannot drift from the catalogue.
#pragma once

#include "model/catalogue.h"

namespace tesmo {

namespace catalogue_position {
#define TESMO_POSITION(s, ...) s,
enum class State : int { TESMO_STATES(TESMO_POSITION) };
enum class Driver : int { TESMO_DRIVERS(TESMO_POSITION) };
enum class Process : int { TESMO_PROCESSES(TESMO_POSITION) };
enum class Parameter : int { TESMO_PARAMETERS(TESMO_POSITION) };
#undef TESMO_POSITION
}  // namespace catalogue_position

#define TESMO_INDEX(table, first, s) \
    inline constexpr int s = static_cast<int>(catalogue_position::table::s) + (first);

namespace st {
#define TESMO_STATE_INDEX(s, ...) TESMO_INDEX(State, 1, s)
TESMO_STATES(TESMO_STATE_INDEX)
#undef TESMO_STATE_INDEX
}  // namespace st

namespace drv {
#define TESMO_DRIVER_INDEX(s, ...) TESMO_INDEX(Driver, 1, s)
TESMO_DRIVERS(TESMO_DRIVER_INDEX)
#undef TESMO_DRIVER_INDEX
}  // namespace drv

namespace pr {
#define TESMO_PROCESS_INDEX(s, ...) TESMO_INDEX(Process, kFirstNamedProcess, s)
TESMO_PROCESSES(TESMO_PROCESS_INDEX)
#undef TESMO_PROCESS_INDEX
}  // namespace pr

namespace pa {
#define TESMO_PARAMETER_INDEX(s, ...) TESMO_INDEX(Parameter, 1, s)
TESMO_PARAMETERS(TESMO_PARAMETER_INDEX)
#undef TESMO_PARAMETER_INDEX
}  // namespace pa

#undef TESMO_INDEX

}  // namespace tesmo
