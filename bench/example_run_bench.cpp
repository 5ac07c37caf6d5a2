// Whole runs of the bundled example site: 100 years on the New York record (drivers repeated
// every 1461 days), once with the end-of-run row only and once with a row of all 227 columns
// every day. Besides simulated days per CPU second it reports how many derivative evaluations
// a simulated day costs, which share of the run is spent outside them (integrator bookkeeping,
// driver reading, output formatting and writing, progress), and the peak resident memory of
// the run.
//
// How the share is measured. The run is the library's unchanged run; the integrator's calls to
// Derivs and the run's calls to ProcessCalcs pass through wrappers (bench/CMakeLists.txt links
// this program with --wrap) that count them and mark, in one variable, that the program is
// inside them. During a second, identical run the kernel interrupts the thread after every
// 100 us of its CPU time (a perf task-clock event that sends a signal) and each interruption
// notes where the program is; the share of a place is its share of these samples, about 20 000
// a run. Both sides are thus measured together, in the same run and in CPU time (the kernel's
// work on the writes included), so neither the machine's speed nor other work on it enters the
// share, and the interruptions, which cost the same wherever they land, do not move it. The
// first run, without samples, gives the speed and the memory.
//
// Timing every call with the clock instead distorts the share: a clock reading costs about
// 45 ns on the development machine (a virtual machine), four percent of an evaluation, and
// half of each pair of readings falls outside the evaluations. Timing a replay of recorded
// calls apart from the run proved unstable: the machine's speed drifts by more than the share
// between the two measurements.
//
//   outside%       share of the run outside the derivative evaluations
//   outsideModel%  the same, also leaving out the run's own evaluation of the equations after
//                  each step (with the discrete daily update)
//
//   build/<dir>/bench/example_run_bench
#include <benchmark/benchmark.h>
#include <linux/perf_event.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>

#include "fileio/driverseries.h"
#include "fileio/outputfile.h"
#include "fileio/paramfile.h"
#include "model/equations.h"
#include "run/runmodel.h"

namespace {

// Where the program is: set by the wrappers and around the run, read by the sampler.
enum Place : int { kElsewhere = 0, kRunning = 1, kInDerivs = 2, kInStepCalcs = 3, kPlaces = 4 };

volatile std::sig_atomic_t gPlace = kElsewhere;
volatile std::sig_atomic_t gSamples[kPlaces] = {};
long gDerivsCalls = 0;
long gStepCalcsCalls = 0;

// Marks a place for as long as it lives, exceptions included.
class InPlace {
  public:
    explicit InPlace(Place place) : outer_(gPlace) { gPlace = place; }
    ~InPlace() { gPlace = outer_; }
    InPlace(const InPlace&) = delete;
    InPlace& operator=(const InPlace&) = delete;

  private:
    std::sig_atomic_t outer_;
};

extern "C" void OnSample(int) {
    const std::sig_atomic_t place = gPlace;
    gSamples[place] = gSamples[place] + 1;
}

// Interrupts the thread every `microseconds` of its CPU time while it lives and counts where it
// was. The kernel's task clock (a perf event) ticks only while the thread runs, in the kernel
// too, so that time spent waiting for the processor adds no samples; a timer on the CPU time
// of the process would fire only at the scheduler's tick (250 times a second here). Where perf
// events may not be opened with the kernel's side (perf_event_paranoid above 1, without
// CAP_PERFMON), it falls back to a timer in wall time: exact on an idle machine, while on a
// busy one a run is interrupted more often where it returns from writing, which lifts the
// share outside by a point or two.
class Sampler {
  public:
    explicit Sampler(long microseconds) {
        for (auto& count : gSamples)
            count = 0;
        perf_event_attr attr{};
        attr.size = sizeof attr;
        attr.type = PERF_TYPE_SOFTWARE;
        attr.config = PERF_COUNT_SW_TASK_CLOCK;
        attr.sample_period = static_cast<uint64_t>(microseconds) * 1000;  // nanoseconds
        attr.sigtrap = 1;
        attr.remove_on_exec = 1;
        attr.exclude_hv = 1;
        attr.disabled = 1;
        // The handlers stay for the life of the program: a signal still under way when the
        // sampling stops must not meet the default action, which ends the program.
        static const bool installed = [] {
            struct sigaction action {};
            action.sa_handler = OnSample;
            action.sa_flags = SA_RESTART;
            sigemptyset(&action.sa_mask);
            sigaction(SIGTRAP, &action, nullptr);
            sigaction(SIGPROF, &action, nullptr);
            return true;
        }();
        (void)installed;
        fd_ =
            static_cast<int>(syscall(SYS_perf_event_open, &attr, 0, -1, -1, PERF_FLAG_FD_CLOEXEC));
        if (fd_ >= 0) {
            ioctl(fd_, PERF_EVENT_IOC_ENABLE, 0);
            return;
        }
        sigevent event{};
        event.sigev_notify = SIGEV_SIGNAL;
        event.sigev_signo = SIGPROF;
        timer_create(CLOCK_MONOTONIC, &event, &timer_);
        itimerspec period{};
        period.it_interval.tv_nsec = microseconds * 1000;
        period.it_value.tv_nsec = microseconds * 1000;
        timer_settime(timer_, 0, &period, nullptr);
    }
    ~Sampler() {
        if (fd_ >= 0) {
            ioctl(fd_, PERF_EVENT_IOC_DISABLE, 0);
            close(fd_);
        } else {
            timer_delete(timer_);
        }
    }
    Sampler(const Sampler&) = delete;
    Sampler& operator=(const Sampler&) = delete;

    bool InCpuTime() const { return fd_ >= 0; }

  private:
    int fd_ = -1;
    timer_t timer_{};
};

}  // namespace

// The linker sends the integrator's calls to tesmo::Derivs here; __real_... is the original.
#define TESMO_DERIVS_SYMBOL \
    _ZN5tesmo6DerivsERKNS_11EvalContextERKSt5arrayIbLm66EERKNS_6Table1INS_14TparamvariableELi20EEERKNS7_IS8_Li200EEERKS3_IdLm66EERSF_d
#define TESMO_CAT(a, b) a##b
#define TESMO_XCAT(a, b) TESMO_CAT(a, b)

extern "C" void TESMO_XCAT(__real_, TESMO_DERIVS_SYMBOL)(
    const tesmo::EvalContext&, const tesmo::HoldMask&, const tesmo::DriverTable&,
    const tesmo::ParameterTable&, const tesmo::StateVector&, tesmo::StateVector&, double);

extern "C" void TESMO_XCAT(__wrap_, TESMO_DERIVS_SYMBOL)(const tesmo::EvalContext& ctx,
                                                         const tesmo::HoldMask& held,
                                                         const tesmo::DriverTable& drivers,
                                                         const tesmo::ParameterTable& parameters,
                                                         const tesmo::StateVector& y,
                                                         tesmo::StateVector& dydt, double x) {
    ++gDerivsCalls;
    const InPlace inside(kInDerivs);
    TESMO_XCAT(__real_, TESMO_DERIVS_SYMBOL)(ctx, held, drivers, parameters, y, dydt, x);
}

#define TESMO_PROCESSCALCS_SYMBOL \
    _ZN5tesmo12ProcessCalcsERNS_11EvalContextERKNS_6Table1INS_14TparamvariableELi20EEERKNS2_IS3_Li200EEERNS2_INS_14TstatevariableELi65EEEdRNS2_INS_16TprocessvariableELi250EEEb

extern "C" void TESMO_XCAT(__real_, TESMO_PROCESSCALCS_SYMBOL)(tesmo::EvalContext&,
                                                               const tesmo::DriverTable&,
                                                               const tesmo::ParameterTable&,
                                                               tesmo::statearray&, double,
                                                               tesmo::ProcessTable&, bool);

extern "C" void TESMO_XCAT(__wrap_, TESMO_PROCESSCALCS_SYMBOL)(
    tesmo::EvalContext& m, const tesmo::DriverTable& drivers,
    const tesmo::ParameterTable& parameters, tesmo::statearray& states, double time,
    tesmo::ProcessTable& processes, bool applyDiscrete) {
    ++gStepCalcsCalls;
    const InPlace inside(kInStepCalcs);
    TESMO_XCAT(__real_, TESMO_PROCESSCALCS_SYMBOL)
    (m, drivers, parameters, states, time, processes, applyDiscrete);
}

namespace {

constexpr int kYears = 100;
constexpr int kRecordDays = 1461;
constexpr long kSampleMicroseconds = 100;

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

// Starts the peak resident memory again from the present size (Linux 4.0 on), so that each
// run's figure is its own.
void ResetPeakResident() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

// The peak resident memory since the start or the last reset (VmHWM), in megabytes.
double PeakResidentMB() {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmHWM:") {
            double kilobytes = 0;
            status >> kilobytes;
            return kilobytes / 1024.0;
        }
        status.ignore(1 << 20, '\n');
    }
    return 0.0;
}

// The example site's run: 100 years, drivers repeated every 1461 days.
tesmo::RunSettings ExampleRun(bool endOnly) {
    tesmo::RunSettings runSettings;
    runSettings.StartTime = 1;
    runSettings.StopTime = 1 + 365.25 * kYears;
    runSettings.RunOptions.NormalRun = false;
    runSettings.RunOptions.RepeatDrivers = true;
    runSettings.RunOptions.RepeatDriveTime = kRecordDays;
    runSettings.RunOptions.OutputEndOnly = endOnly;
    return runSettings;
}

// One run, as tesmo-cli does it: the drivers read, the rows into the output file.
tesmo::RunResult RunOnce(const tesmo::SiteValues& site, const tesmo::RunSettings& runSettings,
                         const std::string& output) {
    const auto drivers = tesmo::ReadDriverSeries(kExamples + "/newyork.drr");
    tesmo::OutputFileSink sink(output, false);
    tesmo::RunResult result = tesmo::RunModel(site, runSettings, *drivers, sink);
    result.ThrowIfFailed();
    return result;
}

// Each iteration runs twice: once as it is, for the speed and the memory, and once sampled,
// for the shares (the samples cost about a tenth of the run's time, spread evenly).
void BM_ExampleSite100Years(benchmark::State& state) {
    const bool endOnly = state.range(0) != 0;
    ScratchFolder scratch;
    const std::string output = scratch.File("example.out");
    const tesmo::SiteValues site = tesmo::ReadSiteValues(kExamples + "/newyork.par");
    long days = 0;
    long derivsCalls = 0;
    long samples[kPlaces] = {};
    double cpuSeconds = 0.0;
    double peakMB = 0.0;
    bool inCpuTime = false;
    for (auto _ : state) {
        state.PauseTiming();
        const tesmo::RunSettings runSettings = ExampleRun(endOnly);
        std::filesystem::remove(output);
        gDerivsCalls = 0;
        ResetPeakResident();
        state.ResumeTiming();

        const double cpuStart = CpuSeconds();
        const tesmo::RunResult result = RunOnce(site, runSettings, output);
        cpuSeconds += CpuSeconds() - cpuStart;
        peakMB = std::max(peakMB, PeakResidentMB());
        days += result.steps;
        derivsCalls += gDerivsCalls;

        state.PauseTiming();
        std::filesystem::remove(output);
        {
            const Sampler sampler(kSampleMicroseconds);
            inCpuTime = sampler.InCpuTime();
            const InPlace running(kRunning);
            RunOnce(site, runSettings, output);
        }
        for (int place = 0; place < kPlaces; ++place)
            samples[place] += gSamples[place];
        state.ResumeTiming();
    }
    const double inRun =
        static_cast<double>(samples[kRunning] + samples[kInDerivs] + samples[kInStepCalcs]);
    const double derivsShare = static_cast<double>(samples[kInDerivs]) / inRun;
    const double stepCalcsShare = static_cast<double>(samples[kInStepCalcs]) / inRun;
    // Days per CPU second, so that the figure does not depend on what else the machine runs.
    state.counters["days/s"] = static_cast<double>(days) / cpuSeconds;
    state.counters["derivs/day"] = static_cast<double>(derivsCalls) / static_cast<double>(days);
    state.counters["us/deriv"] = 1e6 * derivsShare * cpuSeconds / static_cast<double>(derivsCalls);
    state.counters["outside%"] = 100.0 * (1.0 - derivsShare);
    state.counters["outsideModel%"] = 100.0 * (1.0 - derivsShare - stepCalcsShare);
    state.counters["samples"] = inRun;
    state.counters["cpuSampled"] = inCpuTime ? 1 : 0;
    state.counters["peakRSS_MB"] = peakMB;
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
