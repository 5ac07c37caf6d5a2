// Reading output files (.out) for export and comparison. This is the one place in the site-data
// code that reads them, so that a change in how output files are read is made here only.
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
