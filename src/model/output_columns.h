// Where each quantity sits in a row of an output file: the time in column 0, then the drivers,
// the states and the named processes, each in catalogue order. The states stand where their
// derivative entries stand in the process table, so process entry p (a state's derivative
// slot or a named process) is in column kNumDrivers + p. Columns are 0-based, as in a row split
// into its fields.
#pragma once

#include <string_view>

#include "model/catalogue.h"

namespace tesmo {

inline constexpr int kTimeColumn = 0;
inline constexpr int kOutputColumns = 1 + kNumDrivers + kNumProcesses;

// Column of drive[i], stat[i] and proc[p] (p = kFirstNamedProcess ... kNumProcesses for the named
// processes); with the drv::, st:: and pr:: constants, e.g. StateColumn(st::Cf).
constexpr int DriverColumn(int i) {
    return i;
}
constexpr int StateColumn(int i) {
    return kNumDrivers + i;
}
constexpr int ProcessColumn(int p) {
    return kNumDrivers + p;
}

// Column of the driver, state or named process whose symbol is `symbol` (case-sensitive;
// symbols are unique across the tables). Raises Exception "No output column has the symbol
// <symbol>" for any other text, the derivative symbols (dCfdt) and parameters included.
int OutputColumnOf(std::string_view symbol);

}  // namespace tesmo
