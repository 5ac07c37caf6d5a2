// The indices of one output as a CSV file, as `tesmo-cli sensitivity` writes PREFIX.SYMBOL.csv
// and the desktop window exports its table: a header of `parameter` and the table's columns,
// then one row per parameter in the table's order; numbers in the shortest text that reads
// back as the same double, empty where a figure is not finite; CR LF line ends.
#pragma once

#include <string>

#include "study/sensitivitystudy.h"

namespace tesmo {

std::string FormatIndexTableCsv(const IndexTable& table);

}  // namespace tesmo
