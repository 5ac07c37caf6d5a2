// The output display's table as CSV for spreadsheets and other tools, written as `tesmo-cli
// export` writes it: one header row of unique names (time, a date column when the calendar is
// known, then each column's symbol), one row per output row, numbers in the shortest text that
// reads back as the same double with "." as the decimal separator whatever the user's regional
// settings, CR LF line ends.
//
// One header row, of symbols: the output file's names repeat (three of them), and rows of
// names and units under the header would make every reader take the numbers below them for
// text. The names and units of the symbols are the output file's and the display's headings.
//
// The table keeps its values rounded to the 6 digits it shows, so the output file is read
// again at its full precision instead of copying the table.
#pragma once

#include <optional>
#include <string>

#include "sitedata/civildate.h"

namespace tesmo {

// Writes the output file `outputFile` as CSV to `target`, which is replaced only when the
// whole file is written; with `origin`, the date of time 1, a date column follows the time.
// Returns the number of rows. Raises the readers' errors for an output file that cannot be read
// (naming its file and line) and EInOutError naming the target when it cannot be written.
long ExportOutputCsv(const std::string& outputFile, const std::string& target,
                     const std::optional<CivilDate>& origin);

// The date of time 1 from the site description beside a driver file (NAME.site.json for
// NAME.drr), when there is one and it gives the date. The description's own errors go on.
std::optional<CivilDate> OriginBesideDriverFile(const std::string& driverFile);

}  // namespace tesmo
