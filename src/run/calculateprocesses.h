// The process calculation outside a run: all processes once at m.CalcTime from the drivers of
// the driver file at that time, as the parameter editor shows them.
#pragma once

#include <string>

namespace tesmo {

class Model;

// Opens the driver file, rewinds the reader, reads the drivers at m.CalcTime into m.drive,
// closes the file and evaluates the processes once on the model's tables, without the
// discrete update. A driver file that does not exist has been reported through m.Messages()
// by the time the EInOutError "File not found" is raised; the file is closed on every way out.
void CalculateProcesses(Model& m, const std::string& driverFileName);

}  // namespace tesmo
