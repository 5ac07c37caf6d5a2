/*
 * Runs each row of the design through f on ParallelFor's workers; each worker writes only its own
 * row's slots in outputs, message, failed and ran. Once ParallelFor returns, the calling thread
 * gathers the failures in row order and counts the rows that ran. Outputs start as NaN, so rows
 * never reached by a cancelled run stay NaN without being counted as failures.
 */
#include "study/evaluate.h"

#include <exception>
#include <limits>
#include <mutex>

#include "study/threadpool.h"

namespace tesmo {

DesignEvaluation EvaluateDesign(const Matrix& values, std::size_t outputs, const RowFunction& f,
                                int jobs, const std::atomic<bool>* cancel,
                                const std::function<void(std::size_t, std::size_t)>& progress) {
    const std::size_t n = values.Rows();
    DesignEvaluation result;
    result.outputs = Matrix(n, outputs, std::numeric_limits<double>::quiet_NaN());
    std::vector<std::string> message(n);
    // char rather than bool, so each row has its own byte: std::vector<bool> packs bits, and
    // workers writing neighbouring rows would touch the same word.
    std::vector<char> failed(n, 0), ran(n, 0);
    std::mutex progressMutex;
    std::size_t done = 0;

    ParallelFor(
        jobs, n,
        [&](std::size_t row, int worker) {
            try {
                const std::vector<double> y = f(row, values.Row(row), worker);
                // A wrong count becomes a failure of that row instead of a copy past the row's
                // end.
                if (y.size() != outputs) {
                    throw std::length_error("the run gave " + std::to_string(y.size()) +
                                            " outputs instead of " + std::to_string(outputs));
                }
                std::copy(y.begin(), y.end(), result.outputs.Row(row).begin());
            } catch (const std::exception& e) {
                failed[row] = 1;
                message[row] = e.what();
            } catch (...) {
                failed[row] = 1;
                message[row] = "unknown error";
            }
            // Set for failed rows too, so done counts them.
            ran[row] = 1;
            if (progress) {
                std::lock_guard lock(progressMutex);
                progress(++done, n);
            }
        },
        cancel);

    for (std::size_t row = 0; row < n; ++row) {
        result.done += ran[row];
        if (failed[row]) {
            for (double& y : result.outputs.Row(row))
                y = std::numeric_limits<double>::quiet_NaN();
            result.failures.push_back({row, std::move(message[row])});
        }
    }
    // Every started row sets ran, so done falls short of n only when rows were left unstarted.
    result.cancelled = result.done < n;
    return result;
}

}  // namespace tesmo
