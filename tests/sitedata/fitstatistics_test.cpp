// Fit statistics against figures worked out by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "sitedata/fitstatistics.h"

namespace tesmo::testing {
namespace {

constexpr double kTol = 1e-14;

// model 1, 2, 3 against observed 1, 3, 2: residuals 0, -1, 1.
//   bias = 0, RMSE = sqrt(2/3); observed mean 2, sum of squares about it 2: NSE = 1 - 2/2 = 0;
//   model deviations -1, 0, 1, observed -1, 1, 0: covariance sum 1, R^2 = 1 / (2 x 2) = 0.25.
TEST(FitStatistics, TinyCaseByHand) {
    const double nan = NAN;
    const FitStatistics f = ComputeFitStatistics({1, 2, 3}, {1, 3, 2}, {nan, nan, nan});
    EXPECT_EQ(f.n, 3);
    EXPECT_NEAR(f.bias, 0.0, kTol);
    EXPECT_NEAR(f.rmse, std::sqrt(2.0 / 3.0), kTol);
    EXPECT_NEAR(f.nse, 0.0, kTol);
    EXPECT_NEAR(f.r2, 0.25, kTol);
    // No sd given: one shared sd at its best value s^2 = 2/3, -3/2 (ln(2 pi 2/3) + 1).
    EXPECT_EQ(f.withSd, 0);
    EXPECT_NEAR(f.sigmaEstimated, std::sqrt(2.0 / 3.0), kTol);
    EXPECT_NEAR(f.logLikelihood, -1.5 * (std::log(2 * std::numbers::pi * 2.0 / 3.0) + 1), kTol);
}

TEST(FitStatistics, LogLikelihoodUsesTheGivenSds) {
    const double ln2pi = std::log(2 * std::numbers::pi);
    // sd 1 and 2 for residuals 0 and -1: -ln(2 pi) - ln 2 - 1/8.
    const FitStatistics given = ComputeFitStatistics({1, 2}, {1, 3}, {1, 2});
    EXPECT_EQ(given.withSd, 2);
    EXPECT_TRUE(std::isnan(given.sigmaEstimated));
    EXPECT_NEAR(given.logLikelihood, -ln2pi - std::log(2.0) - 0.125, kTol);
    // One point with sd 0.5 (residual 1) and two without (residuals 2 and -2, s^2 = 4):
    // (-ln(2 pi)/2 - ln 0.5 - 2) + (-(ln(2 pi 4) + 1)).
    const FitStatistics mixed = ComputeFitStatistics({2, 3, 1}, {1, 1, 3}, {0.5, NAN, NAN});
    EXPECT_EQ(mixed.withSd, 1);
    EXPECT_NEAR(mixed.sigmaEstimated, 2.0, kTol);
    EXPECT_NEAR(mixed.logLikelihood,
                -0.5 * ln2pi - std::log(0.5) - 2 - (std::log(2 * std::numbers::pi * 4) + 1), kTol);
}

TEST(FitStatistics, UndefinedFiguresAreNaN) {
    const FitStatistics none = ComputeFitStatistics({}, {}, {});
    EXPECT_EQ(none.n, 0);
    EXPECT_TRUE(std::isnan(none.bias) && std::isnan(none.rmse) && std::isnan(none.logLikelihood));
    // Observations that do not vary: NSE and R^2 have no meaning; a perfect fit without sds has
    // no finite likelihood.
    const FitStatistics flat = ComputeFitStatistics({1, 2}, {5, 5}, {NAN, NAN});
    EXPECT_TRUE(std::isnan(flat.nse));
    EXPECT_TRUE(std::isnan(flat.r2));
    EXPECT_NEAR(flat.bias, -3.5, kTol);
    const FitStatistics perfect = ComputeFitStatistics({1, 2}, {1, 2}, {NAN, NAN});
    EXPECT_EQ(perfect.rmse, 0.0);
    EXPECT_EQ(perfect.nse, 1.0);
    EXPECT_TRUE(std::isnan(perfect.logLikelihood));
}

}  // namespace
}  // namespace tesmo::testing
