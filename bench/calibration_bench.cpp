// A calibration of the model as a user runs one: three parameters of the example site (aNf,
// rm, Q10XI) fitted to four years of daily NEP and ET that the model made from the example's
// own values, from start values 20 % off, by BOBYQA from four starts, with the standard errors
// at the optimum; on one thread and on two. Reports the wall and CPU time, the runs, the runs
// per second and the largest relative error of the recovered values.
//
//   build/<dir>/bench/calibration_bench
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <memory>

#include "fileio/driverseries.h"
#include "fileio/outputsink.h"
#include "fileio/paramfile.h"
#include "model/symbols.h"
#include "run/runmodel.h"
#include "study/calibration.h"

namespace {

const char* const kSymbols[] = {"aNf", "rm", "Q10XI"};
constexpr double kMoved[] = {1.2, 0.8, 1.2};

double& Par(tesmo::SiteValues& site, const char* symbol) {
    return site.par[tesmo::GetArrayIndex(tesmo::vtParameter, symbol)].value;
}

struct Twin {
    tesmo::SiteValues truth;
    std::shared_ptr<const tesmo::DriverSeries> drivers;
    tesmo::ObservationSet observations;
};

// NEP and ET of days 1..1460 (rows at times 2..1461) of the example with its own values.
const Twin& TheTwin() {
    static const Twin twin = [] {
        Twin t;
        t.truth = tesmo::ReadSiteValues(TESMO_SOURCE_DIR "/examples/newyork.par");
        t.drivers = tesmo::ReadDriverSeries(TESMO_SOURCE_DIR "/examples/newyork.drr");
        tesmo::MemorySink sink({"NEP", "ET"});
        tesmo::RunModel(t.truth, tesmo::RunSettings{1, 1461, {}, {}}, *t.drivers, sink)
            .ThrowIfFailed();
        const tesmo::OutputSeries& rows = sink.Series();
        t.observations.file = "twin.csv";
        for (std::size_t r = 1; r < rows.times.size(); ++r) {
            for (std::size_t s = 0; s < 2; ++s) {
                t.observations.points.push_back({rows.times[r] - 1, s == 0 ? "NEP" : "ET",
                                                 rows.columns[s][r], NAN, NAN,
                                                 static_cast<long>(r + 1)});
            }
        }
        return t;
    }();
    return twin;
}

void BM_CalibrateExample(benchmark::State& state) {
    const Twin& twin = TheTwin();
    tesmo::SiteValues start = twin.truth;
    std::vector<tesmo::FreeParameter> free;
    double known[3];
    for (std::size_t i = 0; i < 3; ++i) {
        known[i] = Par(start, kSymbols[i]);
        free.push_back({.symbol = kSymbols[i], .lower = 0.5 * known[i], .upper = 1.5 * known[i]});
        Par(start, kSymbols[i]) = kMoved[i] * known[i];
    }
    tesmo::StreamSettings settings;
    settings.sigma = tesmo::SigmaSource::Estimated;
    const tesmo::CalibrationProblem problem(
        start, tesmo::RunSettings{1, 1461, {}, {}}, twin.drivers,
        tesmo::ParameterSpace(std::move(free)),
        tesmo::MakeStreams(
            {twin.observations}, {}, [&](const std::string&) { return settings; }, std::nullopt));

    tesmo::CalibrationOptions options;
    options.optim.starts = 4;
    options.optim.maxEvaluations = 2000;
    options.jobs = static_cast<int>(state.range(0));
    std::size_t runs = 0;
    double worst = 0;
    const std::clock_t cpu0 = std::clock();
    for (auto _ : state) {
        const tesmo::CalibrationResult r = tesmo::Calibrate(problem, options);
        runs += r.runs;
        for (std::size_t i = 0; i < 3; ++i)
            worst = std::max(worst, std::fabs(r.bestValues[i] / known[i] - 1));
    }
    const double cpu = static_cast<double>(std::clock() - cpu0) / CLOCKS_PER_SEC;
    state.counters["runs"] = static_cast<double>(runs) / static_cast<double>(state.iterations());
    state.counters["runs_per_s"] =
        benchmark::Counter(static_cast<double>(runs), benchmark::Counter::kIsRate);
    state.counters["cpu_s"] = cpu / static_cast<double>(state.iterations());
    state.counters["worst_rel_error"] = worst;
}
BENCHMARK(BM_CalibrateExample)
    ->Arg(1)
    ->Arg(2)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
