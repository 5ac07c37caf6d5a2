// Costs of the studies' own machinery, apart from the model runs they call: parallel optimiser
// starts on a model-sized objective (the speed-up from a second thread), the Sobol analysis of a
// 10-parameter study with N = 1,024 (12,288 runs) and its bootstrap, the thread pool's cost per
// task, and the sampler's cost per generation.
//
//   build/<dir>/bench/study_bench
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "study/dezs.h"
#include "study/optimiser.h"
#include "study/sobolindices.h"
#include "study/threadpool.h"

namespace {

// A fixed amount of arithmetic (about a millisecond on this machine) as a stand-in for one
// model run: counted work, not a clock, so that a busy machine slows it as it slows a run.
double Work(double x) {
    double s = x;
    for (int i = 0; i < 60000; ++i)
        s = std::sin(s) + x;
    return s;
}

tesmo::ParameterSpace Box(std::size_t d) {
    std::vector<tesmo::FreeParameter> p;
    for (std::size_t i = 0; i < d; ++i) {
        std::string symbol = "p";
        symbol += std::to_string(i);
        p.push_back({.symbol = std::move(symbol), .lower = -2, .upper = 2});
    }
    return tesmo::ParameterSpace(std::move(p));
}

// Four starts of 100 evaluations of about 1 ms each: the time on 2 threads against 1.
void BM_ParallelStarts(benchmark::State& state) {
    const auto space = Box(3);
    const tesmo::Objective f = [](const std::vector<double>& x) {
        benchmark::DoNotOptimize(Work(x[0]));
        double s = 0;
        for (double v : x)
            s += (v - 0.3) * (v - 0.3);
        return s;
    };
    std::size_t evaluations = 0;
    for (auto _ : state) {
        const auto r = tesmo::Minimise(space, f,
                                       {.maxEvaluations = 400,
                                        .starts = 4,
                                        .seed = 1,
                                        .jobs = static_cast<int>(state.range(0)),
                                        .xtolRel = 0});
        evaluations += r.evaluations;
    }
    state.counters["runs_per_s"] =
        benchmark::Counter(static_cast<double>(evaluations), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ParallelStarts)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SobolAnalysis(benchmark::State& state) {
    const std::size_t d = 10, n = 1024;
    const auto design = tesmo::SaltelliSample(d, n);
    tesmo::Matrix out(design.Runs(), 1);
    for (std::size_t r = 0; r < design.Runs(); ++r) {
        double f = 1;
        for (std::size_t i = 0; i < d; ++i)
            f *= std::abs(4 * design.unit(r, i) - 2) + i;
        out(r, 0) = f;
    }
    for (auto _ : state) {
        auto result = tesmo::AnalyseSobol(design, out, {.resamples = 1000});
        benchmark::DoNotOptimize(result);
    }
    state.counters["runs"] = static_cast<double>(design.Runs());
}
BENCHMARK(BM_SobolAnalysis)->Unit(benchmark::kMillisecond);

void BM_ThreadPoolTask(benchmark::State& state) {
    tesmo::ThreadPool pool(static_cast<int>(state.range(0)));
    std::vector<double> slot(1000);
    for (auto _ : state) {
        pool.ForEach(slot.size(), [&](std::size_t i, int) { slot[i] = std::sqrt(double(i)); });
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long>(slot.size()));
}
BENCHMARK(BM_ThreadPoolTask)->Arg(1)->Arg(2)->UseRealTime();

// 1,000 generations of 3 chains on a cheap 5-parameter target: the sampler's own cost.
void BM_DezsGenerations(benchmark::State& state) {
    const auto space = Box(5);
    const tesmo::LogDensity target = [](const std::vector<double>& x) {
        double s = 0;
        for (double v : x)
            s -= 0.5 * v * v;
        return s;
    };
    tesmo::McmcOptions o;
    o.generations = 1000;
    o.burnIn = 100;
    o.jobs = static_cast<int>(state.range(0));
    for (auto _ : state) {
        auto r = tesmo::RunDezs(space, target, o);
        benchmark::DoNotOptimize(r);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long>(o.generations));
}
BENCHMARK(BM_DezsGenerations)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
