// Output files: two header lines (names, units), then one row per output time with the time,
// the drivers, the states and the named processes, each in a 25-character field and a blank.
#pragma once

#include <string>

#include "fileio/outputsink.h"
#include "fileio/textfile.h"
#include "model/types.h"

namespace tesmo {

// A run's rows into an output file.
class OutputFileSink : public OutputSink {
  public:
    // Nothing is opened before Begin. With `append` the rows go to the end of an existing file
    // without a header; otherwise the file is created (or replaced) with a header.
    OutputFileSink(std::string fileName, bool append);

    // Opens the file and writes the header from the columns' names and units (unless
    // appending). EInOutError for a file that cannot be opened (appending: that does not exist).
    void Begin(std::span<const OutputColumn> columns) override;
    // One row, handed to the operating system in one write when complete. The numbers are
    // formatted in the caller's floating-point environment, which a run sets to the standard
    // one (model/fpenv.h) for all of its work; setting it again for every row would cost more
    // than the write.
    void Row(double time, const DriverTable& drivers, const statearray& states,
             const ProcessTable& processes) override;
    // Closes the file; EInOutError when the last text could not be written.
    void End() override;

    const std::string& FileName() const { return fileName_; }

  private:
    std::string fileName_;
    bool append_;
    TextFile file_;
};

// Reads the rows of an output file.
class OutputFileReader {
  public:
    // Opens the file and skips its two header lines (EInOutError when it cannot be opened).
    explicit OutputFileReader(const std::string& fileName);

    // Reads the next row into the time and the value fields of the tables: the catalogue's
    // number of drivers, then `numStates` states, then processes numStates+1..numProcesses.
    // False at the end of the file, with nothing changed. A field that is not a number raises
    // EInOutError "Invalid numeric input" with the file, line and field.
    bool ReadRow(double& time, DriverTable& drive, int numStates, statearray& stat,
                 int numProcesses, ProcessTable& proc);

    void Close() { file_.Close(); }

  private:
    TextFile file_;
};

}  // namespace tesmo
