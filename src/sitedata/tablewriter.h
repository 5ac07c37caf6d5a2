// Writers of output tables in formats other tools read: CSV and CF NetCDF. A writer gets its
// columns and what is known of the site once, then rows of a time and one value per column,
// and replaces its target file only when it is finished, so that a failed or abandoned write
// leaves the previous file whole. Writers know nothing of runs: the export command feeds them
// from an output file, and a run can feed them row by row.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sitedata/civildate.h"

namespace tesmo {

struct TableColumn {
    std::string symbol;  // unique; the CSV heading and the NetCDF variable name
    std::string name;
    std::string units;
};

struct TableInfo {
    std::vector<TableColumn> columns;
    std::optional<CivilDate> origin;  // the date of time 1; without it time stays in days
    std::optional<double> latitude;
    std::optional<double> longitude;
    std::string title;    // what the table is
    std::string history;  // how it was made
};

class TableWriter {
  public:
    virtual ~TableWriter() = default;  // without Finish(), the target stays as it was
    // One row: the time and a value for each column, in the order of TableInfo::columns.
    virtual void Row(double time, const double* values) = 0;
    // Completes the file and puts it in place of the target.
    virtual void Finish() = 0;
};

// Columns of every value of an output row (symbol, name without trailing blanks, units).
std::vector<TableColumn> OutputTableColumns();

// CSV: one header row of unique names (time, then date when the calendar is known, then the
// column symbols), then one row per time; numbers in the shortest text that reads back as the
// same double; CR LF line ends.
std::unique_ptr<TableWriter> OpenCsvTable(const std::string& path, const TableInfo& info);

// NetCDF-4, CF-1.8: see netcdfwriter.cpp for the layout.
std::unique_ptr<TableWriter> OpenNetCdfTable(const std::string& path, const TableInfo& info);

// By the target's extension: ".csv" or ".nc"; nullptr for any other.
std::unique_ptr<TableWriter> OpenTableByExtension(const std::string& path, const TableInfo& info);

}  // namespace tesmo
