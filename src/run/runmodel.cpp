#include "run/runmodel.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "fileio/drivercursor.h"
#include "fileio/numtext.h"
#include "model/catalogue.h"
#include "model/equations.h"
#include "model/exceptions.h"
#include "model/fpenv.h"
#include "model/numerics.h"
#include "run/stephook.h"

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
    SimulationRun(const SiteValues& site, const RunSettings& runSettings,
                  const DriverSeries& drivers, OutputSink& sink, RunFeedback* feedback,
                  RunResult& result, MassBalance* balance, StepHook* hook)
        : site_(site),
          opt_(runSettings.RunOptions),
          startTime_(runSettings.StartTime),
          stopTime_(runSettings.StopTime),
          series_(drivers),
          cursor_(drivers),
          sink_(sink),
          feedback_(feedback),
          r_(result),
          stat_(result.states),
          proc_(result.processes),
          drive_(result.drivers),
          balance_(balance),
          hook_(hook),
          derivs_{*this},
          f_(derivs_) {}

    void Start();
    void Loop();
    bool SinkBegun() const { return sinkBegun_; }
    // Says when a failure of the equations or the integrator arose.
    void DescribeFailure(Exception& e);

  private:
    // The model's equations as the integrator's right-hand side, on the run's drivers and
    // parameters. A fault is marked with the time of the evaluation that raised it, and its
    // states are kept, so that a failure of the run can say where it arose.
    struct Equations {
        SimulationRun& run;
        void operator()(const StateVector& y, StateVector& dydt, double x) {
            try {
                Derivs(run.ctx_, run.held_, run.drive_, run.site_.par, y, dydt, x);
            } catch (EMathError& e) {
                e.SetEvaluationTime(x);
                // Evaluations run on the drive time, which may differ from the run's time.
                run.faultDay_ = run.presentTime_ + (x - run.driveTime_);
                run.faultFromDerivs_ = true;
                run.faultStates_ = y;
                throw;
            }
        }
    };

    bool LoopGoesOn() const {
        return presentTime_ + dt_ <= stopTime_ + kTimeTolerance && !steady_ && !Cancelled();
    }
    bool Cancelled() const { return feedback_ && feedback_->CancelRequested(); }
    void Step();
    void Integrate();
    // ProcessCalcs at `time` on the run's tables; `day` is that time on the run's clock.
    void EvaluateProcesses(double time, bool applyDiscrete, double day);
    void RecomputeProcesses();
    void WriteOutput();
    void ResetMarkedStates();
    void CheckSteadyState();
    void AdvanceClocks();
    void StartYearAtWrap();
    void WriteRow(double time);
    void NoteDriverDataEnd();
    // True when the step now being done is the loop's last one: the next would pass StopTime.
    bool IsLastStep() const {
        const double nextPresent = static_cast<double>(runCount_) * dt_ + startTime_;
        return !(nextPresent + dt_ <= stopTime_ + kTimeTolerance);
    }

    const SiteValues& site_;
    const TRunOptions& opt_;
    const double startTime_;
    double stopTime_;  // moves to the end of the step in which an end-only run found a steady state
    const DriverSeries& series_;
    DriverCursor cursor_;
    OutputSink& sink_;
    RunFeedback* feedback_;
    RunResult& r_;
    statearray& stat_;
    ProcessTable& proc_;
    DriverTable& drive_;
    MassBalance* balance_;  // null: not kept
    StepHook* hook_;        // tests only
    Equations derivs_;
    const RightHandSide f_;

    EvalContext ctx_;
    ParameterValues parameterValues_{};  // of site_.par, which no step changes
    HoldMask held_{};
    bool sinkBegun_ = false;
    double presentTime_ = 0.0;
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

    // The evaluation whose fault failed the run, for its message: from the integrator (the
    // states in faultStates_) or the run's own evaluation (the table in faultTable_).
    bool faultFromDerivs_ = false;
    double faultDay_ = 0.0;
    StateVector faultStates_{};
    statearray faultTable_;
    EvalContext faultContext_;
    bool faultDiscrete_ = false;
};

void SimulationRun::Start() {
    dt_ = opt_.TimeStep;
    // Nothing is written for a series without data: the previous output stays.
    RequireDriverData(series_);
    // End is owed from here on, also when Begin fails halfway (a file opened, its header not).
    sinkBegun_ = true;
    sink_.Begin(OutputColumns());

    ctx_.StartTime = startTime_;
    ctx_.DiscreteStep = opt_.DiscreteStep;
    ctx_.YearRollover = false;
    parameterValues_ = ParameterValuesOf(site_.par);
    ctx_.parameterValues = &parameterValues_;
    held_ = HeldStates(stat_);
    runCount_ = 1;
    driveCount_ = 1;
    h_ = dt_;
    presentTime_ = startTime_;
    r_.presentTime = presentTime_;
    r_.started = true;
    driveBase_ = opt_.UseRunTime ? startTime_ : static_cast<double>(opt_.InitialDriveTime);
    driveTime_ = opt_.UseRunTime ? presentTime_ : static_cast<double>(opt_.InitialDriveTime);
    steady_ = false;
    outCount_ = 1;
    ClearFaults();
    const double stepsPerRow = opt_.OutputStep / dt_;
    RaiseOnFaultAfter(stepsPerRow);
    outEvery_ = Round(stepsPerRow);

    cursor_.Get(drive_, driveTime_, stopTime_);
    if (balance_) balance_->Start(stat_, presentTime_);
    EvaluateProcesses(presentTime_, false, presentTime_);
    if (balance_) {
        balance_->AfterEvaluation(stat_, proc_, false, opt_.DiscreteStep, presentTime_);
    }
    if (!opt_.AppendOutput && !opt_.OutputEndOnly && opt_.OutputStep == dt_ &&
        opt_.OutputOffset == 0) {
        WriteRow(presentTime_);
    }
    previous_ = stat_;
}

void SimulationRun::Loop() {
    while (LoopGoesOn()) {
        Step();
        ++r_.steps;
        if (feedback_) feedback_->StepDone();
    }
    if (Cancelled()) r_.end = RunEnd::Cancelled;
}

void SimulationRun::Step() {
    endRowWritten_ = false;
    NoteDriverDataEnd();
    Integrate();
    RecomputeProcesses();
    WriteOutput();
    if (feedback_) {
        feedback_->Progress(RunProgressPercent(startTime_, stopTime_, presentTime_ + dt_),
                            presentTime_ + dt_);
    }
    if (hook_) hook_->AfterStep(presentTime_ + dt_, stat_);
    // Only absorbs an overshoot within the loop's tolerance.
    if (presentTime_ < stopTime_ && stopTime_ < presentTime_ + dt_) {
        dt_ = stopTime_ - presentTime_;
    }
    if (opt_.ResetStates) ResetMarkedStates();
    if (opt_.RunToSS) CheckSteadyState();
    AdvanceClocks();
    ++outCount_;
    ++runCount_;
    ++driveCount_;
}

void SimulationRun::NoteDriverDataEnd() {
    if (r_.driverDataEnd) return;
    const double last = std::fabs(series_.Time(series_.Rows() - 1));
    if (!(driveTime_ > last)) return;
    r_.driverDataEnd = last;
    if (feedback_) {
        feedback_->Message("The driver data end at day " + FormatGeneral(last, 15) +
                           "; their last row holds from there to the end of the run.");
    }
}

void SimulationRun::Integrate() {
    const int n = TheCatalogue().ModelDef.NumStates;
    for (int i = 1; i <= n; ++i)
        y_[static_cast<std::size_t>(i)] = stat_[i].value;
    ODEIntegrator(f_, y_, n, h_, driveTime_, driveTime_ + dt_, kAccuracy, kMinStepFraction * dt_,
                  r_.integrator);
    for (int i = 1; i <= n; ++i)
        stat_[i].value = y_[static_cast<std::size_t>(i)];
    if (balance_) balance_->AfterIntegration(stat_, drive_, driveTime_, driveTime_ + dt_);
}

void SimulationRun::EvaluateProcesses(double time, bool applyDiscrete, double day) {
    faultTable_ = stat_;
    faultContext_ = ctx_;
    faultDiscrete_ = applyDiscrete;
    try {
        ProcessCalcs(ctx_, drive_, site_.par, stat_, time, proc_, applyDiscrete);
    } catch (EMathError& e) {
        e.SetEvaluationTime(time);
        faultDay_ = day;
        faultFromDerivs_ = false;
        throw;
    }
    r_.evaluated = true;
    ++r_.processEvaluations;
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
    EvaluateProcesses(t, applyDiscrete, presentTime_ + dt_);
    if (balance_) {
        balance_->AfterEvaluation(stat_, proc_, applyDiscrete, opt_.DiscreteStep,
                                  presentTime_ + dt_);
    }
}

void SimulationRun::WriteOutput() {
    const double reached = presentTime_ + dt_;
    if (!opt_.OutputEndOnly) {
        if (presentTime_ >= opt_.OutputOffset && outCount_ == outEvery_) {
            WriteRow(reached);
            outCount_ = 0;
        }
        if (presentTime_ < opt_.OutputOffset) outCount_ = 0;
        return;
    }
    // The last step writes the end row also when the run length is not a whole number of
    // steps and no step ends exactly on StopTime; otherwise such a run would write nothing.
    if (reached >= stopTime_ || IsLastStep()) {
        WriteRow(reached);
        endRowWritten_ = true;
    }
}

void SimulationRun::ResetMarkedStates() {
    const double period = static_cast<double>(opt_.ResetStateTime);
    ClearFaults();
    const double stepShare = dt_ / period;
    const double phase = Frac(presentTime_ / period);
    RaiseOnFaultAfter(stepShare, phase);
    if (!(stepShare > phase)) return;
    for (int i = 1; i <= TheCatalogue().ModelDef.NumStates; ++i) {
        if (stat_[i].Reset) stat_[i].value = site_.stat[i].value;
    }
    if (balance_) balance_->AfterStateReset(stat_, presentTime_ + dt_);
}

void SimulationRun::CheckSteadyState() {
    const double period = static_cast<double>(opt_.SSTime);
    ClearFaults();
    const double stepRatio = dt_ / period;
    const double timeRatio = presentTime_ / period;
    RaiseOnFaultAfter(stepRatio, timeRatio);
    const double a = dt_ - period * static_cast<double>(Round(stepRatio));
    const double b = presentTime_ - period * static_cast<double>(Round(timeRatio));
    if (!(0 <= b && b < a)) return;

    steady_ = true;
    ClearFaults();
    for (int i = 1; i <= TheCatalogue().ModelDef.NumStates; ++i) {
        const double value = stat_[i].value;
        const double rel = value > 0 ? std::fabs(previous_[i].value - value) / value : 0.0;
        Settle(rel);
        if (rel > opt_.SSCriteria) steady_ = false;
    }
    RaiseOnFault();
    previous_ = stat_;
    if (steady_) r_.end = RunEnd::SteadyState;
    if (steady_ && opt_.OutputEndOnly) {
        // The end row belongs to the step in which the steady state was found.
        if (!endRowWritten_) WriteRow(presentTime_ + dt_);
        steady_ = false;
        stopTime_ = presentTime_ + dt_;
    }
}

void SimulationRun::AdvanceClocks() {
    presentTime_ = static_cast<double>(runCount_) * dt_ + startTime_;
    r_.presentTime = presentTime_;
    driveTime_ = static_cast<double>(driveCount_) * dt_ + driveBase_;
    if (opt_.RepeatDrivers && driveTime_ > static_cast<double>(opt_.RepeatDriveTime)) {
        // The drivers start again from their first row.
        cursor_.Restart();
        driveBase_ = static_cast<double>(opt_.InitialDriveTime);
        driveTime_ = driveBase_;
        driveCount_ = 0;
        StartYearAtWrap();
    }
    cursor_.Get(drive_, driveTime_, stopTime_);
}

void SimulationRun::StartYearAtWrap() {
    // The record starts again, and so does the model year, the way every year starts at a
    // rollover: each evaluation of the next step resets the year and the step's end stores the
    // reset, so no step meets it part-way. A wrap that falls on a rollover (a record of 365 days
    // from day 1) already has it and stays as it was.
    ctx_.YearRollover = true;
    // From here on drive times repeat, and an evaluation at the start time would reset the year
    // once more in the middle of it.
    ctx_.StartTime = -std::numeric_limits<double>::infinity();
}

void SimulationRun::WriteRow(double time) {
    sink_.Row(time, drive_, stat_, proc_);
    ++r_.rowsWritten;
}

void SimulationRun::DescribeFailure(Exception& e) {
    auto* math = dynamic_cast<EMathError*>(&e);
    if (!math && !dynamic_cast<EIntegratorError*>(&e)) return;
    // The time of the failed evaluation, on the run's clock; else the start of the step.
    double day = presentTime_;
    const char* part = nullptr;
    if (math && math->HasEvaluationTime()) {
        const double t = math->EvaluationTime();
        day = faultDay_;
        part = faultFromDerivs_
                   ? FaultingPart(ctx_, held_, drive_, site_.par, faultStates_, t)
                   : FaultingPart(faultContext_, drive_, site_.par, faultTable_, t, faultDiscrete_);
    }
    std::string context = "day " + FormatGeneral(day, 10);
    if (part) context += std::string(", in ") + part;
    context += "; the run stopped after " + std::to_string(r_.rowsWritten) +
               (r_.rowsWritten == 1 ? " row" : " rows");
    e.SetRunContext(std::move(context));
}

}  // namespace

int RunProgressPercent(double start, double stop, double reached) {
    const double done = reached - start;
    const double length = stop - start;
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

RunResult RunModel(const SiteValues& site, const RunSettings& runSettings,
                   const DriverSeries& drivers, OutputSink& sink, RunFeedback* feedback) {
    return RunModelWithHook(site, runSettings, drivers, sink, feedback, nullptr);
}

RunResult RunModelWithHook(const SiteValues& site, const RunSettings& runSettings,
                           const DriverSeries& drivers, OutputSink& sink, RunFeedback* feedback,
                           StepHook* hook) {
    const StandardFloatingPoint environment;
    RunResult result;
    result.states = site.stat;
    result.processes = TheCatalogue().proc;
    result.drivers = TheCatalogue().drive;
    result.presentTime = runSettings.StartTime;

    MassBalance balance(runSettings.Balance.tolerances);
    MassBalance* kept = runSettings.Balance.enabled ? &balance : nullptr;
    bool begun = false;
    try {
        if (feedback) feedback->RunStarting();
        SimulationRun run(site, runSettings, drivers, sink, feedback, result, kept, hook);
        try {
            run.Start();
            run.Loop();
        } catch (Exception& e) {
            begun = run.SinkBegun();
            if (!dynamic_cast<EUserCancel*>(&e)) run.DescribeFailure(e);
            throw;
        } catch (...) {
            begun = run.SinkBegun();
            throw;
        }
        begun = run.SinkBegun();
    } catch (const EUserCancel&) {
        result.end = RunEnd::Cancelled;
    } catch (...) {
        result.end = RunEnd::Failed;
        result.failure = std::current_exception();
    }

    // The end of the run, on every way out.
    auto fail = [&result] {
        if (result.failure) return;
        result.end = RunEnd::Failed;
        result.failure = std::current_exception();
    };
    if (begun) {
        try {
            sink.End();
        } catch (...) {
            fail();
        }
    }
    if (kept && result.started) {
        result.balance = balance.Report();
        if (feedback && result.balance->Broken()) {
            try {
                feedback->Message(BalanceWarning(*result.balance, runSettings.Balance.tolerances));
            } catch (...) {
                fail();
            }
        }
    }
    if (feedback) {
        try {
            feedback->RunEnded();
        } catch (...) {
            fail();
        }
    }
    return result;
}

}  // namespace tesmo
