#include "study/morris.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "study/studyerror.h"
#include "testfunctions.h"

namespace tesmo {
namespace {

using testing::Ishigami;
using testing::SobolG;

TEST(Morris, TrajectoriesStepOnceThroughEveryParameterOnTheGrid) {
    const MorrisDesign design = MorrisSample(5, 40, 9);
    ASSERT_EQ(design.Runs(), 40u * 6);
    EXPECT_DOUBLE_EQ(design.delta, 2.0 / 3);
    for (std::size_t t = 0; t < design.trajectories; ++t) {
        std::set<std::size_t> moved;
        for (std::size_t s = 0; s < 5; ++s) {
            const auto a = design.unit.Row(t * 6 + s), b = design.unit.Row(t * 6 + s + 1);
            const std::size_t i = design.factor[t * 5 + s];
            moved.insert(i);
            for (std::size_t c = 0; c < 5; ++c) {
                EXPECT_EQ(a[c] * 3, std::round(a[c] * 3)) << "on the grid";
                if (c == i) {
                    EXPECT_NEAR(std::abs(b[c] - a[c]), 2.0 / 3, 1e-15);
                } else {
                    EXPECT_EQ(b[c], a[c]);
                }
            }
        }
        EXPECT_EQ(moved.size(), 5u);
    }
    EXPECT_EQ(MorrisSample(5, 40, 9).unit, design.unit);
    EXPECT_THROW(MorrisSample(5, 40, 9, 3), EStudyError);
}

TEST(Morris, LinearOutputsGiveCoefficientTimesRangeForEveryOutput) {
    // Two outputs over the same runs; parameters on ranges 10, 2 and 0.5.
    const std::vector<double> range{10, 2, 0.5};
    const std::vector<std::vector<double>> coef{{1.5, -4, 0}, {0, 1, 2}};
    const MorrisDesign design = MorrisSample(3, 30, 1);
    Matrix out(design.Runs(), 2);
    for (std::size_t r = 0; r < design.Runs(); ++r) {
        for (std::size_t k = 0; k < 2; ++k) {
            for (std::size_t i = 0; i < 3; ++i)
                out(r, k) += coef[k][i] * range[i] * design.unit(r, i);
        }
    }
    const auto result = AnalyseMorris(design, out);
    ASSERT_EQ(result.size(), 2u);
    for (std::size_t k = 0; k < 2; ++k) {
        for (std::size_t i = 0; i < 3; ++i) {
            const MorrisIndex& m = result[k][i];
            const double expected = coef[k][i] * range[i];
            EXPECT_NEAR(m.mu, expected, 1e-12);
            EXPECT_NEAR(m.muStar.value, std::abs(expected), 1e-12);
            EXPECT_NEAR(m.muStar.low, std::abs(expected), 1e-12);
            EXPECT_NEAR(m.muStar.high, std::abs(expected), 1e-12);
            EXPECT_NEAR(m.sigma, 0.0, 1e-12);
            EXPECT_EQ(m.effects, 30u);
        }
    }
}

// The limits of mu, mu* and sigma as r grows, from every case of one step: the other
// parameters are independent and uniform on the four levels, the stepping one goes between
// {0, 1/3} and that + 2/3 (see MorrisSample).
struct Limit {
    double mu, muStar, sigma, sdAbs;
};
template <class F>
std::vector<Limit> ExactMorris(const F& f, std::size_t d) {
    std::vector<Limit> limits;
    for (std::size_t i = 0; i < d; ++i) {
        double s = 0, sa = 0, s2 = 0, n = 0;
        std::size_t cases = 2;
        for (std::size_t j = 1; j < d; ++j)
            cases *= 4;
        for (std::size_t c = 0; c < cases; ++c) {
            std::vector<double> x(d);
            std::size_t code = c;
            for (std::size_t j = 0; j < d; ++j) {
                if (j == i) continue;
                x[j] = (code % 4) / 3.0;
                code /= 4;
            }
            const double low = code / 3.0;
            x[i] = low;
            const double f0 = f(x);
            x[i] = low + 2.0 / 3;
            const double ee = (f(x) - f0) / (2.0 / 3);
            s += ee;
            sa += std::abs(ee);
            s2 += ee * ee;
            n += 1;
        }
        const double mu = s / n, muStar = sa / n;
        // Rounding can make a zero spread slightly negative.
        limits.push_back({mu, muStar, std::sqrt(std::max(0.0, s2 / n - mu * mu)),
                          std::sqrt(std::max(0.0, s2 / n - muStar * muStar))});
    }
    return limits;
}

template <class F>
void ExpectMorrisLimits(const F& f, std::size_t d, std::size_t r) {
    const MorrisDesign design = MorrisSample(d, r, 2024);
    const auto result =
        AnalyseMorris(design, testing::Evaluate(design.unit, f), {.resamples = 500});
    const auto limits = ExactMorris(f, d);
    const double n = static_cast<double>(r);
    for (std::size_t i = 0; i < d; ++i) {
        const MorrisIndex& m = result[0][i];
        const Limit& l = limits[i];
        // Four standard errors of each mean; sigma's within 15 % (its SE ~ sigma/sqrt(2r) and
        // more for skewed effects).
        EXPECT_NEAR(m.mu, l.mu, 4 * l.sigma / std::sqrt(n) + 1e-12) << "parameter " << i;
        EXPECT_NEAR(m.muStar.value, l.muStar, 4 * l.sdAbs / std::sqrt(n) + 1e-12) << i;
        EXPECT_NEAR(m.sigma, l.sigma, 0.15 * l.sigma + 1e-12) << i;
        EXPECT_LE(m.muStar.low, m.muStar.value);
        EXPECT_GE(m.muStar.high, m.muStar.value);
        // The interval is about +/- 1.96 standard errors wide.
        EXPECT_NEAR(m.muStar.high - m.muStar.low, 2 * 1.96 * l.sdAbs / std::sqrt(n),
                    0.35 * 2 * 1.96 * l.sdAbs / std::sqrt(n) + 1e-12)
            << i;
    }
}

TEST(Morris, IshigamiAgreesWithItsExactLimits) {
    // x3 acts only with x1, with either sign: mu near 0 but mu* and sigma large. On the
    // four levels sin^2 x2 is 0, 3/4, 3/4, 0, so every effect of x2 is +/- 7.875.
    ExpectMorrisLimits(Ishigami{}, 3, 1000);
    const auto limits = ExactMorris(Ishigami{}, 3);
    EXPECT_NEAR(limits[2].mu, 0.0, 1e-9);
    EXPECT_GT(limits[2].muStar, 1.0);
    EXPECT_EQ(limits[1].sdAbs, 0.0);
}

TEST(Morris, SobolGAgreesWithItsExactLimitsAndRanksByImportance) {
    const SobolG g{{0, 1, 4.5, 9, 99, 99}};
    ExpectMorrisLimits(g, 6, 600);
    const auto limits = ExactMorris(g, 6);
    for (std::size_t i = 0; i + 1 < 4; ++i)
        EXPECT_GT(limits[i].muStar, limits[i + 1].muStar);
}

TEST(Morris, FailedRunsLeaveOutOnlyTheirEffects) {
    const MorrisDesign design = MorrisSample(2, 10, 3);
    Matrix out(design.Runs(), 1);
    for (std::size_t r = 0; r < design.Runs(); ++r)
        out(r, 0) = 3 * design.unit(r, 0);
    out(1, 0) = NAN;  // the second run of the first trajectory: both its steps go
    const auto result = AnalyseMorris(design, out);
    EXPECT_EQ(result[0][0].effects + result[0][1].effects, 18u);
    EXPECT_NEAR(result[0][0].muStar.value, 3.0, 1e-12);
    EXPECT_THROW(AnalyseMorris(design, Matrix(5, 1)), EStudyError);
}

}  // namespace
}  // namespace tesmo
