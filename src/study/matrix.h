// A dense row-major matrix of doubles. The studies pass their points and results as matrices: one
// row per run (or draw), one column per parameter or per output, so that a design, the outputs
// the caller computed for it and a posterior sample all have the same shape.
#pragma once

#include <cstddef>
#include <span>
#include <stdexcept>
#include <vector>

namespace tesmo {

class Matrix {
  public:
    Matrix() = default;
    Matrix(std::size_t rows, std::size_t cols, double fill = 0.0)
        : rows_(rows), cols_(cols), data_(rows * cols, fill) {}

    std::size_t Rows() const { return rows_; }
    std::size_t Cols() const { return cols_; }
    bool Empty() const { return data_.empty(); }

    double& operator()(std::size_t r, std::size_t c) { return data_[r * cols_ + c]; }
    double operator()(std::size_t r, std::size_t c) const { return data_[r * cols_ + c]; }

    std::span<double> Row(std::size_t r) { return {data_.data() + r * cols_, cols_}; }
    std::span<const double> Row(std::size_t r) const { return {data_.data() + r * cols_, cols_}; }
    std::vector<double> RowVector(std::size_t r) const {
        const auto row = Row(r);
        return {row.begin(), row.end()};
    }
    std::vector<double> Column(std::size_t c) const {
        std::vector<double> v(rows_);
        for (std::size_t r = 0; r < rows_; ++r)
            v[r] = (*this)(r, c);
        return v;
    }

    // Adds a row at the end; the first row of an empty matrix sets the number of columns.
    void AppendRow(std::span<const double> row) {
        if (rows_ == 0 && cols_ == 0) cols_ = row.size();
        if (row.size() != cols_) throw std::invalid_argument("Matrix::AppendRow: wrong length");
        data_.insert(data_.end(), row.begin(), row.end());
        ++rows_;
    }

    const std::vector<double>& Data() const { return data_; }

    bool operator==(const Matrix&) const = default;

  private:
    std::size_t rows_ = 0;
    std::size_t cols_ = 0;
    std::vector<double> data_;
};

}  // namespace tesmo
