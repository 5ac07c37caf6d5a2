// Driver files: a table of the drivers over time. Rows with a time >= 0 are steps; a row with a
// negative time ends a linear ramp from the previous row. The reader remembers the rows around
// the last requested time in the model object (PrevDriverRow/NextDriverRow and their times).
#pragma once

#include <string>

#include "model/types.h"

namespace tesmo {

class Model;

// Read mode: a missing file gives the message "Cannot read driver file. File does not exist."
// through m.Messages() and leaves the file unopened (returns false); otherwise the file is
// opened and its two header lines skipped. Write mode: creates the file with its two header
// lines.
bool OpenDriverFile(Model& m, const std::string& fileName, int numDrivers, const DriverTable& drive,
                    bool forWriting);

// Sets the values of the first NumDrivers entries of `table` to the drivers at `time`. Both
// remembered times 0 reopen the file at its top. Requests are expected in increasing time; an
// earlier one keeps the values held (or extends the current ramp). Past the last row its values
// hold, however far beyond the data the time lies.
void GetCurrentDrivers(Model& m, DriverTable& table, double time);

// Reads the next data row; false at the end of the data (a row of all zeros ends it too), and
// then `time` and `table` are unchanged, as they are when a number is bad.
bool ReadDriverLine(Model& m, double& time, int numDrivers, DriverTable& table);

// Appends one data row to the file opened for writing.
bool WriteDriverFile(Model& m, double time, int numDrivers, const DriverTable& table);

void CloseDriverFile(Model& m);

}  // namespace tesmo
