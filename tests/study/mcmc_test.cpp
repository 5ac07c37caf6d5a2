/*
 * Tests the Gelman-Rubin statistic against hand-computed values and on agreeing, drifting and
 * separated chains, and the sampler RunDezs. The sampler takes a ParameterSpace, a log-density and
 * McmcOptions and returns the sample kept after burn-in, with the chain and generation of each
 * row, R-hat values, acceptance rates and counts of evaluations and failures. The tests check that
 * it recovers a known correlated Gaussian, returns the prior under a flat likelihood, visits both
 * modes of a bimodal target while counting evaluations that throw, and repeats the same chains for
 * a seed on any thread count. They also check start values, cancellation through a flag set from
 * the progress callback, and options it refuses.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <stdexcept>

#include "study/dezs.h"
#include "study/gelmanrubin.h"
#include "study/random.h"
#include "study/samplestats.h"
#include "study/studyerror.h"

namespace tesmo {
namespace {

TEST(GelmanRubin, ByHandAndOnAgreeingAndDisagreeingChains) {
    // Classic: chains {1,2,3} and {4,5,6}: n = 3, W = 1, B = 3 * 4.5 = 13.5,
    // var+ = 2/3 + 13.5/3 = 31/6, R = sqrt(31/6).
    EXPECT_NEAR(GelmanRubin({{1, 2, 3}, {4, 5, 6}}, false), std::sqrt(31.0 / 6), 1e-14);
    // Split: the halves {1,2} {3,4} {4,5} {6,7}: n = 2, W = 0.5, means 1.5 3.5 4.5 6.5,
    // B = 2 var(means) = 26/3, var+ = 0.25 + 13/3.
    EXPECT_NEAR(GelmanRubin({{1, 2, 3, 4}, {4, 5, 6, 7}}), std::sqrt((0.25 + 13.0 / 3) / 0.5),
                1e-14);
    // A chain that drifts: the classic form cannot see it when the other drifts alike, the
    // split form can.
    std::vector<double> drift;
    for (int i = 0; i < 100; ++i)
        drift.push_back(i);
    // Two identical drifting chains have no spread between them, so the classic form gives about
    // 1, while the split halves have far-apart means.
    EXPECT_NEAR(GelmanRubin({drift, drift}, false), 1.0, 0.01);
    EXPECT_GT(GelmanRubin({drift, drift}, true), 1.5);

    // A fixed seed keeps the draws repeatable; chain c of apart is shifted by c.
    Random r(1);
    std::vector<std::vector<double>> same(4), apart(4);
    for (int c = 0; c < 4; ++c) {
        for (int i = 0; i < 2000; ++i) {
            const double z = r.Normal();
            same[c].push_back(z);
            apart[c].push_back(z + c);
        }
    }
    EXPECT_LT(GelmanRubin(same), 1.01);
    EXPECT_GT(GelmanRubin(apart), 1.3);
    // A single chain has no between-chain variance, so the result is NaN.
    EXPECT_TRUE(std::isnan(GelmanRubin({{1, 2, 3}})));
}

// A correlated 2-D Gaussian well inside its bounds.
struct Gaussian2 {
    // The log-density, up to a constant, of a bivariate normal with means 1 and -2, sds 1 and 2
    // and correlation 0.8.
    double m1 = 1, m2 = -2, s1 = 1, s2 = 2, rho = 0.8;
    double operator()(const std::vector<double>& x) const {
        const double z1 = (x[0] - m1) / s1, z2 = (x[1] - m2) / s2;
        return -(z1 * z1 - 2 * rho * z1 * z2 + z2 * z2) / (2 * (1 - rho * rho));
    }
};

TEST(Dezs, CorrelatedGaussianRecoversItsMeansAndCovariance) {
    // Bounds are the means plus or minus 10 sd: 1 plus or minus 10 for a and -2 plus or minus 20
    // for b.
    const ParameterSpace space(
        {{.symbol = "a", .lower = -9, .upper = 11}, {.symbol = "b", .lower = -22, .upper = 18}});
    const Gaussian2 target;
    McmcOptions o;
    o.chains = 4;
    o.generations = 12000;
    o.burnIn = 2000;
    o.seed = 5;
    o.jobs = 2;
    const McmcResult r = RunDezs(space, target, o);
    // Rows = chains times (generations minus burn-in) = 4 * 10000.
    ASSERT_EQ(r.sample.Rows(), 4u * 10000);
    const auto a = r.sample.Column(0), b = r.sample.Column(1);
    // 40,000 draws at an efficiency of a few per cent leave about 1,000 independent ones:
    // standard errors about 0.03 sd for the means and 5 % for the variances.
    EXPECT_NEAR(Mean(a), target.m1, 0.12 * target.s1);
    EXPECT_NEAR(Mean(b), target.m2, 0.12 * target.s2);
    EXPECT_NEAR(std::sqrt(SampleVariance(a)), target.s1, 0.1 * target.s1);
    EXPECT_NEAR(std::sqrt(SampleVariance(b)), target.s2, 0.1 * target.s2);
    double cov = 0;
    const double ma = Mean(a), mb = Mean(b);
    for (std::size_t i = 0; i < a.size(); ++i)
        cov += (a[i] - ma) * (b[i] - mb);
    // Sample covariance with the n - 1 divisor, matching SampleVariance.
    cov /= a.size() - 1;
    EXPECT_NEAR(cov / std::sqrt(SampleVariance(a) * SampleVariance(b)), target.rho, 0.05);
    for (double rh : r.rhat)
        EXPECT_LT(rh, 1.05);
    for (double acc : r.acceptance) {
        EXPECT_GT(acc, 0.1);
        EXPECT_LT(acc, 0.6);
    }
    EXPECT_EQ(r.failures, 0u);
}

TEST(Dezs, WithoutDataTheSampleIsThePrior) {
    // A flat likelihood: the chains sample the space's distributions, here a uniform and a
    // normal truncated to its bounds (mean 2, sd 1 within [0, 10]).
    const ParameterSpace space({{.symbol = "u", .lower = 10, .upper = 20},
                                {.symbol = "n",
                                 .lower = 0,
                                 .upper = 10,
                                 .distribution = Distribution::Normal,
                                 .mean = 2,
                                 .sd = 1}});
    McmcOptions o;
    o.generations = 8000;
    o.burnIn = 1000;
    const McmcResult r = RunDezs(
        space, [](const std::vector<double>&) { return 0.0; }, o);
    const auto u = r.sample.Column(0), n = r.sample.Column(1);
    EXPECT_NEAR(Mean(u), 15, 0.3);
    // A uniform on [10, 20] has variance 10^2 / 12.
    EXPECT_NEAR(SampleVariance(u), 100.0 / 12, 0.8);
    std::vector<double> prior;
    // Reference prior moments from 10000 quantile midpoints of the truncated normal.
    for (int k = 0; k < 10000; ++k)
        prior.push_back(space[1].FromUnit((k + 0.5) / 10000));
    EXPECT_NEAR(Mean(n), Mean(prior), 0.08);
    EXPECT_NEAR(SampleVariance(n), SampleVariance(prior), 0.1);
}

TEST(Dezs, BimodalTargetVisitsBothModesAndFailuresAreCounted) {
    // Two narrow modes far apart; the jumps with gamma = 1 carry chains between them.
    const ParameterSpace space(
        {{.symbol = "x", .lower = -10, .upper = 10}, {.symbol = "y", .lower = -10, .upper = 10}});
    std::atomic<int> calls{0};
    const LogDensity target = [&](const std::vector<double>& p) {
        // Every 97th call throws; the sampler must count this as a failure and keep going, and the
        // evaluation count must include calls that threw.
        if (++calls % 97 == 0) throw std::runtime_error("run failed");
        const auto mode = [&](double c) {
            // Each mode has sd 0.5 (variance 0.25) and sits at (-4, -4) or (4, 4).
            return std::exp(-0.5 * ((p[0] - c) * (p[0] - c) + (p[1] - c) * (p[1] - c)) / 0.25);
        };
        return std::log(mode(-4) + mode(4));
    };
    McmcOptions o;
    o.chains = 6;
    o.generations = 20000;
    o.burnIn = 2000;
    o.seed = 8;
    o.jobs = 2;
    const McmcResult r = RunDezs(space, target, o);
    std::size_t upper = 0;
    for (std::size_t i = 0; i < r.sample.Rows(); ++i)
        upper += r.sample(i, 0) > 0;
    const double share = double(upper) / r.sample.Rows();
    EXPECT_GT(share, 0.3);
    EXPECT_LT(share, 0.7);
    EXPECT_GT(r.failures, 0u);
    EXPECT_EQ(r.evaluations, static_cast<std::size_t>(calls.load()));
    for (double rh : r.rhat) {
        EXPECT_TRUE(std::isfinite(rh));
        EXPECT_GE(rh, 0.99);
    }
}

TEST(Dezs, SameSeedGivesTheSameChainsOnAnyNumberOfThreads) {
    const ParameterSpace space({{.symbol = "a", .lower = -9, .upper = 11},
                                {.symbol = "b", .lower = -22, .upper = 18},
                                {.symbol = "c", .lower = 0, .upper = 1}});
    const LogDensity target = [](const std::vector<double>& x) {
        // Adds an independent normal for c with mean 0.3 and sd 0.1.
        return Gaussian2{}(x)-0.5 * std::pow((x[2] - 0.3) / 0.1, 2);
    };
    McmcOptions o;
    o.chains = 5;
    o.generations = 600;
    o.burnIn = 100;
    o.thin = 5;
    o.seed = 21;
    o.jobs = 1;
    const McmcResult one = RunDezs(space, target, o);
    o.jobs = 4;
    const McmcResult four = RunDezs(space, target, o);
    EXPECT_EQ(one.sample, four.sample);
    EXPECT_EQ(one.logDensity, four.logDensity);
    // (600 - 100) / 5 = 100 kept generations for each of 5 chains; the first kept is 101 and the
    // last 101 + 99 * 5 = 596; rows run through the chains within a generation, so row 7 is chain
    // 2 of the second kept generation.
    EXPECT_EQ(one.sample.Rows(), 5u * 100);
    EXPECT_EQ(one.generation.front(), 101u);
    EXPECT_EQ(one.generation.back(), 596u);
    EXPECT_EQ(one.chain[7], 2u);
    o.seed = 22;
    EXPECT_NE(RunDezs(space, target, o).sample, one.sample);
}

TEST(Dezs, StartValuesCancelAndBadOptions) {
    const ParameterSpace space(
        {{.symbol = "a", .lower = -9, .upper = 11}, {.symbol = "b", .lower = -22, .upper = 18}});
    const Gaussian2 target;
    std::atomic<bool> cancel{false};
    McmcOptions o;
    o.generations = 1000;
    o.burnIn = 0;
    // Three start rows, one per chain, all at the target's mode (1, -2).
    o.initial = Matrix(3, 2);
    for (std::size_t c = 0; c < 3; ++c)
        o.initial(c, 0) = 1, o.initial(c, 1) = -2;
    o.cancel = &cancel;
    o.progress = [&](const McmcProgress& p) {
        if (p.generation == 50) cancel = true;
    };
    const McmcResult r = RunDezs(space, target, o);
    EXPECT_TRUE(r.cancelled);
    // Cancelling at generation 50 stops the run there; with no burn-in that keeps 50 * 3 rows.
    EXPECT_EQ(r.generationsDone, 50u);
    EXPECT_EQ(r.sample.Rows(), 150u);

    McmcOptions bad;
    bad.chains = 2;
    // Refused: two chains, a burn-in that leaves no generation to keep, and start values outside
    // the bounds.
    EXPECT_THROW(RunDezs(space, target, bad), EStudyError);
    bad.chains = 3;
    bad.burnIn = bad.generations;
    EXPECT_THROW(RunDezs(space, target, bad), EStudyError);
    bad.burnIn = 0;
    bad.initial = Matrix(3, 2, 100.0);  // outside the bounds
    EXPECT_THROW(RunDezs(space, target, bad), EStudyError);
}

}  // namespace
}  // namespace tesmo
