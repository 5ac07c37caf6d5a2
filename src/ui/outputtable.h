// The output display's table: the header texts of every column of an output file and its rows
// as numbers. A 100-year daily output is millions of cells, so the cells are kept as doubles
// already rounded to what the table shows (the time to 15 significant digits, every other value
// to 6) and turned into text only when a cell is looked at. The chart plots from the same
// numbers, so it shows exactly what the table shows.
//
// Plain C++: the window's table model and the chart read it, the loader fills it.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace tesmo {

struct Catalogue;

// The value that the general format with up to `digits` significant digits shows, read back:
// FormatGeneral(v, digits) turned into a number again, without building the text.
double RoundSignificant(double v, int digits);

class OutputTable {
  public:
    // Significant digits of the time column and of every other column.
    static constexpr int kTimeDigits = 15;
    static constexpr int kValueDigits = 6;

    // The columns of an output file of the model: "Time" and the time unit, then every driver,
    // state and named process, in the order of the file.
    static OutputTable ForModel(const Catalogue& m);

    OutputTable() = default;
    OutputTable(std::vector<std::string> names, std::vector<std::string> units);

    int ColumnCount() const { return static_cast<int>(names_.size()); }
    int RowCount() const { return rows_; }

    const std::string& Name(int col) const { return names_[static_cast<std::size_t>(col)]; }
    const std::string& Units(int col) const { return units_[static_cast<std::size_t>(col)]; }

    // Data row `row` (0-based), column `col`.
    double Value(int row, int col) const {
        return values_[static_cast<std::size_t>(row) * names_.size() +
                       static_cast<std::size_t>(col)];
    }
    // The text of a data cell, with "." as the decimal separator.
    std::string Text(int row, int col) const;

    // Appends one row of ColumnCount() numbers, rounded as shown.
    void AppendRow(const double* values);
    // Room for this many rows without moving the store again.
    void Reserve(std::size_t rows);
    // Removes every row; the header stays. The store's memory is given back.
    void ClearRows();

    // The last column whose name equals `name` exactly, or -1.
    int FindColumn(const std::string& name) const;

  private:
    std::vector<std::string> names_;
    std::vector<std::string> units_;
    std::vector<double> values_;
    int rows_ = 0;
};

// Reads an output file into `table` (its rows are replaced) through the model's output-file
// reader, on private copies of the tables, so the model's values do not change. The file is
// closed in every case. On a read error the rows read before it stay in `table` and the
// error goes on to the caller.
void ReadOutputTable(const Catalogue& m, const std::string& fileName, OutputTable& table);

}  // namespace tesmo
