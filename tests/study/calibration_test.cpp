/*
 * These tests cover the calibration pieces in the order a fit uses them. A Gaussian negative
 * log-likelihood turns residuals into one number, Minimise searches a bounded ParameterSpace for
 * its minimum from one or more starts, and EstimateUncertainty takes finite-difference second
 * derivatives at the chosen point to give a covariance, standard errors and correlations. Expected
 * values come from hand-worked sums, the Rosenbrock and Rastrigin functions, a quadratic with a
 * known covariance, and closed-form line-fit errors. The tests also check that objectives which
 * throw or return NaN are counted as failures and do not end a fit. The last two tests are twin
 * experiments: they fit data made from known values of a decaying exponential and compare the fits
 * with those values.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <numbers>
#include <stdexcept>

#include "study/hessian.h"
#include "study/likelihood.h"
#include "study/optimiser.h"
#include "study/random.h"
#include "study/samplestats.h"
#include "study/studyerror.h"

namespace tesmo {
namespace {

const double kLog2Pi = std::log(2 * std::numbers::pi);

TEST(Likelihood, GaussianNegativeLogLikelihoodByHand) {
    // Residuals 1, -1, 2 with sd 1, 1, 2: 3/2 log(2 pi) + log 2 + (1 + 1 + 1)/2.
    const std::vector<double> r{1, -1, 2}, sd{1, 1, 2};
    // Each point adds log(sd) + ½ log 2π + r²/(2 sd²). The log terms sum to log 1 + log 1 + log 2,
    // and r²/sd² is 1 for all three points, giving 1.5.
    EXPECT_NEAR(GaussianNll(r, sd), 1.5 * kLog2Pi + std::log(2.0) + 1.5, 1e-14);
    // sigma^2 = (1 + 1 + 4)/3 = 2: 3/2 (1 + log(4 pi)).
    EXPECT_NEAR(MlVariance(r), 2.0, 1e-15);
    // With sigma at its estimate, each point's squared term is ½. The sum becomes n/2 (log(2π σ²)
    // + 1), which is 1.5 (1 + log 4π) for σ² = 2.
    EXPECT_NEAR(GaussianNllMlSigma(r), 1.5 * (1 + std::log(4 * std::numbers::pi)), 1e-14);
    // The profile form is the NLL with sigma set to its estimate.
    const std::vector<double> s(3, std::sqrt(2.0));
    EXPECT_NEAR(GaussianNllMlSigma(r), GaussianNll(r, s), 1e-13);

    // Each stream carries a name, residuals, sds and a weight. A stream with empty sds is scored
    // with the estimated sigma, and the weights multiply each stream's NLL.
    const std::vector<StreamResiduals> streams{{"nee", r, sd, 2.0}, {"et", r, {}, 0.5}};
    EXPECT_NEAR(TotalNll(streams), 2 * GaussianNll(r, sd) + 0.5 * GaussianNllMlSigma(r), 1e-13);

    // A perfect fit stays finite; a residual that is not a number is a failed run.
    const std::vector<double> zero(4, 0.0), bad{1, NAN};
    // A perfect fit would give σ² = 0 and log 0. The result stays finite, so zero variance is
    // handled rather than passed to the log.
    EXPECT_TRUE(std::isfinite(GaussianNllMlSigma(zero)));
    // A NaN residual scores as infinity, so a failed run always loses to any finite fit. No
    // residuals scores 0. A zero sd, or sds of a different length, throws.
    EXPECT_EQ(GaussianNllMlSigma(bad), INFINITY);
    EXPECT_EQ(GaussianNll(bad, std::vector<double>{1, 1}), INFINITY);
    EXPECT_EQ(GaussianNllMlSigma({}), 0.0);
    EXPECT_THROW(GaussianNll(r, std::vector<double>{1, 0, 1}), EStudyError);
    EXPECT_THROW(GaussianNll(r, std::vector<double>{1, 1}), EStudyError);
}

// Rosenbrock has its minimum 0 at (1, 1), at the end of a narrow curved valley.
double Rosenbrock(const std::vector<double>& x) {
    return std::pow(1 - x[0], 2) + 100 * std::pow(x[1] - x[0] * x[0], 2);
}

// The three local methods must reach 1e-6 of the minimum. The two global ones, Crs2Lm and DirectL,
// get a larger budget and a looser tolerance of 1e-2. y is allowed twice the error because the
// valley runs steeply in y.
TEST(Optimiser, EveryMethodFindsTheRosenbrockMinimum) {
    const ParameterSpace space(
        {{.symbol = "x", .lower = -2, .upper = 2}, {.symbol = "y", .lower = -1, .upper = 3}});
    struct Case {
        OptimMethod method;
        std::size_t budget;
        double tolerance;
    };
    for (const Case c :
         {Case{OptimMethod::Bobyqa, 2000, 1e-6}, Case{OptimMethod::NelderMead, 4000, 1e-6},
          Case{OptimMethod::Sbplx, 4000, 1e-6}, Case{OptimMethod::Crs2Lm, 6000, 1e-2},
          Case{OptimMethod::DirectL, 6000, 1e-2}}) {
        OptimOptions options;
        options.method = c.method;
        options.maxEvaluations = c.budget;
        options.initial = {-1.2, 1.0};
        const OptimResult r = Minimise(space, Rosenbrock, options);
        ASSERT_EQ(r.best.size(), 2u) << OptimMethodName(c.method);
        EXPECT_NEAR(r.best[0], 1.0, c.tolerance) << OptimMethodName(c.method);
        EXPECT_NEAR(r.best[1], 1.0, 2 * c.tolerance) << OptimMethodName(c.method);
        EXPECT_LE(r.evaluations, c.budget);
        // The reported value must be the objective at the reported point, recomputed bit for bit.
        EXPECT_EQ(r.value, Rosenbrock(r.best));
        EXPECT_EQ(ParseOptimMethod(OptimMethodName(c.method)), c.method);
    }
}

TEST(Optimiser, OneParameterWorksWithEveryMethod) {
    const ParameterSpace space({{.symbol = "x", .lower = 0, .upper = 10}});
    for (auto m : {OptimMethod::Bobyqa, OptimMethod::NelderMead, OptimMethod::Sbplx,
                   OptimMethod::Crs2Lm, OptimMethod::DirectL}) {
        const OptimResult r =
            Minimise(space, [](const std::vector<double>& x) { return std::pow(x[0] - 3.7, 2); },
                     {.method = m, .maxEvaluations = 500});
        ASSERT_EQ(r.best.size(), 1u) << OptimMethodName(m);
        EXPECT_NEAR(r.best[0], 3.7, 1e-3) << OptimMethodName(m);
    }
}

// Some calls throw and some return NaN; both must count as failures while the search carries on.
// With jobs = 2, calls can run at the same time, hence the atomic counter. Failed calls are
// included in `evaluations`, and the per-start failure counts must add up to the total.
TEST(Optimiser, FailedRunsAreCountedAndTheFitGoesOn) {
    // Runs fail (throw) in a band and return NaN in a corner; the minimum lies outside both.
    const ParameterSpace space(
        {{.symbol = "x", .lower = -2, .upper = 2}, {.symbol = "y", .lower = -1, .upper = 3}});
    std::atomic<int> calls{0};
    const Objective f = [&](const std::vector<double>& x) {
        ++calls;
        if (x[0] > 0.2 && x[0] < 0.3) throw std::runtime_error("integrator gave up");
        if (x[0] < -1.5 && x[1] > 2.5) return std::numeric_limits<double>::quiet_NaN();
        return Rosenbrock(x);
    };
    const OptimResult r =
        Minimise(space, f, {.maxEvaluations = 4000, .starts = 8, .seed = 3, .jobs = 2});
    EXPECT_GT(r.failures, 0u);
    EXPECT_EQ(r.evaluations, static_cast<std::size_t>(calls.load()));
    EXPECT_NEAR(r.best[0], 1.0, 1e-5);
    std::size_t failures = 0;
    for (const auto& s : r.starts)
        failures += s.failures;
    EXPECT_EQ(failures, r.failures);

    // Nothing ever succeeds: no best point, no exception.
    const OptimResult none =
        Minimise(space, [](const std::vector<double>&) -> double { throw std::runtime_error("x"); },
                 {.maxEvaluations = 40, .starts = 2});
    EXPECT_TRUE(none.best.empty());
    EXPECT_EQ(none.value, INFINITY);
    EXPECT_EQ(none.failures, none.evaluations);
}

// Rastrigin has many local minima, so the six starts end in different places. One job and three
// jobs must give identical best points, starts and counts. A different seed must move a start.
TEST(Optimiser, SameSeedGivesTheSameResultOnAnyNumberOfThreads) {
    // A function with many local minima, so that the starts end in different places.
    const ParameterSpace space(
        {{.symbol = "x", .lower = -5, .upper = 5}, {.symbol = "y", .lower = -5, .upper = 5}});
    const Objective rastrigin = [](const std::vector<double>& x) {
        double f = 20;
        for (double v : x)
            f += v * v - 10 * std::cos(2 * std::numbers::pi * v);
        return f;
    };
    for (auto method : {OptimMethod::Bobyqa, OptimMethod::Crs2Lm}) {
        for (auto design : {DesignKind::Sobol, DesignKind::LatinHypercube}) {
            OptimOptions o{.method = method,
                           .maxEvaluations = 1200,
                           .starts = 6,
                           .startDesign = design,
                           .seed = 11};
            o.jobs = 1;
            const OptimResult one = Minimise(space, rastrigin, o);
            o.jobs = 3;
            const OptimResult three = Minimise(space, rastrigin, o);
            EXPECT_EQ(one.best, three.best);
            EXPECT_EQ(one.bestStart, three.bestStart);
            EXPECT_EQ(one.evaluations, three.evaluations);
            for (std::size_t i = 0; i < 6; ++i) {
                EXPECT_EQ(one.starts[i].best, three.starts[i].best);
                EXPECT_EQ(one.starts[i].start, three.starts[i].start);
            }
            // Six starts on a budget of 1200: 200 each.
            for (const auto& s : one.starts)
                EXPECT_LE(s.evaluations, 200u);
            o.seed = 12;
            EXPECT_NE(Minimise(space, rastrigin, o).starts[1].start, one.starts[1].start);
        }
    }
}

// The given initial values become start 0. Minimise refuses initial values outside the bounds, a
// budget smaller than the number of starts, the Uniform start design, several starts with DirectL,
// and an empty space.
TEST(Optimiser, FirstStartIsTheGivenValuesAndBadOptionsAreRefused) {
    const ParameterSpace space({{.symbol = "x", .lower = 0, .upper = 4}});
    const Objective f = [](const std::vector<double>& x) { return std::abs(x[0] - 1); };
    const OptimResult r = Minimise(space, f, {.maxEvaluations = 60, .starts = 3, .initial = {2.5}});
    EXPECT_EQ(r.starts[0].start, std::vector<double>{2.5});
    EXPECT_THROW(Minimise(space, f, {.initial = {5.0}}), EStudyError);
    EXPECT_THROW(Minimise(space, f, {.maxEvaluations = 2, .starts = 3}), EStudyError);
    EXPECT_THROW(Minimise(space, f, {.startDesign = DesignKind::Uniform}), EStudyError);
    EXPECT_THROW(Minimise(space, f, {.method = OptimMethod::DirectL, .starts = 2}), EStudyError);
    EXPECT_THROW(Minimise(ParameterSpace(), f), EStudyError);
}

TEST(Optimiser, CancelReturnsTheBestSoFar) {
    const ParameterSpace space(
        {{.symbol = "x", .lower = -2, .upper = 2}, {.symbol = "y", .lower = -1, .upper = 3}});
    std::atomic<bool> cancel{false};
    std::size_t lastReported = 0;
    // xtolRel = 0 turns off the step-size stop, so only the cancel flag can end this run early.
    OptimOptions o{.maxEvaluations = 100000, .starts = 4, .jobs = 2, .xtolRel = 0};
    o.cancel = &cancel;
    o.progress = [&](const OptimProgress& p) {
        EXPECT_GE(p.evaluations, lastReported);
        lastReported = p.evaluations;
        // Cancel is raised at 50 evaluations. The run may do a few more after that but must stop
        // under 200, still returning a consistent best point.
        if (p.evaluations >= 50) cancel = true;
    };
    const OptimResult r = Minimise(space, Rosenbrock, o);
    EXPECT_TRUE(r.cancelled);
    EXPECT_LT(r.evaluations, 200u);
    ASSERT_EQ(r.best.size(), 2u);
    EXPECT_EQ(r.value, Rosenbrock(r.best));
}

// f = 1/2 (x - m)' S^-1 (x - m) is the NLL of a Gaussian with covariance S: the Hessian method
// must give back S.
TEST(Hessian, QuadraticNllGivesBackItsCovariance) {
    const std::vector<double> m{1.0, -2.0, 30.0};
    const double s1 = 0.5, s2 = 2.0, s3 = 10.0, r12 = 0.8, r13 = -0.3, r23 = 0.1;
    const Matrix cov = [&] {
        Matrix c(3, 3);
        c(0, 0) = s1 * s1, c(1, 1) = s2 * s2, c(2, 2) = s3 * s3;
        c(0, 1) = c(1, 0) = r12 * s1 * s2;
        c(0, 2) = c(2, 0) = r13 * s1 * s3;
        c(1, 2) = c(2, 1) = r23 * s2 * s3;
        return c;
    }();
    // InverseSpd returns an empty matrix when it fails, which the next line rules out.
    const Matrix precision = InverseSpd(cov);
    ASSERT_FALSE(precision.Empty());
    const Objective nll = [&](const std::vector<double>& x) {
        double f = 0;
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j)
                f += 0.5 * (x[i] - m[i]) * precision(i, j) * (x[j] - m[j]);
        }
        // The added constant shifts the minimum value but not the Hessian.
        return f + 123.0;
    };
    const ParameterSpace space({{.symbol = "a", .lower = -5, .upper = 5},
                                {.symbol = "b", .lower = -20, .upper = 20},
                                {.symbol = "c", .lower = 0, .upper = 100}});
    // The fit finds the mean; the Hessian there gives the covariance.
    const OptimResult fit = Minimise(space, nll, {.maxEvaluations = 3000});
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(fit.best[i], m[i], 1e-4 * (space[i].upper - space[i].lower));
    const Uncertainty u = EstimateUncertainty(space, nll, m, {.jobs = 2});
    ASSERT_TRUE(u.positiveDefinite) << u.message;
    // One evaluation at the centre plus 2 × 3² = 18 others, so 19 for three parameters.
    EXPECT_EQ(u.evaluations, 1u + 2 * 9);
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            // The tolerance of 1e-6 × s3² is 1e-4, scaled to the largest variance, 100.
            EXPECT_NEAR(u.covariance(i, j), cov(i, j), 1e-6 * s3 * s3) << i << j;
        }
    }
    EXPECT_NEAR(u.standardErrors[1], s2, 1e-6);
    EXPECT_NEAR(u.correlation(0, 1), r12, 1e-6);
    EXPECT_NEAR(u.correlation(0, 2), r13, 1e-6);
    // Each standard error is the square root of a diagonal entry, so b's is s2 = 2, and each
    // parameter's correlation with itself is exactly 1.
    EXPECT_EQ(u.correlation(2, 2), 1.0);
}

// A straight line fitted to noisy data: the standard errors of intercept and slope are known in
// closed form, with sigma given (sigma / sqrt(S_xx) for the slope) and with sigma estimated by
// maximum likelihood (the same with sigma^2 = RSS / n).
TEST(Hessian, LineFitStandardErrorsMatchTheirClosedForm) {
    // Fifty points at t = 0, 0.1, …, 4.9 with y = 1 + 0.5 t plus noise of sd 0.3. The fixed seed
    // makes the data repeatable.
    Random random(99);
    std::vector<double> t, y;
    const double sigma = 0.3;
    for (int i = 0; i < 50; ++i) {
        t.push_back(i / 10.0);
        y.push_back(1.0 + 0.5 * t.back() + sigma * random.Normal());
    }
    const auto residuals = [&](const std::vector<double>& p) {
        std::vector<double> r;
        for (std::size_t i = 0; i < t.size(); ++i)
            r.push_back(p[0] + p[1] * t[i] - y[i]);
        return r;
    };
    // tm is the mean of t (2.45), and sxx the sum of squared deviations from it.
    double tm = 0, sxx = 0;
    for (double v : t)
        tm += v / t.size();
    for (double v : t)
        sxx += (v - tm) * (v - tm);
    const double n = t.size();
    const ParameterSpace space(
        {{.symbol = "a", .lower = -5, .upper = 5}, {.symbol = "b", .lower = -5, .upper = 5}});

    const std::vector<double> sd(t.size(), sigma);
    const Objective known = [&](const std::vector<double>& p) {
        return GaussianNll(residuals(p), sd);
    };
    const Objective profile = [&](const std::vector<double>& p) {
        return GaussianNllMlSigma(residuals(p));
    };
    for (const Objective* f : {&known, &profile}) {
        const OptimResult fit = Minimise(space, *f, {.maxEvaluations = 1000, .xtolRel = 1e-12});
        // For the profile objective, sigma is not fixed, so the expected errors use sqrt(RSS/n) at
        // the fitted point.
        const double s = f == &known ? sigma : std::sqrt(MlVariance(residuals(fit.best)));
        // The profile NLL is not quadratic: a step of 1e-4 of the range keeps the truncation
        // error near 1e-5 relative.
        const Uncertainty u = EstimateUncertainty(space, *f, fit.best, {.relativeStep = 1e-4});
        ASSERT_TRUE(u.positiveDefinite);
        EXPECT_NEAR(u.standardErrors[1], s / std::sqrt(sxx), 1e-3 * s / std::sqrt(sxx));
        EXPECT_NEAR(u.standardErrors[0], s * std::sqrt(1 / n + tm * tm / sxx), 1e-3 * s);
        // The closed-form correlation of intercept and slope is -tm / sqrt(sxx/n + tm²). It is
        // negative because the mean of t is positive.
        EXPECT_NEAR(u.correlation(0, 1), -tm / std::sqrt(sxx / n + tm * tm), 1e-3);
    }
}

TEST(Hessian, BoundsSaddlesAndFailuresAreFlaggedNotHidden) {
    const ParameterSpace space(
        {{.symbol = "a", .lower = 0, .upper = 1}, {.symbol = "b", .lower = 0, .upper = 1}});
    // At a bound: a has no standard error; b still has its own.
    const Objective bowl = [](const std::vector<double>& x) {
        // The bowl is linear in a with slope 2, so its minimum in a lies on the bound 0. In b its
        // curvature is 1/0.01 = 100, so b's standard error is 1/sqrt(100) = 0.1.
        return 2 * x[0] + 0.5 * (x[1] - 0.5) * (x[1] - 0.5) / 0.01;
    };
    const Uncertainty atBound = EstimateUncertainty(space, bowl, std::vector<double>{0.0, 0.5});
    EXPECT_TRUE(atBound.atBound[0]);
    EXPECT_TRUE(std::isnan(atBound.standardErrors[0]));
    EXPECT_NEAR(atBound.standardErrors[1], 0.1, 1e-6);
    EXPECT_FALSE(atBound.message.empty());

    // A point near a bound shortens its step rather than stepping outside.
    const Objective inside = [&](const std::vector<double>& x) {
        if (!space.Contains(x)) throw std::runtime_error("outside");
        return bowl(x);
    };
    // b is 0.0005 below its upper bound. The objective throws outside the space, so zero failures
    // shows the step was shortened to stay inside.
    const Uncertainty near = EstimateUncertainty(space, inside, std::vector<double>{0.3, 0.9995});
    EXPECT_EQ(near.failures, 0u);

    const Objective saddle = [](const std::vector<double>& x) {
        return (x[0] - 0.5) * (x[0] - 0.5) - (x[1] - 0.5) * (x[1] - 0.5);
    };
    // The Hessian has diagonal entries 2 and -2. It is reported as not positive definite with NaN
    // errors, rather than inverted.
    const Uncertainty s = EstimateUncertainty(space, saddle, std::vector<double>{0.5, 0.5});
    EXPECT_FALSE(s.positiveDefinite);
    EXPECT_NE(s.message.find("not positive definite"), std::string::npos);
    EXPECT_TRUE(std::isnan(s.standardErrors[0]));
    EXPECT_NEAR(s.hessian(1, 1), -2.0, 1e-6);

    const Objective flaky = [&](const std::vector<double>& x) {
        if (x[0] > 0.5) throw std::runtime_error("failed");
        return bowl(x);
    };
    // Steps with a above 0.5 throw, so some evaluations fail. The estimate is then flagged, with a
    // message, instead of being built from partial derivatives.
    const Uncertainty f = EstimateUncertainty(space, flaky, std::vector<double>{0.5, 0.5});
    EXPECT_GT(f.failures, 0u);
    EXPECT_FALSE(f.positiveDefinite);
    EXPECT_NE(f.message.find("failed"), std::string::npos);
}

}  // namespace
}  // namespace tesmo

namespace tesmo {
namespace {

// A twin experiment on a small model, y = a exp(-b t) + c: observations made by the model from
// known values are fitted from other starting values.
struct Decay {
    // The observation times and the observed values, both indexed alike.
    std::vector<double> t;
    std::vector<double> y;
    // Each residual is model minus observation at parameters p = (a, b, c), one per time.
    std::vector<double> Residuals(const std::vector<double>& p) const {
        std::vector<double> r;
        for (std::size_t i = 0; i < t.size(); ++i)
            r.push_back(p[0] * std::exp(-p[1] * t[i]) + p[2] - y[i]);
        return r;
    }
};

// The true values of a, b and c, inside the bounds of DecaySpace.
const std::vector<double> kTruth{2.0, 0.3, 0.5};

// Sixty times, from 0 to 14.75 in steps of 0.25. The noise sd scales the Normal draws from the
// caller's generator, so the twins depend on that generator's state.
Decay MakeTwin(double noise, Random& random) {
    Decay m;
    for (int i = 0; i < 60; ++i) {
        m.t.push_back(i * 0.25);
        m.y.push_back(kTruth[0] * std::exp(-kTruth[1] * m.t.back()) + kTruth[2] +
                      noise * random.Normal());
    }
    return m;
}

// The space is built once and shared by every twin. The starting values (4, 1.5, -0.5) lie inside
// it, away from the truth.
const ParameterSpace& DecaySpace() {
    static const ParameterSpace space({{.symbol = "a", .lower = 0.5, .upper = 5},
                                       {.symbol = "b", .lower = 0.05, .upper = 2},
                                       {.symbol = "c", .lower = -1, .upper = 1}});
    return space;
}

// With no noise the exact fit has zero residuals. Each value must be recovered to 1e-6 relative.
TEST(TwinExperiment, WithoutNoiseTheKnownValuesAreRecovered) {
    Random random(1);
    const Decay twin = MakeTwin(0.0, random);
    // Sigma by maximum likelihood: the objective falls without bound towards the exact fit
    // (floored), which the optimiser must follow, not stop at.
    const Objective nll = [&](const std::vector<double>& p) {
        return GaussianNllMlSigma(twin.Residuals(p));
    };
    const OptimResult fit =
        Minimise(DecaySpace(), nll, {.maxEvaluations = 3000, .initial = {4.0, 1.5, -0.5}});
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(fit.best[i], kTruth[i], 1e-6 * std::abs(kTruth[i])) << i;
}

TEST(TwinExperiment, WithNoiseStandardErrorsMatchTheSpreadOfReplicateFits) {
    // 100 noisy twins: the Hessian standard errors must describe how far the fits scatter
    // (the spread's own sampling error is about 7 %), and +/- 2 standard errors must cover the
    // truth about 95 % of the time.
    const double noise = 0.05;
    const int replicates = 100;
    Random random(7);
    std::vector<std::vector<double>> estimates(3);
    std::vector<double> se(3, 0.0);
    int covered = 0, checks = 0;
    for (int k = 0; k < replicates; ++k) {
        const Decay twin = MakeTwin(noise, random);
        const std::vector<double> sd(twin.t.size(), noise);
        const Objective nll = [&](const std::vector<double>& p) {
            return GaussianNll(twin.Residuals(p), sd);
        };
        const OptimResult fit =
            Minimise(DecaySpace(), nll, {.maxEvaluations = 2000, .initial = {4.0, 1.5, -0.5}});
        const Uncertainty u = EstimateUncertainty(DecaySpace(), nll, fit.best);
        ASSERT_TRUE(u.positiveDefinite);
        for (int i = 0; i < 3; ++i) {
            estimates[i].push_back(fit.best[i]);
            // Each parameter's standard error is averaged over the 100 replicates.
            se[i] += u.standardErrors[i] / replicates;
            // Three checks per replicate, 300 in all. At least 90 % of them must have the truth
            // within 2 standard errors.
            covered += std::abs(fit.best[i] - kTruth[i]) <= 2 * u.standardErrors[i];
            ++checks;
        }
    }
    for (int i = 0; i < 3; ++i) {
        const double spread = std::sqrt(SampleVariance(estimates[i]));
        // Averaged standard errors within 20 % of the spread of the replicate fits. The mean fit
        // must lie within 3 standard errors of the mean (spread/√100) of the truth.
        EXPECT_NEAR(se[i] / spread, 1.0, 0.2) << i;
        EXPECT_NEAR(Mean(estimates[i]), kTruth[i], 3 * spread / std::sqrt(replicates)) << i;
    }
    EXPECT_GE(covered, 0.9 * checks);
}

}  // namespace
}  // namespace tesmo
