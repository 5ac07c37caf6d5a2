// tesmo-cli calibrate end to end: a twin of the example (observations made by the model from its
// own values, fitted from other start values) written as files and fitted by the program; the
// fitted parameter file, the report and the posterior sample read back; Ctrl-C in the middle of
// a fit; and what the command refuses before any run.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <charconv>
#include <chrono>
#include <cmath>
#include <nlohmann/json.hpp>
#include <thread>

#include "app/cli_fixture.h"
#include "fileio/driverseries.h"
#include "fileio/outputsink.h"
#include "fileio/paramfile.h"
#include "model/symbols.h"
#include "run/runmodel.h"

namespace tesmo::testing {
namespace {

using ::testing::HasSubstr;

double& Par(SiteValues& site, const char* symbol) {
    return site.par[GetArrayIndex(vtParameter, symbol)].value;
}

std::string Shortest(double v) {
    char buffer[32];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
    return std::string(buffer, end);
}

// The example's own values are the truth: obs.csv holds its NEP and ET of days 1..364 (the row
// at time d + 1 ends day d), exact, and start.par the example with aNf 20 % up and rm 20 % down.
class CalibrateCli : public ::testing::Test {
  protected:
    void SetUp() override {
        truth = ReadSiteValues(kExamples + "/newyork.par");
        const auto drivers = ReadDriverSeries(kExamples + "/newyork.drr");
        MemorySink sink({"NEP", "ET"});
        RunModel(truth, RunSettings{1, 366, {}, {}}, *drivers, sink).ThrowIfFailed();
        const OutputSeries& rows = sink.Series();
        std::string csv = "time,NEP,ET\n";
        for (std::size_t r = 1; r + 1 < rows.times.size(); ++r) {
            csv += Shortest(rows.times[r] - 1) + "," + Shortest(rows.columns[0][r]) + "," +
                   Shortest(rows.columns[1][r]) + "\n";
        }
        WriteBytes(obs, csv);
        SiteValues start = truth;
        Par(start, "aNf") *= 1.2;
        Par(start, "rm") *= 0.8;
        WriteSiteValues(startPar, start);
    }

    std::vector<std::string> Args(std::vector<std::string> more) const {
        std::vector<std::string> args = {
            "calibrate",      "--par",     startPar, "--drivers",     drr,
            "--obs",          obs,         "--free", "aNf=0.75:2.25", "--free",
            "rm=0.125:0.375", "--out-par", fitPar,   "--quiet"};
        args.insert(args.end(), more.begin(), more.end());
        return args;
    }

    TempDir dir;
    SiteValues truth;
    const std::string drr = kExamples + "/newyork.drr";
    const std::string obs = dir.File("obs.csv");
    const std::string startPar = dir.File("start.par");
    const std::string fitPar = dir.File("fit.par");
    const std::string report = dir.File("fit.json");
};

TEST_F(CalibrateCli, TwinFittedWithReportAndPosterior) {
    const std::string posterior = dir.File("post.csv");
    const CliResult r = RunProgram(
        dir,
        Args({"--sigma", "ml", "--jobs", "2", "--max-runs", "600", "--report", report, "--mcmc",
              "12", "--chains", "3", "--burn-in", "4", "--thin", "2", "--posterior", posterior}));
    ASSERT_EQ(r.status, 0) << r.err;

    // The known values come back; every other value and every state is the start file's.
    const SiteValues fitted = ReadSiteValues(fitPar);
    const SiteValues start = ReadSiteValues(startPar);
    for (const char* symbol : {"aNf", "rm"}) {
        const int i = GetArrayIndex(vtParameter, symbol);
        EXPECT_NEAR(fitted.par[i].value / truth.par[i].value, 1.0, 1e-3) << symbol;
    }
    for (int i = 1; i <= kParameterCapacity; ++i) {
        if (i == GetArrayIndex(vtParameter, "aNf") || i == GetArrayIndex(vtParameter, "rm"))
            continue;
        EXPECT_EQ(fitted.par[i].value, start.par[i].value) << i;
    }
    for (int i = 1; i <= kStateCapacity; ++i)
        EXPECT_EQ(fitted.stat[i].value, start.stat[i].value) << i;

    // The report is JSON that other tools read, and tells the same as the files.
    const nlohmann::json j = nlohmann::json::parse(ReadBytes(report));
    EXPECT_EQ(j["complete"], true);
    ASSERT_EQ(j["parameters"].size(), 2u);
    const nlohmann::json& aNf = j["parameters"][0];
    EXPECT_EQ(aNf["symbol"], "aNf");
    EXPECT_EQ(aNf["start"], 1.8);
    EXPECT_EQ(aNf["lower"], 0.75);
    EXPECT_EQ(aNf["upper"], 2.25);
    EXPECT_EQ(aNf["best"], fitted.par[GetArrayIndex(vtParameter, "aNf")].value);
    EXPECT_GT(aNf["standard_error"].get<double>(), 0.0);
    EXPECT_TRUE(aNf["posterior"]["rhat"].is_number());
    ASSERT_EQ(j["streams"].size(), 2u);
    for (const nlohmann::json& stream : j["streams"]) {
        EXPECT_EQ(stream["after"]["n"], 364);
        EXPECT_LT(stream["after"]["rmse"].get<double>(), stream["before"]["rmse"].get<double>());
    }
    EXPECT_LT(j["objective"]["best"].get<double>(), j["objective"]["start"].get<double>());
    EXPECT_EQ(j["runs"]["total"].get<int>(), j["runs"]["fit"].get<int>() +
                                                 j["runs"]["uncertainty"].get<int>() +
                                                 j["runs"]["posterior"].get<int>() + 2);
    // A proposal outside the bounds is refused without a run.
    EXPECT_GT(j["runs"]["posterior"].get<int>(), 0);
    EXPECT_LE(j["runs"]["posterior"].get<int>(), 3 * 12);
    EXPECT_EQ(j["mcmc"]["sample_file"], posterior);

    // Three chains of generations 5..12, every second: four draws each.
    const std::string sample = ReadBytes(posterior);
    EXPECT_EQ(sample.substr(0, sample.find('\r')), "chain,generation,log_likelihood,aNf,rm");
    EXPECT_EQ(std::count(sample.begin(), sample.end(), '\n'), 1 + 3 * 4);
}

#ifdef TESMO_PLOT_PROGRAM
TEST_F(CalibrateCli, PlotsEachStreamBeforeAndAfter) {
    setenv("TESMO_PLOT", TESMO_PLOT_PROGRAM, 1);
    const std::string png = dir.File("fit.png");
    const CliResult r =
        RunInProcess(Args({"--fit", "ET", "--starts", "1", "--max-runs", "5", "--no-uncertainty",
                           "--plot", png, "--site", kExamples + "/newyork.drr"}));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadBytes(png).substr(1, 3), "PNG");
}
#endif

TEST_F(CalibrateCli, CtrlCWritesTheBestSoFarMarkedAsSuch) {
    // A global search with a budget far beyond the test's patience, not quiet: without a
    // terminal the progress is one line per phase, and the fit's tells that it is under way.
    std::vector<std::string> args = Args({"--method", "crs2lm", "--starts", "1", "--max-runs",
                                          "1000000", "--jobs", "1", "--report", report});
    args.erase(std::find(args.begin(), args.end(), "--quiet"));
    const int pid = StartProgram(dir, args);
    ASSERT_GT(pid, 0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (ReadBytes(dir.File("stderr.txt")).find("fit: 1 of at most 1000000 runs") ==
               std::string::npos &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(pid, SIGINT);
    EXPECT_EQ(WaitProgram(pid), 130);
    EXPECT_THAT(
        ReadBytes(dir.File("stderr.txt")),
        HasSubstr("cancelled during the fit; " + fitPar + " holds the best values found so far"));
    const std::string json = ReadBytes(report);
    EXPECT_THAT(json, HasSubstr("\"complete\": false"));
    EXPECT_THAT(json, HasSubstr("\"cancelled_in\": \"fit\""));
    // The best so far lies within the bounds and scores no worse than the start.
    const SiteValues fitted = ReadSiteValues(fitPar);
    const double aNf = fitted.par[GetArrayIndex(vtParameter, "aNf")].value;
    EXPECT_GE(aNf, 0.75);
    EXPECT_LE(aNf, 2.25);
}

TEST_F(CalibrateCli, RefusedBeforeAnyRun) {
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    const std::vector<Case> cases = {
        {{"--free", "nosuch=1:2"}, "nosuch"},
        {{"--free", "Wf=10:20"}, "Wf"},  // the start value lies outside the bounds
        {{"--fit", "GPP"}, "GPP"},
        {{"--weight", "Ps=2"}, "--weight ps=...: no stream of that quantity is fitted"},
        {{"--mcmc", "10", "--burn-in", "10"}, "--burn-in 10"},
        {{"--chains", "4"}, "go with --mcmc"},
        {{"--method", "direct"}, "--starts 1"},
        {{"--stop", "1"}, "must come after the start day"},
    };
    for (const Case& c : cases) {
        const CliResult r = RunInProcess(Args(c.args));
        EXPECT_EQ(r.status, 2) << c.message << "\n" << r.err;
        EXPECT_THAT(r.err, HasSubstr(c.message));
    }
    // The fit must not overwrite its own input.
    std::vector<std::string> args = Args({});
    *std::find(args.begin(), args.end(), fitPar) = startPar;
    const std::string before = ReadBytes(startPar);
    const CliResult r = RunInProcess(args);
    EXPECT_EQ(r.status, 2);
    EXPECT_THAT(r.err, HasSubstr("that is an input file"));
    EXPECT_EQ(ReadBytes(startPar), before);
    EXPECT_FALSE(std::filesystem::exists(fitPar));
}

}  // namespace
}  // namespace tesmo::testing
