/*
 * Lays out a table in two passes: first each column's width as its longest cell, then each row
 * padded to those widths. The column count comes from the alignment list, so cells beyond it are
 * dropped and shorter rows print fewer columns.
 */
#include "text_table.h"

#include <algorithm>
#include <cmath>

#include "fileio/numtext.h"

namespace tesmo::cli {

std::string TableFigure(double v, int digits) {
    return std::isfinite(v) ? FormatGeneral(v, digits) : "-";
}

void TextTable::Print(std::ostream& out) const {
    std::vector<std::size_t> width(right_.size(), 0);
    for (const auto& row : rows_) {
        for (std::size_t c = 0; c < row.size() && c < width.size(); ++c) {
            width[c] = std::max(width[c], row[c].size());
        }
    }
    for (const auto& row : rows_) {
        std::string line;
        for (std::size_t c = 0; c < row.size() && c < width.size(); ++c) {
            if (c > 0) line += "  ";
            const std::string pad(width[c] - row[c].size(), ' ');
            line += right_[c] ? pad + row[c] : row[c] + pad;
        }
        // Trims the padding a left-aligned last column, or an empty cell, leaves at the end of the
        // line.
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        out << line << '\n';
    }
}

}  // namespace tesmo::cli
