// Exporting an output file of 100 years of daily rows (226 values per row): reading it, and
// writing it as CSV and as NetCDF, in a scratch folder. The per-row figures are the counters
// "per_row" (seconds per row; the times are the process's CPU time).
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "fileio/numtext.h"
#include "sitedata/outputcolumns.h"
#include "sitedata/outputreader.h"
#include "sitedata/tablewriter.h"

namespace {

using namespace tesmo;

// 100 years of 365 days: 36,500 rows, each read or exported once per iteration.
constexpr int kRows = 36500;

class ScratchFolder {
  public:
    // Two random_device draws in the folder name keep separate processes from sharing a folder.
    ScratchFolder() {
        std::random_device rd;
        path_ = std::filesystem::temp_directory_path() /
                ("tesmo-bench-" + std::to_string(rd()) + "-" + std::to_string(rd()));
        std::filesystem::create_directories(path_);
    }
    ~ScratchFolder() {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    // Only joins the name onto the folder path; no file is created.
    std::string File(const char* name) const { return (path_ / name).string(); }

  private:
    std::filesystem::path path_;
};

// An output file in its layout, with values of every magnitude and sign.
std::string WriteOutputFile(const ScratchFolder& folder) {
    const std::span<const OutputColumn> columns = CatalogueColumns();
    // Every header field is padded to 25 characters and followed by a space. The first line holds
    // names and the second holds units, each ending in CRLF.
    std::string text = PadLeft("Time", 25) + " ";
    std::string units = PadLeft("days", 25) + " ";
    for (const OutputColumn& c : columns) {
        text += PadLeft(c.name, 25) + " ";
        units += PadLeft(c.units, 25) + " ";
    }
    text += "\r\n" + units + "\r\n";
    for (int row = 1; row <= kRows; ++row) {
        text += PadLeft(FormatGeneral(row), 25) + " ";
        for (std::size_t k = 0; k < columns.size(); ++k) {
            // The cosine gives the sign and a size below 1, and the power gives the scale. Column
            // k is scaled by 10^(k%9 - 4), from 1e-4 at k=0 to 1e4 at k=8, and the pattern then
            // repeats. For row 1, k=4: -cos(4.3) is about 0.401, times 10^0.
            const double v = -std::cos(row * 0.3 + static_cast<double>(k)) *
                             std::pow(10.0, static_cast<double>(k % 9) - 4);
            text += PadLeft(FormatSci13(v), 25) + " ";
        }
        text += "\r\n";
    }
    const std::string path = folder.File("run.out");
    // The whole file is built in memory first, then written in binary mode so the CRLF line ends
    // stay as they are.
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
    return path;
}

void Report(benchmark::State& state) {
    // The iteration-invariant rate multiplies kRows by the iterations and divides by the time,
    // giving rows per second; kInvert turns that into seconds per row.
    state.counters["per_row"] = benchmark::Counter(
        static_cast<double>(kRows),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_ReadOutputFile(benchmark::State& state) {
    ScratchFolder folder;
    const std::string out = WriteOutputFile(folder);
    for (auto _ : state) {
        double sum = 0;
        // Summing one value from each row gives the read loop a result that DoNotOptimize keeps
        // alive.
        ReadOutputRows(out, [&](double time, const double* v) { sum += time + v[100]; });
        benchmark::DoNotOptimize(sum);
    }
    Report(state);
}

// The input file is written once, outside the timed loop. Each iteration opens a writer chosen
// from the target's extension, streams every row through it, and finishes it at the same path.
void Export(benchmark::State& state, const char* target) {
    ScratchFolder folder;
    const std::string out = WriteOutputFile(folder);
    TableInfo info;
    info.columns = OutputTableColumns();
    info.origin = CivilDate{1900, 1, 1};
    info.latitude = 42.5;
    info.longitude = -72.2;
    const std::string path = folder.File(target);
    for (auto _ : state) {
        auto writer = OpenTableByExtension(path, info);
        ReadOutputRows(out, [&](double time, const double* v) { writer->Row(time, v); });
        writer->Finish();
    }
    // Size of the file left by the last iteration.
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path));
    Report(state);
}

void BM_ExportCsv(benchmark::State& state) {
    Export(state, "run.csv");
}
void BM_ExportNetCdf(benchmark::State& state) {
    Export(state, "run.nc");
}

BENCHMARK(BM_ReadOutputFile)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_ExportCsv)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_ExportNetCdf)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

}  // namespace

BENCHMARK_MAIN();
