/*
 * Tests a thread pool's ForEach and ForEachOrdered and the EvaluateDesign helper. Each index must
 * run exactly once on a worker numbered from 0 to below Jobs(), and the exception of the lowest
 * index is rethrown. A cancel flag stops new indices from being handed out, and a nested call on
 * the same pool is refused. Ordered results must reach the consumer in index order, never more
 * than the window ahead. Jitter makes workers finish out of order, so these ordering rules are
 * really exercised.
 */
#include "study/threadpool.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "study/evaluate.h"

namespace tesmo {
namespace {

// A short, index-dependent pause so that threads finish out of order.
void Jitter(std::size_t i) {
    // (i * 7919) % 13 is between 0 and 12, so the pause is up to 600 microseconds; for example i =
    // 1 gives 7919 % 13 = 2, a pause of 100 microseconds.
    std::this_thread::sleep_for(std::chrono::microseconds((i * 7919) % 13 * 50));
}

TEST(ThreadPool, EveryIndexRunsOnceOnAValidWorker) {
    for (int jobs : {1, 2, 4}) {
        ThreadPool pool(jobs);
        EXPECT_EQ(pool.Jobs(), jobs);
        // A count of 0 checks that an empty range returns 0 and never calls the function.
        for (std::size_t count : {0u, 1u, 257u}) {
            std::vector<int> runs(count, 0);
            std::vector<int> worker(count, -1);
            const std::size_t done = pool.ForEach(count, [&](std::size_t i, int w) {
                Jitter(i);
                ++runs[i];
                worker[i] = w;
            });
            EXPECT_EQ(done, count);
            for (std::size_t i = 0; i < count; ++i) {
                EXPECT_EQ(runs[i], 1) << "jobs " << jobs << " index " << i;
                EXPECT_GE(worker[i], 0);
                EXPECT_LT(worker[i], jobs);
            }
        }
    }
}

TEST(ThreadPool, ExceptionOfLowestIndexIsRethrownAndPoolStaysUsable) {
    ThreadPool one(1);
    try {
        // Indices 3 and 7 both throw; the expected message shows that the one with the lowest
        // index is rethrown.
        one.ForEach(20, [](std::size_t i, int) {
            if (i == 3 || i == 7) throw std::runtime_error("index " + std::to_string(i));
        });
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "index 3");
    }

    ThreadPool pool(3);
    EXPECT_THROW(pool.ForEach(100,
                              [](std::size_t i, int) {
                                  if (i == 50) throw std::runtime_error("boom");
                              }),
                 std::runtime_error);
    // After the throw above, the same pool must still run all ten indices and report 10 done.
    std::atomic<int> n{0};
    EXPECT_EQ(pool.ForEach(10, [&](std::size_t, int) { ++n; }), 10u);
    EXPECT_EQ(n.load(), 10);
}

TEST(ThreadPool, CancelStopsHandingOutIndices) {
    std::atomic<bool> cancel{false};
    ThreadPool pool(1);
    const std::size_t done = pool.ForEach(
        1000,
        [&](std::size_t i, int) {
            // With one worker, indices 0 to 10 run before the flag is seen, so exactly 11 are
            // done: the index in progress finishes, and no further index is handed out.
            if (i == 10) cancel = true;
        },
        &cancel);
    EXPECT_EQ(done, 11u);
}

TEST(ThreadPool, NestedCallOnTheSamePoolIsRefused) {
    ThreadPool pool(2);
    // A ForEach inside a ForEach on the same pool throws std::logic_error rather than running.
    EXPECT_THROW(
        pool.ForEach(4, [&](std::size_t, int) { pool.ForEach(1, [](std::size_t, int) {}); }),
        std::logic_error);
    // Another pool inside is fine.
    std::atomic<int> inner{0};
    pool.ForEach(2,
                 [&](std::size_t, int) { ParallelFor(2, 3, [&](std::size_t, int) { ++inner; }); });
    EXPECT_EQ(inner.load(), 6);
}

TEST(ThreadPool, OrderedResultsAreConsumedInIndexOrderWithinTheWindow) {
    for (int jobs : {1, 3}) {
        ThreadPool pool(jobs);
        const std::size_t window = 5;
        std::atomic<std::size_t> computed{0};
        std::size_t maxAhead = 0;
        std::vector<std::size_t> order;
        const std::size_t n = pool.ForEachOrdered<std::string>(
            200,
            [&](std::size_t i, int) {
                Jitter(i);
                ++computed;
                return std::to_string(i);
            },
            [&](std::size_t i, std::string&& s) {
                EXPECT_EQ(s, std::to_string(i));
                order.push_back(i);
                // The gap between results computed and results consumed is how far the workers ran
                // ahead; the window passed below must bound it.
                maxAhead = std::max(maxAhead, computed.load() - order.size());
            },
            nullptr, window);
        EXPECT_EQ(n, 200u);
        ASSERT_EQ(order.size(), 200u);
        for (std::size_t i = 0; i < order.size(); ++i)
            EXPECT_EQ(order[i], i);
        EXPECT_LE(maxAhead, window);
    }
}

TEST(ThreadPool, OrderedStopsAtAFailureAfterConsumingWhatCameBefore) {
    for (int jobs : {1, 3}) {
        ThreadPool pool(jobs);
        std::vector<std::size_t> order;
        EXPECT_THROW(pool.ForEachOrdered<int>(
                         100,
                         [](std::size_t i, int) {
                             Jitter(i);
                             if (i == 17) throw std::runtime_error("member 17");
                             return static_cast<int>(i);
                         },
                         [&](std::size_t i, int&&) { order.push_back(i); }),
                     std::runtime_error);
        // The ASSERT keeps the loop below from passing if fewer than 17 were consumed. The EXPECT
        // then checks that indices 0 to 16 were consumed and nothing after the failing 17.
        ASSERT_GE(order.size(), 17u) << "jobs " << jobs;
        EXPECT_EQ(order.size(), 17u);
        for (std::size_t i = 0; i < order.size(); ++i)
            EXPECT_EQ(order[i], i);
    }
}

TEST(ThreadPool, OrderedCancelConsumesAContiguousPrefix) {
    ThreadPool pool(3);
    std::atomic<bool> cancel{false};
    std::vector<std::size_t> order;
    const std::size_t n = pool.ForEachOrdered<int>(
        1000,
        [&](std::size_t i, int) {
            Jitter(i);
            if (i == 40) cancel = true;
            return 0;
        },
        [&](std::size_t i, int&&) { order.push_back(i); }, &cancel);
    // The returned count equals the consumed prefix. It includes at least 0 to 40, because index
    // 40 sets the flag only after it has run, and it stops short of 1000.
    EXPECT_EQ(n, order.size());
    EXPECT_GE(n, 41u);
    EXPECT_LT(n, 1000u);
    for (std::size_t i = 0; i < order.size(); ++i)
        EXPECT_EQ(order[i], i);
}

// Row 12 has x = (12, 24), so its outputs are 36 and 288. Row 7 throws and row 9 returns too few
// outputs. Both are listed as failures in row order with their messages, and every output of a
// failed row is NaN.
TEST(EvaluateDesign, EveryRowRunsFailuresAreRecordedAndTheRestGoOn) {
    Matrix values(50, 2);
    for (std::size_t r = 0; r < 50; ++r)
        values(r, 0) = r, values(r, 1) = 2.0 * r;
    const RowFunction f = [](std::size_t row, std::span<const double> x, int) {
        Jitter(row);
        if (row == 7) throw std::runtime_error("Floating point overflow");
        if (row == 9) return std::vector<double>{1.0};  // one output short
        return std::vector<double>{x[0] + x[1], x[0] * x[1], -x[0]};
    };
    for (int jobs : {1, 3}) {
        std::size_t lastDone = 0;
        const DesignEvaluation e =
            EvaluateDesign(values, 3, f, jobs, nullptr, [&](std::size_t done, std::size_t total) {
                // Progress is reported once per finished row, with done rising by exactly one each
                // time.
                EXPECT_EQ(done, lastDone + 1);
                EXPECT_EQ(total, 50u);
                lastDone = done;
            });
        EXPECT_EQ(e.done, 50u);
        EXPECT_FALSE(e.cancelled);
        ASSERT_EQ(e.failures.size(), 2u);
        EXPECT_EQ(e.failures[0].row, 7u);
        EXPECT_EQ(e.failures[0].message, "Floating point overflow");
        EXPECT_EQ(e.failures[1].row, 9u);
        EXPECT_EQ(e.failures[1].message, "the run gave 1 outputs instead of 3");
        EXPECT_EQ(e.outputs(12, 0), 36.0);
        EXPECT_EQ(e.outputs(12, 1), 288.0);
        EXPECT_TRUE(std::isnan(e.outputs(7, 2)));
        EXPECT_TRUE(std::isnan(e.outputs(9, 0)));
    }
    // With the flag already set the evaluation is marked cancelled and records no failures.
    std::atomic<bool> cancel{true};
    const DesignEvaluation none = EvaluateDesign(values, 3, f, 2, &cancel);
    EXPECT_TRUE(none.cancelled);
    EXPECT_TRUE(none.failures.empty());
}

}  // namespace
}  // namespace tesmo
