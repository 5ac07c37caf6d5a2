// The output table as comma-separated values for spreadsheets: one row of names, one of units,
// then the data rows as the table shows them, with "." as the decimal separator whatever the
// user's regional settings. Line ends are CR LF.
#pragma once

#include <string>
#include <string_view>

class QIODevice;

namespace tesmo {

class OutputTable;

// A field as CSV needs it: quoted (with inner quotes doubled) when it holds a comma, a quote, a
// line break, or a blank at either end, which readers would otherwise drop.
std::string CsvField(std::string_view text);

// Writes the whole table; false when the device refused the text.
bool WriteCsv(const OutputTable& table, QIODevice& out);

}  // namespace tesmo
