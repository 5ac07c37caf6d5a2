// The one function that runs the model: a site's values, the run settings and a driver
// series in; output rows into a sink; the end of the run out. It changes nothing it is given
// but the sink and the feedback, so any number of runs may go on at once on any threads, each
// with its own sink and feedback, sharing site values, settings and driver series.
//
// A run goes from StartTime to StopTime in steps of RunOptions.TimeStep: each step integrates
// the states over the step with the drivers of its start, computes the processes at its end
// (with the discrete daily update at multiples of DiscreteStep), writes a row at the output
// times, and applies the special-run options (driver repetition, reset of the marked states,
// the steady-state stop).
#pragma once

#include <exception>
#include <optional>

#include "fileio/driverseries.h"
#include "fileio/outputsink.h"
#include "integrator/integrator.h"
#include "model/sitevalues.h"
#include "model/types.h"
#include "run/balance.h"
#include "run/feedback.h"
#include "run/runsettings.h"

namespace tesmo {

enum class RunEnd {
    Completed,    // reached the stop time
    Cancelled,    // stopped on request after a step (RunFeedback::Cancel, or EUserCancel)
    SteadyState,  // stopped because a steady state was found
    Failed,       // stopped by an exception, kept in `failure`
};

struct RunResult {
    RunEnd end = RunEnd::Completed;
    // The failure of a failed run. Faults of the equations and the integrator carry when they
    // arose in their message (Exception::RunContext()); Exception::Message() is the bare text.
    std::exception_ptr failure;

    // The tables as the last completed part of the run left them: the states of the last step
    // (with whatever a failed evaluation stored before its fault), the processes of the last
    // completed evaluation, the drivers last read.
    statearray states;
    ProcessTable processes;
    DriverTable drivers;
    bool started = false;    // the output began and the start time was reached
    bool evaluated = false;  // `processes` hold an evaluation (else they are the catalogue's 0)
    double presentTime = 0;  // the time the run reached

    long steps = 0;        // run steps completed
    long rowsWritten = 0;  // rows handed to the sink
    IntegratorStats integrator;
    long processEvaluations = 0;  // evaluations of all processes, once per step and at the start

    // Where the driver data end (their last row's time), when a step began after it and so ran
    // on the values of the last row.
    std::optional<double> driverDataEnd;

    // The carbon, nitrogen and water balance up to the last step booked (the last completed
    // one, or a failed step's integration); empty when runSettings.Balance.enabled was off or the
    // run failed before it started. When an element went beyond its tolerance, the run also told
    // its feedback BalanceWarning() before it ended.
    std::optional<BalanceReport> balance;

    bool Failed() const { return end == RunEnd::Failed; }
    // Throws the failure of a failed run; does nothing otherwise.
    void ThrowIfFailed() const {
        if (failure) std::rethrow_exception(failure);
    }
};

// Runs the model. Nothing escapes: a failure ends the run with RunEnd::Failed, the rows written
// before it kept by the sink. An empty driver series fails before the sink is begun (EInOutError
// "Driver file has no data rows"). The run sets the floating-point environment it needs (to
// nearest, no traps, no flush to zero) and gives the caller's back on return.
RunResult RunModel(const SiteValues& site, const RunSettings& runSettings,
                   const DriverSeries& drivers, OutputSink& sink, RunFeedback* feedback = nullptr);

// The progress bar position after a step that ends at `reached`:
// (Round(reached - start) * 100) div Round(stop - start), 0..100. Runs shorter than half a time
// unit, whose rounded length is 0, are measured without rounding.
int RunProgressPercent(double start, double stop, double reached);

}  // namespace tesmo
