// Whole runs of the bundled example site: 100 years on the New York record (drivers repeated
// every 1461 days), once with a row of all 227 columns every day and once with the end-of-run
// row only. Besides simulated days per second it reports how many derivative evaluations a
// simulated day costs and which share of the run is spent outside them (integrator
// bookkeeping, driver reading, output formatting and writing, the discrete update), and the
// peak resident memory of the process.
//
// The derivative evaluations are counted and timed by wrapping the integrator's calls to
// Derivs at link time (bench/CMakeLists.txt passes --wrap for this program only), so the run
// under test is the unchanged run of the library. Each evaluation is timed with the steady
// clock (about 20 ns a reading, against about 1 us an evaluation); the share outside is the
// run's wall time less the evaluations' time, over the run's wall time. Timing each call on its
// own, rather than replaying sampled calls afterwards, keeps the evaluations in the cache state
// that the run really gives them. "outsideModel%" also leaves out the run's own evaluation of
// the equations after each step (the discrete daily update), wrapped the same way.
//
//   build/<dir>/bench/example_run_bench
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "fileio/paramfile.h"
#include "model/model.h"
#include "run/observer.h"
#include "run/simulation.h"

namespace {

long gDerivsCalls = 0;
std::chrono::steady_clock::duration gDerivsTime{};
std::chrono::steady_clock::duration gStepCalcsTime{};  // the run's own evaluation after each step

}  // namespace

// The linker sends the integrator's calls to tesmo::Derivs here; __real_... is the original.
#define TESMO_DERIVS_SYMBOL \
    _ZN5tesmo6DerivsERNS_5ModelERKNS_6Table1INS_14TparamvariableELi20EEERKNS2_IS3_Li200EEERKSt5arrayIdLm66EERSB_d
#define TESMO_CAT(a, b) a##b
#define TESMO_XCAT(a, b) TESMO_CAT(a, b)

extern "C" void TESMO_XCAT(__real_, TESMO_DERIVS_SYMBOL)(tesmo::Model&, const tesmo::DriverTable&,
                                                         const tesmo::ParameterTable&,
                                                         const tesmo::StateVector&,
                                                         tesmo::StateVector&, double);

extern "C" void TESMO_XCAT(__wrap_, TESMO_DERIVS_SYMBOL)(tesmo::Model& m,
                                                         const tesmo::DriverTable& drivers,
                                                         const tesmo::ParameterTable& parameters,
                                                         const tesmo::StateVector& y,
                                                         tesmo::StateVector& dydt, double x) {
    const auto start = std::chrono::steady_clock::now();
    TESMO_XCAT(__real_, TESMO_DERIVS_SYMBOL)(m, drivers, parameters, y, dydt, x);
    gDerivsTime += std::chrono::steady_clock::now() - start;
    ++gDerivsCalls;
}

#define TESMO_PROCESSCALCS_SYMBOL \
    _ZN5tesmo12ProcessCalcsERNS_5ModelERKNS_6Table1INS_14TparamvariableELi20EEERKNS2_IS3_Li200EEERNS2_INS_14TstatevariableELi65EEEdRNS2_INS_16TprocessvariableELi250EEEb

extern "C" void TESMO_XCAT(__real_, TESMO_PROCESSCALCS_SYMBOL)(tesmo::Model&,
                                                               const tesmo::DriverTable&,
                                                               const tesmo::ParameterTable&,
                                                               tesmo::statearray&, double,
                                                               tesmo::ProcessTable&, bool);

extern "C" void TESMO_XCAT(__wrap_, TESMO_PROCESSCALCS_SYMBOL)(
    tesmo::Model& m, const tesmo::DriverTable& drivers, const tesmo::ParameterTable& parameters,
    tesmo::statearray& states, double time, tesmo::ProcessTable& processes, bool applyDiscrete) {
    const auto start = std::chrono::steady_clock::now();
    TESMO_XCAT(__real_, TESMO_PROCESSCALCS_SYMBOL)
    (m, drivers, parameters, states, time, processes, applyDiscrete);
    gStepCalcsTime += std::chrono::steady_clock::now() - start;
}

namespace {

constexpr int kYears = 100;
constexpr int kRecordDays = 1461;

const std::string kExamples = std::string(TESMO_SOURCE_DIR) + "/examples";

class ScratchFolder {
  public:
    ScratchFolder() {
        std::random_device rd;
        path_ = std::filesystem::temp_directory_path() /
                ("tesmo-example-bench-" + std::to_string(rd()) + std::to_string(rd()));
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

double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

double PeakResidentMB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

void BM_ExampleSite100Years(benchmark::State& state) {
    const bool endOnly = state.range(0) != 0;
    ScratchFolder scratch;
    const std::string output = scratch.File("example.out");
    tesmo::IRunObserver quiet;
    tesmo::statearray saved;
    long days = 0;
    long calls = 0;
    double cpuSeconds = 0.0;
    double wallSeconds = 0.0;
    double derivSeconds = 0.0;
    double stepCalcsSeconds = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        tesmo::Model m;
        double residual = 0.0;
        tesmo::ReadParamFile(m, kExamples + "/newyork.par", m.ModelDef.NumParameters, m.par,
                             m.ModelDef.NumStates, m.stat, residual);
        m.StartTime = 1;
        m.StopTime = 1 + 365.25 * kYears;
        m.RunOptions.NormalRun = false;
        m.RunOptions.RepeatDrivers = true;
        m.RunOptions.RepeatDriveTime = kRecordDays;
        m.RunOptions.OutputEndOnly = endOnly;
        gDerivsCalls = 0;
        gDerivsTime = {};
        gStepCalcsTime = {};
        state.ResumeTiming();

        const double cpuStart = CpuSeconds();
        const auto wallStart = std::chrono::steady_clock::now();
        const tesmo::RunSummary summary =
            tesmo::RunSimulation(m, kExamples + "/newyork.drr", output, saved, quiet);
        wallSeconds +=
            std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
        cpuSeconds += CpuSeconds() - cpuStart;
        days += summary.steps;
        calls += gDerivsCalls;
        derivSeconds += std::chrono::duration<double>(gDerivsTime).count();
        stepCalcsSeconds += std::chrono::duration<double>(gStepCalcsTime).count();
    }
    // Days per CPU second, so that the figure does not depend on what else the machine runs;
    // the share outside the derivative evaluations compares wall times measured side by side.
    state.counters["days/s"] = static_cast<double>(days) / cpuSeconds;
    state.counters["derivs/day"] = static_cast<double>(calls) / static_cast<double>(days);
    state.counters["us/deriv"] = 1e6 * derivSeconds / static_cast<double>(calls);
    state.counters["outside%"] = 100.0 * (wallSeconds - derivSeconds) / wallSeconds;
    state.counters["outsideModel%"] =
        100.0 * (wallSeconds - derivSeconds - stepCalcsSeconds) / wallSeconds;
    state.counters["peakRSS_MB"] = PeakResidentMB();
}
BENCHMARK(BM_ExampleSite100Years)
    ->ArgName("endOnly")
    ->Arg(1)
    ->Arg(0)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
