// Cost of a whole simulation run on a realistic site: one simulated year in one-day steps,
// writing a row every day (the usual run) or only at the end (a spin-up), so the cost of the
// output file shows beside that of the model. Reports simulated days per second.
//
//   build/<dir>/bench/run_bench
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "../tests/support/realistic_site.h"
#include "fileio/numtext.h"
#include "fileio/textfile.h"
#include "model/model.h"
#include "run/observer.h"
#include "run/simulation.h"

namespace {

constexpr int kDays = 365;

std::string BenchFolder() {
    const auto folder = std::filesystem::temp_directory_path() / "tesmo-run-bench";
    std::filesystem::create_directories(folder);
    return folder.string();
}

// Constant midsummer weather for every day of the year.
std::string WriteDrivers(const std::string& folder) {
    tesmo::Model site;
    tesmo::testing::FillRealisticSite(site);
    const std::string path = folder + "/site.drr";
    tesmo::TextFile f;
    f.OpenWrite(path);
    f.Write("Time\r\ndays\r\n");
    for (int day = 1; day <= kDays + 1; ++day) {
        f.Write(std::to_string(day));
        for (int i = 1; i <= site.ModelDef.NumDrivers; ++i) {
            f.Write(" ");
            f.Write(tesmo::FormatSci13(site.drive[i].value));
        }
        f.WriteLineEnd();
    }
    f.Close();
    return path;
}

void BM_RunOneYear(benchmark::State& state) {
    const bool endOnly = state.range(0) != 0;
    const std::string folder = BenchFolder();
    const std::string drivers = WriteDrivers(folder);
    const std::string output = folder + "/site.out";
    tesmo::IRunObserver quiet;
    tesmo::statearray saved;
    long days = 0;
    for (auto _ : state) {
        state.PauseTiming();
        tesmo::Model m;
        tesmo::testing::FillRealisticSite(m);
        m.StartTime = 1;
        m.StopTime = 1 + kDays;
        m.RunOptions.OutputEndOnly = endOnly;
        state.ResumeTiming();
        const tesmo::RunSummary summary = tesmo::RunSimulation(m, drivers, output, saved, quiet);
        days += summary.steps;
        benchmark::DoNotOptimize(m.stat);
    }
    state.counters["days/s"] =
        benchmark::Counter(static_cast<double>(days), benchmark::Counter::kIsRate);
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_RunOneYear)->Arg(0)->ArgName("endOnly")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RunOneYear)->Arg(1)->ArgName("endOnly")->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
