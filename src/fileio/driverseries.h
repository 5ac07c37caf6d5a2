// The drivers of a site over time, held in memory: read from a driver file once and then shared,
// unchanged, by any number of runs on any threads (std::shared_ptr<const DriverSeries>).
//
// Rows hold a time and one value per driver. A row with a time of 0 or more is a step: its
// values hold from its time until the next row's time. A row with a negative time ends a
// linear ramp from the row before it, at the absolute value of its time.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace tesmo {

class DriverSeries {
  public:
    // Rows of `numDrivers` values (0 to kDriverCapacity). `source` names where they came from,
    // for messages: the file name, or empty.
    explicit DriverSeries(int numDrivers, std::string source = {});

    // Adds a row: the time and NumDrivers() values.
    void AddRow(double time, const double* values);

    int NumDrivers() const { return n_; }
    std::size_t Rows() const { return rows_; }
    bool Empty() const { return rows_ == 0; }
    double Time(std::size_t row) const { return data_[row * Stride()]; }
    const double* Values(std::size_t row) const { return data_.data() + row * Stride() + 1; }
    const std::string& Source() const { return source_; }

  private:
    std::size_t Stride() const { return static_cast<std::size_t>(n_) + 1; }

    int n_;
    std::size_t rows_ = 0;
    std::vector<double> data_;  // per row: the time, then the values
    std::string source_;
};

// What a program shows before the error of a driver file that does not exist.
inline constexpr const char* kMissingDriverFile = "Cannot read driver file. File does not exist.";

// Reads the data rows of a driver file with `numDrivers` drivers (the catalogue's by default):
//  - the first two lines are headers and are skipped unread;
//  - each further line is one row: the time and one value per driver, separated by blanks,
//    tabs or other characters of code 32 or less. Fewer numbers raise "Missing value", more
//    raise "Extra value", a number that cannot be read "Invalid numeric input" (as does one of
//    more than 64 characters), each naming the file, the line and the field;
//  - lines of nothing but blanks carry no row;
//  - a row whose time and values are all 0 ends the data: the lines after it are not read;
//  - lines end with CR LF, LF or CR; a character of code 26 ends the file.
// A file without data rows gives an empty series (see RequireDriverData). A file that does not
// exist raises EMissingDriverFile; other failures to read raise EInOutError naming the file.
std::shared_ptr<const DriverSeries> ReadDriverSeries(const std::string& fileName,
                                                     int numDrivers = -1);

// ReadDriverSeries into `into` (whose NumDrivers() says how many drivers a row holds), adding
// each row as it is read: on an error the rows before the bad one are there. For an editor that
// shows what it could read.
void ReadDriverRows(const std::string& fileName, DriverSeries& into);

// Raises EInOutError "Driver file has no data rows" naming the series' source when it is empty:
// a run without driver data would compute with drivers of 0.
void RequireDriverData(const DriverSeries& series);

}  // namespace tesmo
