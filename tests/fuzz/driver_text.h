// A driver file's text parsed as a run reads it: the one function that the driver-file fuzz
// target calls, so that it can follow the reader wherever the reader goes.
#pragma once

#include <string_view>
#include <vector>

namespace tesmo::fuzz {

struct DriverTextRow {
    double time = 0.0;
    std::vector<double> values;  // one per driver
};

// The data rows of the text, in file order. Raises tesmo::Exception for text the reader
// refuses; any other exception is a fault of the reader.
std::vector<DriverTextRow> ParseDriverText(std::string_view text);

}  // namespace tesmo::fuzz
