#include "study/sobolindices.h"

#include <gtest/gtest.h>

#include <cmath>

#include "study/studyerror.h"
#include "testfunctions.h"

namespace tesmo {
namespace {

using testing::Ishigami;
using testing::SobolG;

TEST(Saltelli, DesignHoldsAAndBAndTheirMixes) {
    const SaltelliDesign design = SaltelliSample(3, 16, {.seed = 5});
    ASSERT_EQ(design.Runs(), 16u * 5);
    for (std::size_t i = 0; i < 16; ++i) {
        for (std::size_t j = 0; j < 3; ++j) {
            for (std::size_t c = 0; c < 3; ++c) {
                const std::size_t from = c == j ? design.RowB(i) : design.RowA(i);
                EXPECT_EQ(design.unit(design.RowAB(i, j), c), design.unit(from, c));
            }
        }
    }
    EXPECT_NE(design.unit(design.RowA(3), 0), design.unit(design.RowB(3), 0));
}

// Ishigami on the first three of six parameters (the rest are dummies) and the G function on
// all six, as two outputs of one design: every output is analysed, each against its own
// known indices.
TEST(Saltelli, IshigamiAndGFunctionIndicesMatchTheirAnalyticValues) {
    const std::size_t n = 8192, d = 6;
    const Ishigami ishigami;
    const SobolG g{{0, 1, 4.5, 9, 99, 99}};
    const SaltelliDesign design = SaltelliSample(d, n, {.seed = 17});
    Matrix out(design.Runs(), 2);
    for (std::size_t r = 0; r < design.Runs(); ++r) {
        out(r, 0) = ishigami(design.unit.Row(r));
        out(r, 1) = g(design.unit.Row(r));
    }
    const auto result = AnalyseSobol(design, out, {.resamples = 300, .seed = 2});
    ASSERT_EQ(result.size(), 2u);

    std::vector<std::vector<double>> s1(2), st(2);
    for (std::size_t i = 0; i < d; ++i) {
        s1[0].push_back(i < 3 ? ishigami.S1()[i] : 0.0);
        st[0].push_back(i < 3 ? ishigami.ST()[i] : 0.0);
        s1[1].push_back(g.S1(i));
        st[1].push_back(g.ST(i));
    }
    EXPECT_NEAR(result[0].variance, ishigami.V(), 0.02 * ishigami.V());
    EXPECT_NEAR(result[1].variance, g.V(), 0.02 * g.V());
    for (std::size_t k = 0; k < 2; ++k) {
        EXPECT_EQ(result[k].samples, n);
        for (std::size_t i = 0; i < d; ++i) {
            const SobolIndex& x = result[k].parameters[i];
            // The bootstrap standard error is about a quarter of the 95 % interval; allow four
            // of them, and at least 0.005 for the error of the quasi-random sample itself.
            const auto tolerance = [](const Estimate& e) {
                return std::max(4 * (e.high - e.low) / (2 * 1.96), 0.005);
            };
            EXPECT_NEAR(x.firstOrder.value, s1[k][i], tolerance(x.firstOrder))
                << "output " << k << " parameter " << i;
            EXPECT_NEAR(x.firstOrderJansen.value, s1[k][i], tolerance(x.firstOrderJansen))
                << "output " << k << " parameter " << i;
            EXPECT_NEAR(x.total.value, st[k][i], tolerance(x.total))
                << "output " << k << " parameter " << i;
            // The bootstrap treats the quasi-random points as independent, so its intervals
            // are wider than the error; they hold the true values.
            EXPECT_LE(x.firstOrder.low, s1[k][i]);
            EXPECT_GE(x.firstOrder.high, s1[k][i]);
            EXPECT_LE(x.total.low, st[k][i]);
            EXPECT_GE(x.total.high, st[k][i]);
        }
    }
}

TEST(Saltelli, FailedRunsLeaveOutTheirBaseSampleAndConstantOutputsGiveNaN) {
    const SaltelliDesign design = SaltelliSample(3, 256);
    Matrix out = testing::Evaluate(design.unit, Ishigami{});
    out(design.RowAB(10, 1), 0) = NAN;
    Matrix both(design.Runs(), 2);
    for (std::size_t r = 0; r < design.Runs(); ++r) {
        both(r, 0) = out(r, 0);
        both(r, 1) = 4.0;
    }
    const auto result = AnalyseSobol(design, both, {.resamples = 50});
    EXPECT_EQ(result[0].samples, 255u);
    EXPECT_EQ(result[0].excluded, 1u);
    EXPECT_TRUE(std::isfinite(result[0].parameters[1].total.value));
    EXPECT_TRUE(std::isnan(result[1].parameters[0].total.value));
    EXPECT_THROW(AnalyseSobol(design, Matrix(3, 1)), EStudyError);
    EXPECT_THROW(SaltelliSample(0, 16), EStudyError);
}

}  // namespace
}  // namespace tesmo
