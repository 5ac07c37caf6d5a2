// A run's rows into a CSV or NetCDF table (tablewriter.h) instead of an output file. The
// values go in as the run computed them, every bit of each double, so a table written by a run
// holds more than an output file's 13 digits; rounded to those digits it is the table that
// `export` makes of the run's output file.
//
// The writers replace the target only when they finish, so the sink finishes the table at the
// end of every run that began it: a completed, cancelled or failed run leaves a whole file with
// the rows written up to its end, where a failed run lets the user see how far it came. Only
// a failure of the writer itself (a full disk, a write refused) leaves the target as it was.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "fileio/outputsink.h"
#include "sitedata/tablewriter.h"

namespace tesmo {

// True for the file names whose extension picks a table format: ".csv" and ".nc", in any
// letter case.
bool IsTableFileName(const std::string& path);

class TableSink : public OutputSink {
  public:
    // `info` gives the calendar, the location, the title and the history; its columns are
    // taken from the run at Begin.
    TableSink(std::string path, TableInfo info);
    ~TableSink() override;

    // Opens the writer by the target's extension (Exception for any other than .csv and .nc).
    void Begin(std::span<const OutputColumn> columns) override;
    void Row(double time, const DriverTable& drivers, const statearray& states,
             const ProcessTable& processes) override;
    // Finishes the table, unless the writer itself failed.
    void End() override;

    long Rows() const { return rows_; }

  private:
    std::string path_;
    TableInfo info_;
    std::unique_ptr<TableWriter> writer_;
    bool writerFailed_ = false;
    std::vector<double> values_;
    long rows_ = 0;
};

}  // namespace tesmo
