// An output sink that keeps chosen columns in one block of memory, column after column, which
// becomes one numpy array (and so one pandas block) without a copy per column.
#pragma once

#include <pybind11/numpy.h>

#include <cstddef>
#include <memory>
#include <span>
#include <vector>

#include "fileio/outputsink.h"

namespace tesmo::python {

class ColumnSink final : public OutputSink {
  public:
    // `columns`: positions in OutputColumns() (1 .. size - 1; 0 is the time), in the order the
    // array gets them. `expectedRows` sizes the block; more rows grow it.
    ColumnSink(std::vector<int> columns, std::size_t expectedRows);

    void Begin(std::span<const OutputColumn> columns) override;
    void Row(double time, const DriverTable& drivers, const statearray& states,
             const ProcessTable& processes) override;
    void End() override {}

    std::size_t Rows() const { return rows_; }

    // The values as an array of shape (columns, rows), each column contiguous, and the times;
    // the arrays own the memory from then on. Needs the GIL; the sink is empty afterwards.
    pybind11::array TakeValues();
    pybind11::array TakeTimes();

  private:
    void Grow();

    struct Source {
        int table;  // 0 drivers, 1 states, 2 processes
        int index;
    };
    std::vector<Source> sources_;
    std::size_t capacity_;
    std::size_t rows_ = 0;
    std::unique_ptr<double[]> values_;  // column k at values_[k * capacity_]
    std::vector<double> times_;
};

}  // namespace tesmo::python
