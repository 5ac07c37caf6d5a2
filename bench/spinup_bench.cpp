// Cost of a spin-up: 1,000 model years of the example site (250 cycles of its 4-year record,
// with a tolerance no cycle meets, so that it runs to its year limit), on one thread. CPU time
// is what a user's machine would give it alone; "rssGrowthKB" is how much the peak resident
// memory rose during the spin-up, which stays flat when each cycle keeps only its end.
//
//   build/<dir>/bench/spinup_bench
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <string>

#include "fileio/driverseries.h"
#include "fileio/paramfile.h"
#include "study/spinup.h"

namespace {

const std::string kExamples = std::string(TESMO_SOURCE_DIR) + "/examples/";

long PeakResidentKB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void BM_SpinupExample1000Years(benchmark::State& state) {
    const tesmo::SiteValues site = tesmo::ReadSiteValues(kExamples + "newyork.par");
    const auto drivers = tesmo::ReadDriverSeries(kExamples + "newyork.drr");
    tesmo::SpinupOptions options;
    for (tesmo::SpinupPool& p : options.pools)
        p.tolerance = 1e-12;
    options.maxYears = 1000;
    double years = 0;
    // One short spin-up first, so that the growth measured is the long one's own.
    tesmo::SpinupOptions warm = options;
    warm.maxYears = 8;
    tesmo::RunSpinup(site, *drivers, warm);
    const long before = PeakResidentKB();
    for (auto _ : state) {
        const tesmo::SpinupResult r = tesmo::RunSpinup(site, *drivers, options);
        years = r.years;
        benchmark::DoNotOptimize(r.site.stat[1].value);
    }
    state.counters["modelYears"] = years;
    state.counters["rssGrowthKB"] = static_cast<double>(PeakResidentKB() - before);
}

}  // namespace

BENCHMARK(BM_SpinupExample1000Years)->Iterations(1)->Repetitions(3)->Unit(benchmark::kSecond);

BENCHMARK_MAIN();
