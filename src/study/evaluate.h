// Running a design: every row of a matrix of parameter values through the caller's function, on
// threads, into a matrix of outputs (one row per run, one column per output). A run that throws
// leaves NaN in its row and its message in the failures, and the others go on; the analyses
// read NaN as a failed run.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "study/matrix.h"

namespace tesmo {

// The outputs of run `row` with parameter values `values`, on thread `worker` (0 .. jobs-1, for
// per-thread scratch); it must return `outputs` numbers. Called from several threads at once.
using RowFunction =
    std::function<std::vector<double>(std::size_t row, std::span<const double> values, int worker)>;

struct RowFailure {
    std::size_t row = 0;
    std::string message;
};

struct DesignEvaluation {
    Matrix outputs;                    // NaN in the rows that failed or did not run
    std::vector<RowFailure> failures;  // in row order
    std::size_t done = 0;              // rows that ran, failed ones included
    bool cancelled = false;
};

// `progress(done, total)` is called after each run, one call at a time, from the thread that ran
// it. Rows that have not started when `cancel` is set stay NaN and are not counted as failed.
DesignEvaluation EvaluateDesign(
    const Matrix& values, std::size_t outputs, const RowFunction& f, int jobs = 1,
    const std::atomic<bool>* cancel = nullptr,
    const std::function<void(std::size_t done, std::size_t total)>& progress = {});

}  // namespace tesmo
