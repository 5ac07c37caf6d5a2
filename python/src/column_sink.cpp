/*
 * Collects the chosen output columns of a run into one column-major block and hands it to numpy as
 * a single array without a copy per column. The constructor maps each output position to a table
 * and index. Begin resets the row count, Row appends one value per column at a stride of
 * capacity_, and Grow doubles the block when it is full. TakeValues and TakeTimes then pass
 * ownership to capsules, which leaves the sink empty. The expected order is Begin, the Row calls,
 * then each Take once.
 */
#include "column_sink.h"

#include <algorithm>
#include <cstring>

#include "model/catalogue.h"

namespace py = pybind11;

namespace tesmo::python {

namespace {

template <class T>
py::capsule Owner(T* p) {
    // The capsule deletes the heap object once the last numpy array based on it is released.
    return py::capsule(p, [](void* q) { delete static_cast<T*>(q); });
}

}  // namespace

ColumnSink::ColumnSink(std::vector<int> columns, std::size_t expectedRows)
    : capacity_(std::max<std::size_t>(expectedRows, 1)) {
    const TModelDef& def = TheCatalogue().ModelDef;
    for (const int k : columns) {
        // Positions 1..NumDrivers are drivers, the next NumStates are states, and later positions
        // index processes by k - NumDrivers, which begins at NumStates + 1, just past the
        // derivatives.
        if (k <= def.NumDrivers) {
            sources_.push_back({0, k});
        } else if (k <= def.NumDrivers + def.NumStates) {
            sources_.push_back({1, k - def.NumDrivers});
        } else {
            sources_.push_back({2, k - def.NumDrivers});
        }
    }
    // Not zeroed: pages that no row reaches are never touched.
    values_ = std::make_unique_for_overwrite<double[]>(sources_.size() * capacity_);
    times_.reserve(capacity_);
}

void ColumnSink::Begin(std::span<const OutputColumn>) {
    // The block and its capacity are kept, so a second run reuses the memory.
    rows_ = 0;
    times_.clear();
}

void ColumnSink::Row(double time, const DriverTable& drivers, const statearray& states,
                     const ProcessTable& processes) {
    if (rows_ == capacity_) Grow();
    // Starts at this row's slot in column 0 and steps one column stride (capacity_) per source.
    double* at = values_.get() + rows_;
    for (const Source& s : sources_) {
        *at = s.table == 0   ? drivers[s.index].value
              : s.table == 1 ? states[s.index].value
                             : processes[s.index].value;
        at += capacity_;
    }
    times_.push_back(time);
    ++rows_;
}

void ColumnSink::Grow() {
    // Doubles the capacity, with 16 as the minimum; a sink emptied by TakeValues (capacity 0)
    // restarts at 16. Each column's filled rows are copied to its new offset k * capacity.
    const std::size_t capacity = std::max<std::size_t>(2 * capacity_, 16);
    auto values = std::make_unique_for_overwrite<double[]>(sources_.size() * capacity);
    for (std::size_t k = 0; k < sources_.size(); ++k) {
        std::memcpy(values.get() + k * capacity, values_.get() + k * capacity_,
                    rows_ * sizeof(double));
    }
    values_ = std::move(values);
    capacity_ = capacity;
}

py::array ColumnSink::TakeValues() {
    const std::size_t columns = sources_.size();
    // A block much larger than its rows (a run that stopped early) is not kept alive by a
    // small frame.
    if (capacity_ > rows_ + rows_ / 4 + 64) {
        auto exact =
            std::make_unique_for_overwrite<double[]>(std::max<std::size_t>(columns * rows_, 1));
        for (std::size_t k = 0; k < columns; ++k) {
            std::memcpy(exact.get() + k * rows_, values_.get() + k * capacity_,
                        rows_ * sizeof(double));
        }
        values_ = std::move(exact);
        capacity_ = std::max<std::size_t>(rows_, 1);
    }
    // The unique_ptr lives on the heap under the capsule, and the array points into its block.
    auto* block = new std::unique_ptr<double[]>(std::move(values_));
    const py::capsule owner = Owner(block);
    // Shape (columns, rows) with a column stride of capacity_ doubles, so any unused tail of each
    // column is skipped.
    const auto stride = static_cast<py::ssize_t>(capacity_ * sizeof(double));
    py::array out(py::dtype::of<double>(),
                  {static_cast<py::ssize_t>(columns), static_cast<py::ssize_t>(rows_)},
                  {stride, static_cast<py::ssize_t>(sizeof(double))}, block->get(), owner);
    capacity_ = 0;
    rows_ = 0;
    return out;
}

py::array ColumnSink::TakeTimes() {
    // Moving the vector keeps its data pointer valid for the array.
    auto* times = new std::vector<double>(std::move(times_));
    const py::capsule owner = Owner(times);
    // Puts the moved-from vector into a definite empty state for the next run.
    times_.clear();
    return py::array(py::dtype::of<double>(), {static_cast<py::ssize_t>(times->size())},
                     {static_cast<py::ssize_t>(sizeof(double))}, times->data(), owner);
}

}  // namespace tesmo::python
