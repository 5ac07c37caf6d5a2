// Writing driver files: two header lines (the names, then the units, of the time and of every
// driver), then one row per time with the time and every driver's value, each in a
// 25-character field and a blank. ReadDriverSeries (driverseries.h) reads them.
#pragma once

#include <string>

#include "fileio/textfile.h"
#include "model/types.h"

namespace tesmo {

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
