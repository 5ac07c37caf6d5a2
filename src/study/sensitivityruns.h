// A sensitivity analysis of the model from start to end, shared by `tesmo-cli sensitivity` and
// the desktop window: the design for the free parameters, one member of an ensemble per row of
// it (all sharing the site, the run settings and one driver series), and the indices of every
// output from the members' results. Who runs the members (threads, MPI ranks), how progress is
// shown and how a cancel is heard is the caller's: it hands in the function that executes them.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "study/ensemble.h"
#include "study/evaluate.h"
#include "study/freeparams.h"
#include "study/matrix.h"
#include "study/memberexecutor.h"
#include "study/sensitivitystudy.h"

namespace tesmo {

struct SensitivityPlan {
    EnsembleSetup setup;  // its targets are the free parameters, in the space's order
    ParameterSpace space;
    SensitivityDesign design;
    Matrix values;  // the design in parameter values: one row per run

    std::size_t Runs() const { return values.Rows(); }
};

// Raises EStudyError for a symbol of the space that is neither a parameter nor a state, and for
// a design the method refuses (no parameter, too few trajectories or samples), before anything
// runs.
SensitivityPlan PlanSensitivity(EnsembleSetup setup, ParameterSpace space,
                                const SensitivityOptions& options);

// Runs the members of `plan` and hands their results to `consume` in plan order.
using ExecuteMembers =
    std::function<ExecuteSummary(const MemberPlan& plan, const MemberConsumer& consume)>;

struct SensitivityResult {
    Matrix outputs;                    // runs x outputs; NaN where a run failed or did not run
    std::vector<RowFailure> failures;  // in run order, with the run's message
    ExecuteSummary summary;
    std::vector<IndexTable> tables;  // one per output; none when the work was cancelled
};

// Executes every run of the plan through `execute` and analyses the outputs. `observe`, when
// set, sees each member's result too (after it is kept), in plan order: for files of the runs.
SensitivityResult RunSensitivity(const SensitivityPlan& plan, const ExecuteMembers& execute,
                                 const MemberConsumer& observe = {});

}  // namespace tesmo
