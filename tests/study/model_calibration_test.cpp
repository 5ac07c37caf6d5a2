// Calibrating the model itself: twin experiments on the example site (observations made by the
// model from known parameter values, fitted from other start values), the objective and the
// figures checked by hand on a few days, and what a calibration refuses or survives.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <numbers>

#include "fileio/driverseries.h"
#include "fileio/paramfile.h"
#include "model/symbols.h"
#include "run/runmodel.h"
#include "study/calibration.h"
#include "study/calibrationproblem.h"
#include "study/random.h"

namespace tesmo {
namespace {

using ::testing::HasSubstr;

struct Example {
    SiteValues site = ReadSiteValues(TESMO_SOURCE_DIR "/examples/newyork.par");
    std::shared_ptr<const DriverSeries> drivers =
        ReadDriverSeries(TESMO_SOURCE_DIR "/examples/newyork.drr");
};

const Example& TheExample() {
    static const Example example;
    return example;
}

RunSettings Days(double start, double stop) {
    return RunSettings{start, stop, {}, {}};
}

double& Par(SiteValues& site, const char* symbol) {
    return site.par[GetArrayIndex(vtParameter, symbol)].value;
}

// Observations of `symbols` made by the model from `site` over `runSettings`: the row at time d + 1
// observes day d. With `sd` > 0 each value gets Gaussian noise of that sd (from `seed`) and
// carries the sd; with `sd` 0 the values are exact and carry none.
ObservationSet Twin(const SiteValues& site, const RunSettings& runSettings,
                    const std::vector<std::string>& symbols, const std::vector<double>& sd,
                    std::uint64_t seed = 1) {
    MemorySink sink(symbols);
    RunModel(site, runSettings, *TheExample().drivers, sink).ThrowIfFailed();
    const OutputSeries& rows = sink.Series();
    Random random(seed);
    ObservationSet set;
    set.file = "twin.csv";
    for (std::size_t r = 1; r < rows.times.size(); ++r) {
        for (std::size_t s = 0; s < symbols.size(); ++s) {
            const double noise = sd[s] > 0 ? sd[s] * random.Normal() : 0.0;
            set.points.push_back({rows.times[r] - 1, symbols[s], rows.columns[s][r] + noise,
                                  sd[s] > 0 ? sd[s] : NAN, NAN, static_cast<long>(r + 1)});
        }
    }
    return set;
}

CalibrationProblem Problem(const SiteValues& start, const RunSettings& runSettings,
                           ParameterSpace space, const ObservationSet& obs,
                           SigmaSource sigma = SigmaSource::FromFile) {
    StreamSettings settings;
    settings.sigma = sigma;
    return CalibrationProblem(
        start, runSettings, TheExample().drivers, std::move(space),
        MakeStreams(
            {obs}, {}, [&](const std::string&) { return settings; }, std::nullopt));
}

// The example's values are the truth; the fit starts 20 % away from them.
const std::vector<const char*> kSymbols = {"aNf", "rm"};

ParameterSpace Space() {
    return ParameterSpace({{.symbol = "aNf", .lower = 0.75, .upper = 2.25},
                           {.symbol = "rm", .lower = 0.125, .upper = 0.375}});
}

SiteValues MovedStart() {
    SiteValues start = TheExample().site;
    Par(start, "aNf") *= 1.2;
    Par(start, "rm") *= 0.8;
    return start;
}

TEST(ModelTwin, WithoutNoiseTheKnownValuesComeBack) {
    const SiteValues& truth = TheExample().site;
    const RunSettings runSettings = Days(1, 366);
    const ObservationSet obs = Twin(truth, runSettings, {"NEP", "ET"}, {0, 0});
    const CalibrationProblem problem =
        Problem(MovedStart(), runSettings, Space(), obs, SigmaSource::Estimated);

    CalibrationOptions options;
    options.optim.maxEvaluations = 400;
    options.uncertainty = false;
    const CalibrationResult r = Calibrate(problem, options);
    ASSERT_EQ(r.bestValues.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        const double known = truth.par[GetArrayIndex(vtParameter, kSymbols[i])].value;
        EXPECT_NEAR(r.bestValues[i] / known, 1.0, 1e-3) << kSymbols[i];
        EXPECT_DOUBLE_EQ(r.startValues[i], known * (i == 0 ? 1.2 : 0.8));
    }
    // The fit leaves nothing to explain, and says so in its figures.
    EXPECT_LT(r.bestObjective, r.startObjective);
    for (const StreamFit& f : r.after) {
        EXPECT_LT(f.comparison.fit.rmse, 1e-3 * r.before[0].comparison.fit.rmse + 1e-9) << f.name;
        EXPECT_GT(f.comparison.fit.nse, 0.999999) << f.name;
        EXPECT_EQ(f.comparison.fit.n, 365);
    }
    EXPECT_EQ(r.runs, r.fit.evaluations + 2);
    EXPECT_EQ(r.failures, 0u);
    EXPECT_FALSE(r.cancelled);
    // The fitted site changes the free parameters and nothing else.
    SiteValues expected = problem.Site();
    Par(expected, "aNf") = r.bestValues[0];
    Par(expected, "rm") = r.bestValues[1];
    for (int i = 1; i <= kParameterCapacity; ++i)
        EXPECT_EQ(r.fitted.par[i].value, expected.par[i].value) << i;
    for (int i = 1; i <= kStateCapacity; ++i)
        EXPECT_EQ(r.fitted.stat[i].value, expected.stat[i].value) << i;
}

TEST(ModelTwin, WithNoiseTheKnownValuesLieWithinTwoStandardErrors) {
    const SiteValues& truth = TheExample().site;
    const RunSettings runSettings = Days(1, 366);
    // Noise of about a third of each series' day-to-day spread.
    const ObservationSet obs = Twin(truth, runSettings, {"NEP", "ET"}, {0.8, 0.4}, 7);
    const CalibrationProblem problem = Problem(MovedStart(), runSettings, Space(), obs);

    CalibrationOptions options;
    options.optim.maxEvaluations = 400;
    const CalibrationResult r = Calibrate(problem, options);
    ASSERT_TRUE(r.uncertainty.has_value());
    ASSERT_TRUE(r.uncertainty->positiveDefinite) << r.uncertainty->message;
    for (std::size_t i = 0; i < 2; ++i) {
        const double known = truth.par[GetArrayIndex(vtParameter, kSymbols[i])].value;
        const double se = r.uncertainty->standardErrors[i];
        EXPECT_GT(se, 0.0) << kSymbols[i];
        EXPECT_LT(se, 0.05 * known) << kSymbols[i];  // the data do tell
        EXPECT_LT(std::fabs(r.bestValues[i] - known), 2 * se) << kSymbols[i];
    }
    // With the sd known the residuals of the fit are the noise: about one sd apart.
    EXPECT_NEAR(r.after[0].comparison.fit.rmse, 0.8, 0.1);
    EXPECT_NEAR(r.after[1].comparison.fit.rmse, 0.4, 0.05);
}

// Four days of the example against NEP observed as the model's value plus chosen residuals.
class TinyCase : public ::testing::Test {
  protected:
    void SetUp() override {
        MemorySink sink({"NEP"});
        RunModel(TheExample().site, runSettings, *TheExample().drivers, sink).ThrowIfFailed();
        nep = sink.Series().columns[0];  // rows at times 1..5: days 0..4
        obs.file = "tiny.csv";
        // Days 1..4: model - observed = 1, -1 (sd 1 and 2), then 0.5, -0.5 without sd.
        const double residual[] = {1, -1, 0.5, -0.5};
        const double sd[] = {1, 2, NAN, NAN};
        for (int d = 1; d <= 4; ++d) {
            obs.points.push_back(
                {static_cast<double>(d), "NEP", nep[d] - residual[d - 1], sd[d - 1], NAN, d + 1});
        }
    }

    const RunSettings runSettings = Days(1, 5);
    std::vector<double> nep;
    ObservationSet obs;
};

TEST_F(TinyCase, ObjectiveAndFiguresByHand) {
    const ParameterSpace space({{.symbol = "aNf", .lower = 1, .upper = 2}});
    const double log2pi = std::log(2 * std::numbers::pi);
    // Given sd: log 1 + log 2 + 2 log(2 pi)/2 + (1 + 1/4)/2; without: sigma^2 = 0.25,
    // 2/2 (1 + log(2 pi 0.25)).
    const double given = std::log(2.0) + log2pi + 0.625;
    const double estimated = 1 + std::log(2 * std::numbers::pi * 0.25);
    const std::vector<double> start = {1.5};

    StreamSettings settings;
    settings.weight = 3;
    const CalibrationProblem problem(
        TheExample().site, runSettings, TheExample().drivers, space,
        MakeStreams(
            {obs}, {}, [&](const std::string&) { return settings; }, std::nullopt));
    EXPECT_NEAR(problem.Nll(start), 3 * (given + estimated), 1e-12);

    const std::vector<StreamFit> fits = problem.Fit(start);
    ASSERT_EQ(fits.size(), 1u);
    const FitStatistics& f = fits[0].comparison.fit;
    EXPECT_EQ(f.n, 4);
    EXPECT_DOUBLE_EQ(f.bias, 0.0);
    EXPECT_NEAR(f.rmse, std::sqrt((1 + 1 + 0.25 + 0.25) / 4), 1e-12);
    EXPECT_EQ(f.withSd, 2);
    EXPECT_NEAR(f.sigmaEstimated, 0.5, 1e-12);
    EXPECT_NEAR(f.logLikelihood, -(given + estimated), 1e-12);
    EXPECT_NEAR(fits[0].nll, 3 * (given + estimated), 1e-12);
    // The daily line has a point per row; the observed ones carry their values.
    ASSERT_EQ(fits[0].comparison.points.size(), 5u);
    EXPECT_EQ(fits[0].comparison.points[2].model, nep[2]);
    EXPECT_EQ(fits[0].comparison.points[2].observed, nep[2] + 1);

    // Sigma by maximum likelihood for the whole stream: sigma^2 = 2.5 / 4.
    settings = {};
    settings.sigma = SigmaSource::Estimated;
    const CalibrationProblem ml(
        TheExample().site, runSettings, TheExample().drivers, space,
        MakeStreams(
            {obs}, {}, [&](const std::string&) { return settings; }, std::nullopt));
    EXPECT_NEAR(ml.Nll(start), 2 * (1 + std::log(2 * std::numbers::pi * 2.5 / 4)), 1e-12);
}

TEST_F(TinyCase, RefusedBeforeAnyRun) {
    const auto streams = [&] { return MakeStreams({obs}, {}, {}, std::nullopt); };
    const auto make = [&](std::vector<FreeParameter> free) {
        return CalibrationProblem(TheExample().site, runSettings, TheExample().drivers,
                                  ParameterSpace(std::move(free)), streams());
    };
    EXPECT_THAT([&] { make({{.symbol = "NEP", .lower = 0, .upper = 1}}); },
                ::testing::ThrowsMessage<EStudyError>(HasSubstr("NEP is not a parameter")));
    // The start value 1.5 lies outside.
    EXPECT_THAT([&] { make({{.symbol = "aNf", .lower = 2, .upper = 3}}); },
                ::testing::ThrowsMessage<EStudyError>(HasSubstr("aNf")));
    EXPECT_THAT([&] { make({}); }, ::testing::ThrowsMessage<EStudyError>(HasSubstr("no free")));
    EXPECT_THAT([&] { MakeStreams({obs}, {"ET"}, {}, std::nullopt); },
                ::testing::ThrowsMessage<EStudyError>(HasSubstr("No observation file holds ET")));
    ObservationSet unknown = obs;
    unknown.points[0].variable = "GPP";
    EXPECT_THAT([&] { MakeStreams({unknown}, {}, {}, std::nullopt); },
                ::testing::ThrowsMessage<Exception>(HasSubstr("no quantity GPP")));
}

TEST_F(TinyCase, AStreamOutsideTheRunIsNamed) {
    ObservationSet late = obs;
    for (Observation& o : late.points)
        o.day += 100;
    const CalibrationProblem problem(TheExample().site, runSettings, TheExample().drivers,
                                     ParameterSpace({{.symbol = "aNf", .lower = 1, .upper = 2}}),
                                     MakeStreams({late}, {}, {}, std::nullopt));
    EXPECT_THAT([&] { Calibrate(problem, {}); },
                ::testing::ThrowsMessage<EStudyError>(
                    HasSubstr("none of its 4 observations (days 101 to 104) falls on a day of "
                              "the run (days 1 to 4")));
}

TEST_F(TinyCase, FailedRunsScoreInfinityAndAreCounted) {
    // Field capacity at the wilting point divides by zero.
    const ParameterSpace space({{.symbol = "Wf", .lower = 100, .upper = 400}});
    const CalibrationProblem problem(TheExample().site, runSettings, TheExample().drivers, space,
                                     MakeStreams({obs}, {}, {}, std::nullopt));
    EXPECT_THROW(problem.Nll({100.0}), EMathError);

    CalibrationOptions options;
    options.optim.method = OptimMethod::DirectL;  // its first points include the lower bound
    options.optim.maxEvaluations = 40;
    options.uncertainty = false;
    const CalibrationResult r = Calibrate(problem, options);
    EXPECT_GT(r.failures, 0u);
    EXPECT_EQ(r.failures, r.fit.failures);
    EXPECT_EQ(r.fitRuns.failures, r.fit.failures);
    EXPECT_EQ(r.runs, r.fit.evaluations + 2);
    EXPECT_LE(r.bestObjective, r.startObjective);
}

TEST_F(TinyCase, CancelKeepsTheBestSoFar) {
    const ParameterSpace space({{.symbol = "aNf", .lower = 1, .upper = 2}});
    const CalibrationProblem problem(TheExample().site, runSettings, TheExample().drivers, space,
                                     MakeStreams({obs}, {}, {}, std::nullopt));
    std::atomic<bool> cancel{false};
    CalibrationOptions options;
    options.mcmc = McmcOptions{};
    std::size_t reports = 0;
    const CalibrationResult r =
        Calibrate(problem, options, &cancel, [&](const CalibrationProgress& p) {
            ++reports;
            EXPECT_EQ(p.runs, reports);
            if (p.phase == CalibrationPhase::Fit && p.phaseRuns == 5) cancel = true;
        });
    EXPECT_TRUE(r.cancelled);
    EXPECT_EQ(r.cancelledIn, CalibrationPhase::Fit);
    EXPECT_EQ(r.runs, 1u + 5u + 1u);  // start, five of the fit, the best once more
    // Runs cut short by the cancel are neither runs nor failures of the fit.
    EXPECT_EQ(r.fitRuns.runs, 5u);
    EXPECT_EQ(r.fitRuns.failures, 0u);
    EXPECT_FALSE(r.uncertainty.has_value());
    EXPECT_FALSE(r.posterior.has_value());
    EXPECT_LE(r.bestObjective, r.startObjective);
    EXPECT_EQ(r.after.size(), 1u);
}

}  // namespace
}  // namespace tesmo
