// One simulation run: from m.StartTime to m.StopTime in steps of m.RunOptions.TimeStep,
// integrating the states, recomputing the processes, applying the discrete update, writing
// output rows and the special-run options (driver repetition, state reset, steady-state stop).
// Everything a user sees of a run goes through the observer, so the same run serves the
// desktop program, the command line and the tests.
#pragma once

#include <string>

#include "model/types.h"

namespace tesmo {

class Model;
class IRunObserver;

struct RunSummary {
    long rowsWritten = 0;      // output rows written by this run
    long steps = 0;            // run steps completed
    bool cancelled = false;    // ended by m.CancelRun or an EUserCancel
    bool steadyState = false;  // ended because a steady state was found
};

// One run, as the main window's Run button does it. savedStates receives the state table at
// the start of the run (the source of the periodic reset). m.stat and m.proc keep the values
// of the last completed step; m.PresentTime the time it reached.
//
// On an error the end-of-run steps still run (files closed, m.CancelRun cleared, StopTime as
// before the run, observer.RunEnded), then the exception is re-thrown; the rows written so far
// stay in the output file. EUserCancel never escapes: it ends the run like a cancel.
RunSummary RunSimulation(Model& m, const std::string& driverFileName,
                         const std::string& outputFileName, statearray& savedStates,
                         IRunObserver& observer);

// The progress bar position after a step that ends at `reached`:
// (Round(reached - StartTime) * 100) div Round(StopTime - StartTime), 0..100. Runs shorter
// than half a time unit, whose rounded length is 0, are measured without rounding.
int RunProgressPercent(const Model& m, double reached);

}  // namespace tesmo
