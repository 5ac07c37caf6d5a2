#include "run/simulation.h"

#include <cmath>
#include <cstdint>
#include <exception>

#include "fileio/driverfile.h"
#include "fileio/outputfile.h"
#include "integrator/integrator.h"
#include "model/equations.h"
#include "model/exceptions.h"
#include "model/model.h"
#include "model/numerics.h"
#include "run/observer.h"

namespace tesmo {

namespace {

// Integrator accuracy and the smallest step relative to the run step.
constexpr double kAccuracy = 1e-8;
constexpr double kMinStepFraction = 1e-6;
// Tolerance of the loop's end test and of the discrete-step test.
constexpr double kTimeTolerance = 1e-8;

// x - Trunc(x), the fractional part with the sign of x; not a number for an infinite x.
double Frac(double x) {
    return x - std::trunc(x);
}

class SimulationRun {
  public:
    SimulationRun(Model& m, const std::string& driverFileName, const std::string& outputFileName,
                  const statearray& savedStates, IRunObserver& observer, RunSummary& summary)
        : m_(m),
          opt_(m.RunOptions),
          driverFileName_(driverFileName),
          outputFileName_(outputFileName),
          savedStates_(savedStates),
          observer_(observer),
          summary_(summary) {}

    void Start();
    void Loop();

  private:
    bool LoopGoesOn() const {
        return m_.PresentTime + dt_ <= m_.StopTime + kTimeTolerance && !steady_ && !m_.CancelRun;
    }
    void Step();
    void Integrate();
    void RecomputeProcesses();
    void WriteOutput();
    void ResetMarkedStates();
    void CheckSteadyState();
    void AdvanceClocks();
    void WriteRow(double time);
    // True when the step now being done is the loop's last one: the next would pass StopTime.
    bool IsLastStep() const {
        const double nextPresent = static_cast<double>(runCount_) * dt_ + m_.StartTime;
        return !(nextPresent + dt_ <= m_.StopTime + kTimeTolerance);
    }

    Model& m_;
    const TRunOptions& opt_;
    EvalContext ctx_;
    HoldMask held_{};
    const std::string& driverFileName_;
    const std::string& outputFileName_;
    const statearray& savedStates_;
    IRunObserver& observer_;
    RunSummary& summary_;

    double dt_ = 0.0;
    double h_ = 0.0;
    double driveTime_ = 0.0;
    // The drive time is driveCount x DT + base: the start time while it follows the run time,
    // the initial drive time otherwise and after every driver wrap.
    double driveBase_ = 0.0;
    int64_t runCount_ = 1;
    int64_t driveCount_ = 1;
    int64_t outCount_ = 1;
    int64_t outEvery_ = 1;
    bool steady_ = false;
    bool endRowWritten_ = false;
    StateVector y_{};
    statearray previous_;
};

void SimulationRun::Start() {
    dt_ = opt_.TimeStep;
    // A driver file that does not exist has been reported by now; fail before the output
    // file is replaced, so that a mistyped name does not cost the previous results.
    if (!OpenDriverFile(m_, driverFileName_, m_.ModelDef.NumDrivers, m_.drive, false)) {
        EInOutError error(kFileNotFound);
        error.SetLocation(driverFileName_, 0);
        throw error;
    }
    WriteOutputHeader(m_, outputFileName_, m_.ModelDef.NumStates, m_.stat, m_.ModelDef.NumProcesses,
                      m_.proc, true);

    ctx_.StartTime = m_.StartTime;
    ctx_.DiscreteStep = opt_.DiscreteStep;
    ctx_.YearRollover = m_.YearRollover;
    held_ = HeldStates(m_.stat);
    runCount_ = 1;
    driveCount_ = 1;
    h_ = dt_;
    m_.PresentTime = m_.StartTime;
    driveBase_ = opt_.UseRunTime ? m_.StartTime : static_cast<double>(opt_.InitialDriveTime);
    driveTime_ = opt_.UseRunTime ? m_.PresentTime : static_cast<double>(opt_.InitialDriveTime);
    steady_ = false;
    outCount_ = 1;
    ClearFaults();
    const double stepsPerRow = opt_.OutputStep / dt_;
    RaiseOnFaultAfter(stepsPerRow);
    outEvery_ = Round(stepsPerRow);

    GetCurrentDrivers(m_, m_.drive, driveTime_);
    ProcessCalcs(ctx_, m_.drive, m_.par, m_.stat, m_.PresentTime, m_.proc, false);
    m_.YearRollover = ctx_.YearRollover;
    if (!opt_.AppendOutput && !opt_.OutputEndOnly && opt_.OutputStep == dt_ &&
        opt_.OutputOffset == 0) {
        WriteRow(m_.PresentTime);
    }
    previous_ = m_.stat;
}

void SimulationRun::Loop() {
    while (LoopGoesOn()) {
        Step();
        ++summary_.steps;
        observer_.ProcessMessages(m_);
    }
    if (m_.CancelRun) summary_.cancelled = true;
}

void SimulationRun::Step() {
    endRowWritten_ = false;
    Integrate();
    RecomputeProcesses();
    WriteOutput();
    observer_.Progress(m_, RunProgressPercent(m_, m_.PresentTime + dt_), m_.PresentTime + dt_);
    // Only absorbs an overshoot within the loop's tolerance.
    if (m_.PresentTime < m_.StopTime && m_.StopTime < m_.PresentTime + dt_) {
        dt_ = m_.StopTime - m_.PresentTime;
    }
    if (opt_.ResetStates) ResetMarkedStates();
    if (opt_.RunToSS) CheckSteadyState();
    AdvanceClocks();
    ++outCount_;
    ++runCount_;
    ++driveCount_;
}

void SimulationRun::Integrate() {
    const int n = m_.ModelDef.NumStates;
    for (int i = 1; i <= n; ++i)
        y_[static_cast<std::size_t>(i)] = m_.stat[i].value;
    auto derivs = [this](const StateVector& y, StateVector& dydt, double x) {
        Derivs(ctx_, held_, m_.drive, m_.par, y, dydt, x);
    };
    const RightHandSide f(derivs);
    IntegratorStats stats;
    ODEIntegrator(f, y_, n, h_, driveTime_, driveTime_ + dt_, kAccuracy, kMinStepFraction * dt_,
                  stats);
    for (int i = 1; i <= n; ++i)
        m_.stat[i].value = y_[static_cast<std::size_t>(i)];
}

void SimulationRun::RecomputeProcesses() {
    // The drivers are still those of the step just integrated.
    const double t = driveTime_ + dt_;
    double phase = Frac(t / opt_.DiscreteStep);
    if (!std::isfinite(phase)) {
        // A division by zero, an invalid operation or an overflow leaves no finite phase, and
        // only then are the flags worth their cost (clearing them costs as much as the rest of
        // the step's bookkeeping): the same arithmetic again, on clear flags, says which it was.
        ClearFaults();
        phase = Frac(t / opt_.DiscreteStep);
        RaiseOnFaultAfter(phase);
    }
    const bool applyDiscrete = phase <= kTimeTolerance;
    ProcessCalcs(ctx_, m_.drive, m_.par, m_.stat, t, m_.proc, applyDiscrete);
    m_.YearRollover = ctx_.YearRollover;
}

void SimulationRun::WriteOutput() {
    const double reached = m_.PresentTime + dt_;
    if (!opt_.OutputEndOnly) {
        if (m_.PresentTime >= opt_.OutputOffset && outCount_ == outEvery_) {
            WriteRow(reached);
            outCount_ = 0;
        }
        if (m_.PresentTime < opt_.OutputOffset) outCount_ = 0;
        return;
    }
    // The last step writes the end row also when the run length is not a whole number of
    // steps and no step ends exactly on StopTime; otherwise such a run would write nothing.
    if (reached >= m_.StopTime || IsLastStep()) {
        WriteRow(reached);
        endRowWritten_ = true;
    }
}

void SimulationRun::ResetMarkedStates() {
    const double period = static_cast<double>(opt_.ResetStateTime);
    ClearFaults();
    const double stepShare = dt_ / period;
    const double phase = Frac(m_.PresentTime / period);
    RaiseOnFaultAfter(stepShare, phase);
    if (!(stepShare > phase)) return;
    for (int i = 1; i <= m_.ModelDef.NumStates; ++i) {
        if (m_.stat[i].Reset) m_.stat[i].value = savedStates_[i].value;
    }
}

void SimulationRun::CheckSteadyState() {
    const double period = static_cast<double>(opt_.SSTime);
    ClearFaults();
    const double stepRatio = dt_ / period;
    const double timeRatio = m_.PresentTime / period;
    RaiseOnFaultAfter(stepRatio, timeRatio);
    const double a = dt_ - period * static_cast<double>(Round(stepRatio));
    const double b = m_.PresentTime - period * static_cast<double>(Round(timeRatio));
    if (!(0 <= b && b < a)) return;

    steady_ = true;
    ClearFaults();
    for (int i = 1; i <= m_.ModelDef.NumStates; ++i) {
        const double value = m_.stat[i].value;
        const double rel = value > 0 ? std::fabs(previous_[i].value - value) / value : 0.0;
        Settle(rel);
        if (rel > opt_.SSCriteria) steady_ = false;
    }
    RaiseOnFault();
    previous_ = m_.stat;
    if (steady_) summary_.steadyState = true;
    if (steady_ && opt_.OutputEndOnly) {
        // The end row belongs to the step in which the steady state was found.
        if (!endRowWritten_) WriteRow(m_.PresentTime + dt_);
        steady_ = false;
        m_.StopTime = m_.PresentTime + dt_;
    }
}

void SimulationRun::AdvanceClocks() {
    m_.PresentTime = static_cast<double>(runCount_) * dt_ + m_.StartTime;
    driveTime_ = static_cast<double>(driveCount_) * dt_ + driveBase_;
    if (opt_.RepeatDrivers && driveTime_ > static_cast<double>(opt_.RepeatDriveTime)) {
        // Read the driver file again from its first row.
        m_.PrevDriverTime = 0;
        m_.NextDriverTime = 0;
        driveBase_ = static_cast<double>(opt_.InitialDriveTime);
        driveTime_ = driveBase_;
        driveCount_ = 0;
    }
    GetCurrentDrivers(m_, m_.drive, driveTime_);
}

void SimulationRun::WriteRow(double time) {
    WriteOutputLine(m_, m_.ModelDef.NumStates, m_.stat, m_.ModelDef.NumProcesses, time, m_.proc);
    ++summary_.rowsWritten;
}

}  // namespace

int RunProgressPercent(const Model& m, double reached) {
    const double done = reached - m.StartTime;
    const double length = m.StopTime - m.StartTime;
    // Beyond 1e15 the product with 100 would leave the 64-bit range.
    constexpr double kLimit = 1e15;
    int64_t percent = 0;
    if (std::fabs(done) < kLimit && std::fabs(length) < kLimit && Round(length) != 0) {
        percent = Round(done) * 100 / Round(length);
    } else if (length > 0) {
        percent = static_cast<int64_t>(std::floor(done / length * 100.0));
    }
    if (percent < 0) return 0;
    if (percent > 100) return 100;
    return static_cast<int>(percent);
}

RunSummary RunSimulation(Model& m, const std::string& driverFileName,
                         const std::string& outputFileName, statearray& savedStates,
                         IRunObserver& observer) {
    RunSummary summary;
    const double stopTimeBefore = m.StopTime;
    std::exception_ptr failure;
    try {
        observer.RunStarting(m);
        savedStates = m.stat;
        m.PrevDriverTime = 0;
        m.NextDriverTime = 0;
        SimulationRun run(m, driverFileName, outputFileName, savedStates, observer, summary);
        run.Start();
        run.Loop();
    } catch (const EUserCancel&) {
        summary.cancelled = true;
    } catch (...) {
        failure = std::current_exception();
    }

    // End of the run, on every way out.
    m.CancelRun = false;
    // A steady state found with end-only output moves StopTime to end the loop; the next run
    // must not inherit the shortened span.
    m.StopTime = stopTimeBefore;
    auto closeFile = [&](TextFile& file, void (*close)(Model&)) {
        if (!file.IsOpen()) return;
        try {
            close(m);
        } catch (...) {
            file.CloseQuietly();
            if (!failure) failure = std::current_exception();
        }
    };
    closeFile(m.DriverFile, CloseDriverFile);
    closeFile(m.OutputFile, CloseOutputFile);
    try {
        observer.RunEnded(m);
    } catch (...) {
        if (!failure) failure = std::current_exception();
    }
    if (failure) std::rethrow_exception(failure);
    return summary;
}

}  // namespace tesmo
