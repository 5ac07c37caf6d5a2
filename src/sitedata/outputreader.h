// Reading output files (.out) for export and comparison. This is the one place in the site-data
// code that reads them, so that a change in how output files are read is made here only.
//
// It does not go through the run's own reader (fileio/outputfile.h, OutputFileReader), which
// the output display uses: that one reads the fields of a row as one stream of numbers, so a
// value missing from a line is taken from the next and the end of the file reads as 0, and it
// checks no heading. A table made for other tools must not carry a shifted row, so this reader
// holds each row to its own line and to exactly 227 numbers, and the headings to the model's.
#pragma once

#include <functional>
#include <string>

namespace tesmo {

// Calls `row` for every data row of the output file at `path`, in file order, with the row's
// time and its 226 values (drivers, states, named processes; see CatalogueColumns()). Rows are
// read one at a time, so memory does not grow with the file. Blank lines are skipped.
// Raises EInOutError for a file that cannot be read, and ESiteDataError, naming the file and
// line, for a header that is not this model's or a row that does not hold exactly its 227
// numbers. Returns the number of rows.
long ReadOutputRows(const std::string& path,
                    const std::function<void(double time, const double* values)>& row);

}  // namespace tesmo
