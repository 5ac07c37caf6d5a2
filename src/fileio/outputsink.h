// Where a run's output rows go. A run calls Begin once with the columns of every row, then Row
// at every output time, then End on every way out of the run that called Begin (after a
// failure too, when End is the place to close files). An exception from any of them fails the
// run, with the rows handed over before it kept wherever the sink keeps them.
//
// The sinks here: the output file (outputfile.h), chosen columns in memory (for studies and
// scripts), and the last row only. Others (CSV, NetCDF, ...) implement the same three calls.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/types.h"

namespace tesmo {

// One column of an output row.
struct OutputColumn {
    std::string_view symbol;  // "Time" for the time
    std::string_view name;
    std::string_view units;
};

// The columns of every output row, in the order of the output file: the time, the drivers
// 1..NumDrivers, the states 1..NumStates, the named processes NumStates+1..NumProcesses.
std::span<const OutputColumn> OutputColumns();

class OutputSink {
  public:
    virtual ~OutputSink() = default;
    // Before the first row, with OutputColumns().
    virtual void Begin(std::span<const OutputColumn> columns) = 0;
    // One row: the time and the values of the tables' entries named by the columns.
    virtual void Row(double time, const DriverTable& drivers, const statearray& states,
                     const ProcessTable& processes) = 0;
    virtual void End() = 0;
};

// The rows of chosen columns, as a table of numbers.
struct OutputSeries {
    std::vector<std::string> symbols;          // the chosen columns, in the order chosen
    std::vector<double> times;                 // one per row
    std::vector<std::vector<double>> columns;  // one per symbol, one value per row
};

// Keeps the chosen columns of every row in memory.
class MemorySink : public OutputSink {
  public:
    // Columns by symbol (of a driver, state or named process), in any order; none means all.
    explicit MemorySink(std::vector<std::string> symbols = {});

    // Raises Exception "Could not find symbol, <symbol> in array." for a symbol that is no
    // column. Clears what an earlier run left.
    void Begin(std::span<const OutputColumn> columns) override;
    void Row(double time, const DriverTable& drivers, const statearray& states,
             const ProcessTable& processes) override;
    void End() override {}

    const OutputSeries& Series() const { return series_; }

  private:
    struct Source {
        int table;  // 0 drivers, 1 states, 2 processes
        int index;
    };
    std::vector<std::string> chosen_;
    std::vector<Source> sources_;
    OutputSeries series_;
};

// Keeps the last row only, all columns: the end of a spin-up, a fit's final state.
class LastRowSink : public OutputSink {
  public:
    void Begin(std::span<const OutputColumn> columns) override;
    void Row(double time, const DriverTable& drivers, const statearray& states,
             const ProcessTable& processes) override;
    void End() override {}

    bool HasRow() const { return hasRow_; }
    double Time() const { return time_; }
    // Every column but the time, in the order of OutputColumns() without its first.
    const std::vector<double>& Values() const { return values_; }
    // The value of a column by symbol; Exception "Could not find symbol, ..." when none.
    double Value(std::string_view symbol) const;

  private:
    std::span<const OutputColumn> columns_;
    bool hasRow_ = false;
    double time_ = 0.0;
    std::vector<double> values_;
};

}  // namespace tesmo
