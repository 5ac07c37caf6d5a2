#include "study/oat.h"

#include <gtest/gtest.h>

#include <cmath>

#include "study/monotonespline.h"
#include "study/normal.h"
#include "study/studyerror.h"

namespace tesmo {
namespace {

TEST(MonotoneSpline, InterpolatesWithoutOvershootAndKeepsLinesStraight) {
    // A step: an ordinary cubic spline would overshoot on both sides.
    const MonotoneSpline step({0, 1, 2, 3, 4}, {0, 0, 1, 1, 1});
    for (double x = 0; x <= 4; x += 0.01) {
        EXPECT_GE(step(x), -1e-15);
        EXPECT_LE(step(x), 1 + 1e-15);
        EXPECT_GE(step.Derivative(x), -1e-15);
    }
    EXPECT_EQ(step(1.0), 0.0);
    EXPECT_EQ(step(2.0), 1.0);
    EXPECT_EQ(step.Derivative(3.5), 0.0);

    // Points on a line: the line itself, linear beyond the ends.
    const MonotoneSpline line({-1, 0.5, 2, 7}, {-3, 1.5, 6, 21});
    for (double x : {-5.0, -1.0, 0.2, 3.3, 7.0, 10.0}) {
        EXPECT_NEAR(line(x), 3 * x, 1e-12);
        EXPECT_NEAR(line.Derivative(x), 3.0, 1e-12);
    }
    // Fritsch-Carlson on a steep rise: slopes shrunk so that alpha^2 + beta^2 <= 9.
    const MonotoneSpline steep({0, 1, 2, 3}, {0, 0.1, 10, 10.1});
    for (std::size_t k = 0; k < 3; ++k) {
        const double s = (std::vector<double>{0.1, 9.9, 0.1})[k];
        const double a = steep.Slopes()[k] / s, b = steep.Slopes()[k + 1] / s;
        EXPECT_LE(a * a + b * b, 9 + 1e-9) << k;
    }
    EXPECT_THROW(MonotoneSpline({0, 0}, {1, 2}), EStudyError);
}

TEST(OneAtATime, DesignSetsOneParameterAtATimeToItsQuantiles) {
    const OatDesign design = OatSample(2);
    ASSERT_EQ(design.Runs(), 13u);
    EXPECT_NEAR(design.probabilities[0], 0.0013498980316301, 1e-15);
    EXPECT_NEAR(design.probabilities[5], 0.9986501019683699, 1e-15);
    for (std::size_t c = 0; c < 2; ++c)
        EXPECT_EQ(design.unit(0, c), 0.5);
    EXPECT_EQ(design.unit(design.Row(1, 2), 1), NormalCdf(-1));
    EXPECT_EQ(design.unit(design.Row(1, 2), 0), 0.5);
}

TEST(OneAtATime, LinearModelGivesItsCoefficientsElasticitiesAndVarianceShares) {
    // y = 5 + 2 a - 3 b + 0 c, a in [0, 10], b in [1, 3], c normal(5, 1) within [0, 10].
    const ParameterSpace space({{.symbol = "a", .lower = 0, .upper = 10},
                                {.symbol = "b", .lower = 1, .upper = 3},
                                {.symbol = "c",
                                 .lower = 0,
                                 .upper = 10,
                                 .distribution = Distribution::Normal,
                                 .mean = 5,
                                 .sd = 1}});
    const std::vector<double> coef{2, -3, 0};
    const OatDesign design = OatSample(3);
    const Matrix values = space.FromUnit(design.unit);
    Matrix out(design.Runs(), 1);
    for (std::size_t r = 0; r < design.Runs(); ++r) {
        out(r, 0) = 5 + coef[0] * values(r, 0) + coef[1] * values(r, 1) + coef[2] * values(r, 2);
    }
    const double meanY = 5 + 2 * 5 - 3 * 2;
    // The parameters' variances; over 1000 equal-probability quantiles (divisor n - 1) they
    // come out 0.1 % larger.
    const std::vector<double> var{100.0 / 12, 4.0 / 12, 1.0};
    for (OatFit fit : {OatFit::MonotoneSpline, OatFit::Linear}) {
        const auto result = AnalyseOat(design, space, out, fit);
        ASSERT_EQ(result.size(), 1u);
        double total = 0;
        for (std::size_t j = 0; j < 3; ++j)
            total += coef[j] * coef[j] * var[j];
        for (std::size_t j = 0; j < 3; ++j) {
            const OatIndex& x = result[0][j];
            ASSERT_EQ(x.values.size(), 7u);
            EXPECT_EQ(x.values[3], space[j].Median());
            EXPECT_NEAR(x.sensitivity, coef[j], 1e-9) << j;
            EXPECT_NEAR(x.elasticity, coef[j] * space[j].Mean() / meanY, 1e-6) << j;
            EXPECT_NEAR(x.variance, coef[j] * coef[j] * var[j],
                        2e-3 * coef[j] * coef[j] * var[j] + 1e-12)
                << j;
            EXPECT_NEAR(x.partialVariance, coef[j] * coef[j] * var[j] / total, 2e-3) << j;
        }
        EXPECT_NEAR(result[0][0].parameterCv, std::sqrt(100.0 / 12) / 5, 1e-3);
    }
}

TEST(OneAtATime, CurvedResponseUsesTheSlopeAtTheMedianAndSkipsFailedRuns) {
    // y = exp(a) on [0, 2]. The spline's slope at the median is the mean of the two secants
    // beside it (convex data stay inside the monotone region), here 2.93 against the true
    // derivative e = 2.72: the runs are a whole standard deviation apart. The straight line's
    // is the least-squares slope through the seven points.
    const ParameterSpace space({{.symbol = "a", .lower = 0, .upper = 2}});
    const OatDesign design = OatSample(1);
    const Matrix values = space.FromUnit(design.unit);
    Matrix out(design.Runs(), 1);
    for (std::size_t r = 0; r < design.Runs(); ++r)
        out(r, 0) = std::exp(values(r, 0));
    const double below = values(design.Row(0, 2), 0), above = values(design.Row(0, 3), 0);
    const double secants = 0.5 * ((std::exp(1.0) - std::exp(below)) / (1 - below) +
                                  (std::exp(above) - std::exp(1.0)) / (above - 1));
    const auto spline = AnalyseOat(design, space, out);
    EXPECT_NEAR(spline[0][0].sensitivity, secants, 1e-12);
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (std::size_t r = 0; r < design.Runs(); ++r) {
        sx += values(r, 0), sy += out(r, 0);
        sxx += values(r, 0) * values(r, 0), sxy += values(r, 0) * out(r, 0);
    }
    const double n = design.Runs();
    EXPECT_NEAR(AnalyseOat(design, space, out, OatFit::Linear)[0][0].sensitivity,
                (n * sxy - sx * sy) / (n * sxx - sx * sx), 1e-9);

    out(design.Row(0, 5), 0) = NAN;  // the run at +3 sd failed
    const auto partial = AnalyseOat(design, space, out);
    EXPECT_TRUE(std::isnan(partial[0][0].outputs.back()));
    EXPECT_TRUE(std::isfinite(partial[0][0].sensitivity));
    out(0, 0) = NAN;  // the median run failed: nothing to say
    EXPECT_TRUE(std::isnan(AnalyseOat(design, space, out)[0][0].sensitivity));
}

}  // namespace
}  // namespace tesmo
