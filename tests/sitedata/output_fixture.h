// Small output files written in the output file's layout, for the readers of this folder.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "fileio/numtext.h"
#include "sitedata/outputcolumns.h"

namespace tesmo::testing {

// One row: its time and the values of chosen columns by symbol (the others are 0).
using FixtureRow = std::pair<double, std::map<std::string, double>>;

inline std::string OutputFileText(const std::vector<FixtureRow>& rows) {
    const std::span<const OutputColumn> columns = CatalogueColumns();
    std::string names = PadLeft("Time", 25) + " ";
    std::string units = PadLeft("days", 25) + " ";
    for (const OutputColumn& c : columns) {
        names += PadLeft(c.name, 25) + " ";
        units += PadLeft(c.units, 25) + " ";
    }
    std::string text = names + "\r\n" + units + "\r\n";
    for (const auto& [time, values] : rows) {
        text += PadLeft(FormatGeneral(time, 15), 25) + " ";
        for (const OutputColumn& c : columns) {
            const auto it = values.find(std::string(c.symbol));
            text += PadLeft(FormatSci13(it == values.end() ? 0.0 : it->second), 25) + " ";
        }
        text += "\r\n";
    }
    return text;
}

}  // namespace tesmo::testing
