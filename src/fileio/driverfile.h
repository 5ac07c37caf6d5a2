// Writing driver files: two header lines (the names, then the units, of the time and of every
// driver), then one row per time with the time and every driver's value, each in a
// 25-character field and a blank. ReadDriverSeries (driverseries.h) reads them.
#pragma once

#include <string>

#include "fileio/textfile.h"
#include "model/types.h"

namespace tesmo {

// The two header lines, each ended by CR LF: "Time" and the catalogue's driver names, then the
// time unit and the drivers' units, each left-justified in its field.
std::string DriverFileHeader();

// One data row ended by CR LF: the time and `count` values, each in 13 significant digits
// ("%-25.13e ": at least 3 exponent digits), left-justified in its field.
void AppendDriverRow(std::string& text, double time, const double* values, int count);

class DriverFileWriter {
  public:
    // Creates (or replaces) the file and writes its two header lines from the catalogue.
    explicit DriverFileWriter(const std::string& fileName);

    // Appends one row: the time and the values of the first NumDrivers entries of `table`.
    // The row is handed to the operating system when complete.
    void WriteRow(double time, const DriverTable& table);

    // Closes the file; EInOutError when the text could not be written.
    void Close();

  private:
    TextFile file_;
};

}  // namespace tesmo
