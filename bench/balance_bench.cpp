// What the carbon, nitrogen and water balance costs a run.
//
//   BM_ExampleRun/balance:0|1   the example site for ten years (drivers repeated every 1461
//                               days), only the last row kept, without and with the balance;
//                               run with --benchmark_enable_random_interleaving=true and
//                               --benchmark_repetitions=N so that the two alternate and the
//                               machine's drift falls on both
//   BM_BalanceStep              the balance's calls of one daily step, on the example site's
//                               tables, in nanoseconds
//
//   build/<dir>/bench/balance_bench --benchmark_enable_random_interleaving=true
//       --benchmark_repetitions=9 --benchmark_report_aggregates_only=true   (one line)
//
// Instructions, which no load moves: valgrind --tool=callgrind --callgrind-out-file=/dev/null
// build/<dir>/bench/balance_bench --benchmark_filter='ExampleRun/balance:1$'
// --benchmark_min_time=0.001 (and balance:0$), the run being the bulk of either count.
#include <benchmark/benchmark.h>

#include <string>

#include "fileio/driverseries.h"
#include "fileio/outputsink.h"
#include "fileio/paramfile.h"
#include "model/catalogue.h"
#include "model/catalogue_index.h"
#include "run/balance.h"
#include "run/runmodel.h"

namespace {

const std::string kExamples = std::string(TESMO_SOURCE_DIR) + "/examples/";
constexpr double kYears = 10;

void BM_ExampleRun(benchmark::State& state) {
    const tesmo::SiteValues site = tesmo::ReadSiteValues(kExamples + "newyork.par");
    const auto drivers = tesmo::ReadDriverSeries(kExamples + "newyork.drr");
    tesmo::RunSettings runSettings;
    runSettings.StartTime = 1;
    runSettings.StopTime = 1 + 365 * kYears;
    runSettings.RunOptions.NormalRun = false;
    runSettings.RunOptions.RepeatDrivers = true;
    runSettings.RunOptions.RepeatDriveTime = 1461;
    runSettings.RunOptions.OutputEndOnly = true;
    runSettings.Balance.enabled = state.range(0) != 0;
    for (auto _ : state) {
        tesmo::LastRowSink sink;
        const tesmo::RunResult r = tesmo::RunModel(site, runSettings, *drivers, sink);
        if (r.Failed()) state.SkipWithError("the run failed");
        benchmark::DoNotOptimize(r.balance);
    }
    state.counters["days/s"] =
        benchmark::Counter(365 * kYears, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ExampleRun)->ArgName("balance")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_BalanceStep(benchmark::State& state) {
    const tesmo::SiteValues site = tesmo::ReadSiteValues(kExamples + "newyork.par");
    tesmo::statearray states = site.stat;
    const tesmo::DriverTable drivers = tesmo::TheCatalogue().drive;
    const tesmo::ProcessTable processes = tesmo::TheCatalogue().proc;
    tesmo::MassBalance balance;
    balance.Start(states, 1);
    double t = 1;
    for (auto _ : state) {
        states[tesmo::st::PsT].value += 1;  // something for the increments to read
        balance.AfterIntegration(states, drivers, t, t + 1);
        t += 1;
        balance.AfterEvaluation(states, processes, true, 1, t);
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(balance.Report().elements[0].inputs);
}
BENCHMARK(BM_BalanceStep);

}  // namespace

BENCHMARK_MAIN();
