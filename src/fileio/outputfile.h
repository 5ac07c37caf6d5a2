// Output files: two header lines (names, units), then one row per output time with the time,
// the drivers, the states and the named processes, each in a 25-character field and a blank.
#pragma once

#include <string>

#include "model/types.h"

namespace tesmo {

class Model;

// Read mode: opens the file and skips its two header lines. Write mode: with
// m.RunOptions.AppendOutput opens the existing file for appending, otherwise creates it and
// writes the header from m.drive, `stat` and the named processes of `proc`.
void WriteOutputHeader(Model& m, const std::string& fileName, int numStates, const statearray& stat,
                       int numProcesses, const ProcessTable& proc, bool forWriting);

// Appends one row: time, m.drive, `stat` 1..numStates, `proc` numStates+1..numProcesses. The
// row reaches the operating system when it is complete.
bool WriteOutputLine(Model& m, int numStates, const statearray& stat, int numProcesses, double time,
                     const ProcessTable& proc);

// Reads the next row into the value fields of the tables; false at the end of the file.
bool ReadOutputLine(Model& m, double& time, int numDrivers, DriverTable& drive, int numStates,
                    statearray& stat, int numProcesses, ProcessTable& proc);

void CloseOutputFile(Model& m);

}  // namespace tesmo
