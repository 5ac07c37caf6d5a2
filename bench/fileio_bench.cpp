// Writing and reading back an output file of 100 years of daily rows (227 numbers per row), in a
// scratch folder. The per-row figures are the counters "per_row".
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "fileio/outputfile.h"
#include "model/catalogue.h"

namespace {

using namespace tesmo;

// One row per simulated day for 100 years of 365 days; rows are written with times 1 through
// 36500.
constexpr int kRows = 36500;

// Names a fresh directory under the system temp path from two random draws, and removes it with
// all its contents when destroyed, ignoring any error from the removal.
class ScratchFolder {
  public:
    ScratchFolder() {
        std::random_device rd;
        path_ = std::filesystem::temp_directory_path() /
                ("tesmo-bench-" + std::to_string(rd()) + "-" + std::to_string(rd()));
        std::filesystem::create_directories(path_);
    }
    ~ScratchFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    std::string File(const char* name) const { return (path_ / name).string(); }

  private:
    std::filesystem::path path_;
};

// The row values repeat with this period: row 98 gets the same numbers as row 1.
constexpr int kDistinctRows = 97;

// The tables a run hands to its output.
struct Tables {
    const TModelDef& ModelDef = TheCatalogue().ModelDef;
    DriverTable drive = TheCatalogue().drive;
    statearray stat = TheCatalogue().stat;
    ProcessTable proc = TheCatalogue().proc;
};

// Values of every magnitude and sign, as a run produces them; worked out before the clock runs.
struct Rows {
    // Fills each value set in the order drivers, then states, then processes from NumStates + 1
    // on; Into reads them back in that same order, and the 256 slots must hold NumDrivers plus the
    // process count.
    explicit Rows(const Tables& m) {
        for (int row = 0; row < kDistinctRows; ++row) {
            auto& r = values[static_cast<std::size_t>(row)];
            std::size_t k = 0;
            for (int i = 1; i <= m.ModelDef.NumDrivers; ++i)
                r[k++] = std::sin(row * 0.0172 + i) * 20 + i;
            // The exponent runs from -10 to 20, so state values span about 4.5e-5 to 4.9e8.
            for (int i = 1; i <= m.ModelDef.NumStates; ++i)
                r[k++] = std::exp(std::fmod(row * 0.37 + i, 30.0) - 10);
            // Signed values whose magnitude is scaled by 10^(i % 9 - 4), from 1e-4 to 1e4.
            for (int i = m.ModelDef.NumStates + 1; i <= m.ModelDef.NumProcesses; ++i)
                r[k++] = -std::cos(row * 0.3 + i) * std::pow(10.0, i % 9 - 4);
        }
    }
    void Into(Tables& m, int row) const {
        // Rows 1 to 36500 pick value sets 1 to 96, then 0, in turn.
        const auto& r = values[static_cast<std::size_t>(row % kDistinctRows)];
        std::size_t k = 0;
        for (int i = 1; i <= m.ModelDef.NumDrivers; ++i)
            m.drive[i].value = r[k++];
        for (int i = 1; i <= m.ModelDef.NumStates; ++i)
            m.stat[i].value = r[k++];
        for (int i = m.ModelDef.NumStates + 1; i <= m.ModelDef.NumProcesses; ++i)
            m.proc[i].value = r[k++];
    }
    std::array<std::array<double, 256>, kDistinctRows> values{};
};

void WriteFile(Tables& m, const Rows& rows, const std::string& path) {
    OutputFileSink sink(path, false);
    sink.Begin(OutputColumns());
    for (int row = 1; row <= kRows; ++row) {
        rows.Into(m, row);
        sink.Row(row, m.drive, m.stat, m.proc);
    }
    sink.End();
}

// per_row inverts the rate of rows per second, so it reports wall seconds per row.
void SetPerRow(benchmark::State& state) {
    state.SetItemsProcessed(state.iterations() * kRows);
    state.counters["per_row"] = benchmark::Counter(
        kRows, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_WriteOutputFile(benchmark::State& state) {
    ScratchFolder folder;
    auto m = std::make_unique<Tables>();
    const auto rows = std::make_unique<Rows>(*m);
    for (auto _ : state)
        WriteFile(*m, *rows, folder.File("bench.out"));
    SetPerRow(state);
}

void BM_ReadOutputFile(benchmark::State& state) {
    ScratchFolder folder;
    auto m = std::make_unique<Tables>();
    const std::string path = folder.File("bench.out");
    // The file is written once before the loop, so only the reading is timed.
    WriteFile(*m, Rows(*m), path);
    const int s = m->ModelDef.NumStates;
    const int p = m->ModelDef.NumProcesses;
    auto drive = m->drive;
    auto stat = m->stat;
    auto proc = m->proc;
    for (auto _ : state) {
        OutputFileReader reader(path);
        double t = 0;
        int rows = 0;
        // ReadRow returns false once no row is left; any count other than kRows fails the
        // benchmark.
        while (reader.ReadRow(t, drive, s, stat, p, proc))
            ++rows;
        reader.Close();
        if (rows != kRows) state.SkipWithError("wrong number of rows read back");
        benchmark::DoNotOptimize(stat);
    }
    SetPerRow(state);
}

// Real time is used so that the time spent waiting on the file system counts, and each benchmark
// runs for at least three seconds.
BENCHMARK(BM_WriteOutputFile)->Unit(benchmark::kMillisecond)->MinTime(3)->UseRealTime();
BENCHMARK(BM_ReadOutputFile)->Unit(benchmark::kMillisecond)->MinTime(3)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
