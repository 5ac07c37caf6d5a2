#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "study/designs.h"
#include "study/random.h"
#include "study/samplestats.h"
#include "study/studyerror.h"

namespace tesmo {
namespace {

TEST(Random, NumbersArePinnedSoThatStudiesRepeatEverywhere) {
    // The standard fixes mt19937_64 (its 10000th value from the default seed is specified);
    // the mappings to numbers are ours. These values guard both against change.
    std::mt19937_64 engine;
    engine.discard(9999);
    EXPECT_EQ(engine(), 9981545732273789042ULL);

    Random r(42);
    EXPECT_EQ(r.Bits(), 13930160852258120406ULL);
    EXPECT_EQ(r.Uniform(), 0.63903139385469743);
    EXPECT_EQ(r.Below(10), 0u);
    EXPECT_EQ(r.Normal(), -0.86154825632147014);
}

TEST(Random, DistributionsHaveTheirMoments) {
    Random r(7);
    const int n = 200000;
    std::vector<double> u(n), z(n);
    std::vector<int> counts(7, 0);
    for (int i = 0; i < n; ++i) {
        u[i] = r.Uniform();
        z[i] = r.Normal();
        ++counts[r.Below(7)];
    }
    // Standard errors: uniform mean 0.00065, variance 0.00019; normal mean 0.0022.
    EXPECT_NEAR(Mean(u), 0.5, 0.003);
    EXPECT_NEAR(SampleVariance(u), 1.0 / 12, 0.001);
    EXPECT_NEAR(Mean(z), 0.0, 0.01);
    EXPECT_NEAR(SampleVariance(z), 1.0, 0.015);
    // Each count ~ 28571 +/- 156.
    for (int c : counts)
        EXPECT_NEAR(c, n / 7.0, 800);
    EXPECT_TRUE(std::all_of(u.begin(), u.end(), [](double x) { return x >= 0 && x < 1; }));
}

TEST(Random, StreamsAreReproducibleAndDistinct) {
    Random a = Random::Stream(5, 0), b = Random::Stream(5, 0), c = Random::Stream(5, 1),
           e = Random::Stream(6, 0);
    const auto first = a.Bits();
    EXPECT_EQ(first, b.Bits());
    EXPECT_NE(first, c.Bits());
    EXPECT_NE(first, e.Bits());
}

// Each column of `m` has exactly one point in each of the Rows() equal strata of [0, 1).
void ExpectOnePerStratum(const Matrix& m) {
    const auto n = m.Rows();
    for (std::size_t c = 0; c < m.Cols(); ++c) {
        std::vector<int> hits(n, 0);
        for (std::size_t r = 0; r < n; ++r) {
            ASSERT_GE(m(r, c), 0.0);
            ASSERT_LT(m(r, c), 1.0);
            ++hits[static_cast<std::size_t>(m(r, c) * n)];
        }
        EXPECT_TRUE(std::all_of(hits.begin(), hits.end(), [](int h) { return h == 1; }))
            << "column " << c;
    }
}

TEST(Designs, LatinHypercubeHasOnePointPerStratumAndFollowsItsSeed) {
    const Matrix a = LatinHypercube(37, 4, 11);
    ExpectOnePerStratum(a);
    EXPECT_EQ(a, LatinHypercube(37, 4, 11));
    EXPECT_NE(a, LatinHypercube(37, 4, 12));
    EXPECT_EQ(MakeDesign(DesignKind::LatinHypercube, 37, 4, 11), a);
}

TEST(Designs, SobolPointsStartAtTheOriginAndFormBalancedNets) {
    const Matrix plain = SobolPoints(8, 3, {.scramble = false});
    const std::vector<std::vector<double>> expected = {
        {0, 0, 0}, {0.5, 0.5, 0.5}, {0.75, 0.25, 0.25}, {0.25, 0.75, 0.75}};
    for (std::size_t r = 0; r < expected.size(); ++r) {
        for (std::size_t c = 0; c < 3; ++c)
            EXPECT_EQ(plain(r, c), expected[r][c]);
    }
    // The first 2^m points put one point in each interval of width 2^-m, in every dimension
    // and for every digital shift.
    ExpectOnePerStratum(SobolPoints(64, 10, {.scramble = false}));
    const Matrix scrambled = SobolPoints(64, 10, {.scramble = true, .seed = 3});
    ExpectOnePerStratum(scrambled);
    EXPECT_EQ(scrambled, MakeDesign(DesignKind::Sobol, 64, 10, 3));
    EXPECT_NE(scrambled, SobolPoints(64, 10, {.scramble = true, .seed = 4}));
    // Two-dimensional strata too: the first 16 points of dimensions 1 and 2 fill the 4 x 4 grid.
    std::set<int> cells;
    for (std::size_t r = 0; r < 16; ++r) {
        cells.insert(int(scrambled(r, 0) * 4) * 4 + int(scrambled(r, 1) * 4));
    }
    EXPECT_EQ(cells.size(), 16u);
    EXPECT_THROW(SobolPoints(2, 3668), EStudyError);
}

TEST(Designs, UniformIsInTheCubeAndKindsHaveNames) {
    const Matrix u = UniformDesign(100, 3, 1);
    EXPECT_TRUE(
        std::all_of(u.Data().begin(), u.Data().end(), [](double x) { return x >= 0 && x < 1; }));
    for (auto kind : {DesignKind::Uniform, DesignKind::LatinHypercube, DesignKind::Sobol}) {
        EXPECT_EQ(ParseDesignKind(DesignKindName(kind)), kind);
    }
    EXPECT_EQ(ParseDesignKind("halton"), std::nullopt);
}

}  // namespace
}  // namespace tesmo
