// Plain-text tables for the terminal: columns padded to their widest cell.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace tesmo::cli {

// A number for a cell: `digits` significant digits, "-" where it is not finite (a statistic that
// could not be formed, a failed run).
std::string TableFigure(double v, int digits = 5);

class TextTable {
  public:
    // `rightAligned` lists, per column, whether it holds numbers (right-aligned).
    explicit TextTable(std::vector<bool> rightAligned) : right_(std::move(rightAligned)) {}
    void AddRow(std::vector<std::string> cells) { rows_.push_back(std::move(cells)); }
    // Columns separated by two blanks; no trailing blanks.
    void Print(std::ostream& out) const;

  private:
    std::vector<bool> right_;
    std::vector<std::vector<std::string>> rows_;
};

}  // namespace tesmo::cli
