// Cost of whole runs. A realistic site for one simulated year in one-day steps, writing a row
// every day (the usual run) or only at the end (a spin-up), so the cost of the output file
// shows beside that of the model. And the example site run once on one thread and twice at
// once on two threads, sharing one driver series, as a study runs it: with a core for each,
// two runs should take as long as one ("ratio", at most 1.1).
//
//   build/<dir>/bench/run_bench
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "../tests/support/realistic_site.h"
#include "fileio/driverseries.h"
#include "fileio/numtext.h"
#include "fileio/outputfile.h"
#include "fileio/paramfile.h"
#include "fileio/textfile.h"
#include "run/runmodel.h"

namespace {

constexpr int kDays = 365;
const std::string kExamples = std::string(TESMO_SOURCE_DIR) + "/examples";

std::string BenchFolder() {
    const auto folder = std::filesystem::temp_directory_path() / "tesmo-run-bench";
    std::filesystem::create_directories(folder);
    return folder.string();
}

// Constant midsummer weather for every day of the year.
std::string WriteDrivers(const std::string& folder) {
    tesmo::DriverTable drive = tesmo::TheCatalogue().drive;
    tesmo::testing::FillRealisticDrivers(drive);
    const std::string path = folder + "/site.drr";
    tesmo::TextFile f;
    f.OpenWrite(path);
    f.Write("Time\r\ndays\r\n");
    for (int day = 1; day <= kDays + 1; ++day) {
        f.Write(std::to_string(day));
        for (int i = 1; i <= tesmo::TheCatalogue().ModelDef.NumDrivers; ++i) {
            f.Write(" ");
            f.Write(tesmo::FormatSci13(drive[i].value));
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
    tesmo::SiteValues site;
    tesmo::testing::FillRealisticStates(site.stat);
    tesmo::testing::FillRealisticParameters(site.par);
    tesmo::RunSettings runSettings;
    runSettings.StartTime = 1;
    runSettings.StopTime = 1 + kDays;
    runSettings.RunOptions.OutputEndOnly = endOnly;
    long days = 0;
    for (auto _ : state) {
        // As tesmo-cli runs it: the driver file read, the rows written.
        const auto series = tesmo::ReadDriverSeries(drivers);
        tesmo::OutputFileSink sink(output, false);
        const tesmo::RunResult result = tesmo::RunModel(site, runSettings, *series, sink);
        if (result.Failed()) state.SkipWithError("the run failed");
        days += result.steps;
        benchmark::DoNotOptimize(result.states);
    }
    state.counters["days/s"] =
        benchmark::Counter(static_cast<double>(days), benchmark::Counter::kIsRate);
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_RunOneYear)->Arg(0)->ArgName("endOnly")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RunOneYear)->Arg(1)->ArgName("endOnly")->Unit(benchmark::kMillisecond)->UseRealTime();

// Wall seconds of `count` end-only runs of the example site started at once, one per thread.
double RunsAtOnce(int count, const tesmo::SiteValues& site, const tesmo::RunSettings& runSettings,
                  const tesmo::DriverSeries& drivers) {
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> threads;
    for (int k = 0; k < count; ++k) {
        threads.emplace_back([&] {
            tesmo::LastRowSink sink;
            tesmo::RunModel(site, runSettings, drivers, sink).ThrowIfFailed();
        });
    }
    for (std::thread& t : threads)
        t.join();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Each iteration times one run alone and two at once, alternately, so that a change in the
// machine's load affects both; the figures are the medians.
void BM_ExampleOneRunAndTwoOnThreads(benchmark::State& state) {
    const tesmo::SiteValues site = tesmo::ReadSiteValues(kExamples + "/newyork.par");
    const auto drivers = tesmo::ReadDriverSeries(kExamples + "/newyork.drr");
    tesmo::RunSettings runSettings;
    runSettings.StartTime = 1;
    runSettings.StopTime = 1 + 365 * 20;
    runSettings.RunOptions.NormalRun = false;
    runSettings.RunOptions.RepeatDrivers = true;
    runSettings.RunOptions.RepeatDriveTime = 1461;
    runSettings.RunOptions.OutputEndOnly = true;
    std::vector<double> one;
    std::vector<double> two;
    for (auto _ : state) {
        one.push_back(RunsAtOnce(1, site, runSettings, *drivers));
        two.push_back(RunsAtOnce(2, site, runSettings, *drivers));
    }
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    state.counters["one_s"] = median(one);
    state.counters["two_s"] = median(two);
    state.counters["ratio"] = median(two) / median(one);
}
BENCHMARK(BM_ExampleOneRunAndTwoOnThreads)->Iterations(7)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
