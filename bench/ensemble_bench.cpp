// Ensembles of the bundled example site (four years, the default outputs by model year): the
// members per second on one and on two threads (the efficiency of the second thread), and one
// member's cost against a single in-memory run of the same length, both with the driver series
// parsed once beforehand. The members run through the same executor that tesmo-cli uses and
// their results reach a consumer that keeps nothing, so the figures are the runs' and the
// executor's, not a file's.
//
//   build/<dir>/bench/ensemble_bench
//
// Times are wall time and the process's CPU time (all threads). Compare the CPU time of
// BM_SingleRun with that of BM_Ensemble/1 divided by its 32 members (the per-member cost), and
// members_per_s of BM_Ensemble/2 with BM_Ensemble/1 (the speed-up of a second thread). Run it
// on a quiet machine: the speed-up needs both cores to itself; CPU time per member is what a
// busy machine moves least.
#include <benchmark/benchmark.h>

#include <numeric>

#include "fileio/driverseries.h"
#include "fileio/outputsink.h"
#include "fileio/paramfile.h"
#include "run/runmodel.h"
#include "study/ensemble.h"
#include "study/memberexecutor.h"

namespace {

const std::string kExamples = std::string(TESMO_SOURCE_DIR) + "/examples";

const tesmo::EnsembleSetup& Example() {
    static const tesmo::EnsembleSetup setup = [] {
        tesmo::EnsembleSetup s;
        s.site = tesmo::ReadSiteValues(kExamples + "/newyork.par");
        s.drivers = tesmo::ReadDriverSeries(kExamples + "/newyork.drr");
        s.runSettings.StartTime = 1;
        s.runSettings.StopTime = s.drivers->Time(s.drivers->Rows() - 1) + 1.0;
        s.aggregate = tesmo::Aggregate::Year;
        s.outputs = tesmo::ParseEnsembleOutputs(tesmo::DefaultEnsembleOutputs(), s.aggregate);
        s.targets = {*tesmo::FindMemberTarget("mF")};
        return s;
    }();
    return setup;
}

// One run of the example into a sink that keeps the same outputs' rows in memory.
void BM_SingleRun(benchmark::State& state) {
    const tesmo::EnsembleSetup& s = Example();
    tesmo::MemorySink sink({"Ps", "NPP", "NEP", "Rp", "Rs", "ET", "Qg", "LAI", "CTP", "CTS"});
    for (auto _ : state) {
        tesmo::RunModel(s.site, s.runSettings, *s.drivers, sink).ThrowIfFailed();
        benchmark::DoNotOptimize(sink.Series().times.data());
    }
    state.counters["runs_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SingleRun)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// 32 members with foliage densities spread around the site's value, on `range(0)` threads.
void BM_Ensemble(benchmark::State& state) {
    const tesmo::EnsembleSetup& s = Example();
    const std::size_t members = 32;
    tesmo::Matrix design(members, 1);
    const double mF = s.site.par[s.targets[0].index].value;
    for (std::size_t m = 0; m < members; ++m)
        design(m, 0) = mF * (0.9 + 0.2 * static_cast<double>(m) / members);
    tesmo::MemberPlan plan{&s, &design, std::vector<std::size_t>(members)};
    std::iota(plan.members.begin(), plan.members.end(), std::size_t{0});
    tesmo::ExecuteOptions options;
    options.jobs = static_cast<int>(state.range(0));
    tesmo::ThreadExecutor executor;
    std::size_t done = 0;
    for (auto _ : state) {
        const tesmo::ExecuteSummary summary = executor.Execute(
            plan, [](tesmo::MemberResult&& r) { benchmark::DoNotOptimize(r.values.data()); },
            options);
        if (summary.ok != members) state.SkipWithError("a member failed");
        done += summary.ok;
    }
    state.counters["members_per_s"] =
        benchmark::Counter(static_cast<double>(done), benchmark::Counter::kIsRate);
    state.counters["members"] = static_cast<double>(members);
}
BENCHMARK(BM_Ensemble)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
