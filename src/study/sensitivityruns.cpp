/*
 * Turns an ensemble setup and a parameter space into a plan of runs, then executes them through a
 * caller-supplied function and analyses the collected outputs. PlanSensitivity must come first.
 * Its design's unit rows, mapped to parameter values, are the members RunSensitivity hands out.
 * The setup's targets are taken from the space, so each member's values line up with the space's
 * symbols.
 */
#include "study/sensitivityruns.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "study/ensembledesign.h"

namespace tesmo {

SensitivityPlan PlanSensitivity(EnsembleSetup setup, ParameterSpace space,
                                const SensitivityOptions& options) {
    SensitivityPlan plan;
    // The targets are set before the setup is moved into the plan, so every member sees them.
    setup.targets = TargetsOf(space);
    plan.design = MakeSensitivityDesign(space.Size(), options);
    plan.values = space.FromUnit(plan.design.Unit());
    plan.setup = std::move(setup);
    plan.space = std::move(space);
    return plan;
}

SensitivityResult RunSensitivity(const SensitivityPlan& plan, const ExecuteMembers& execute,
                                 const MemberConsumer& observe) {
    SensitivityResult result;
    const std::size_t width = plan.setup.outputs.size();
    // The matrix is prefilled with NaN, so a run that fails, returns the wrong width or never runs
    // counts as missing in the analysis.
    result.outputs = Matrix(plan.Runs(), width, std::numeric_limits<double>::quiet_NaN());

    MemberPlan members;
    members.setup = &plan.setup;
    members.values = &plan.values;
    for (std::size_t m = 0; m < plan.Runs(); ++m)
        members.members.push_back(m);

    // Rows are written by member index, so the matrix stays in design order whatever order results
    // arrive in. An Ok result of the wrong width is neither stored nor listed as a failure.
    const MemberConsumer keep = [&](MemberResult&& r) {
        if (r.status == MemberStatus::Ok && r.values.size() == width) {
            std::copy(r.values.begin(), r.values.end(), result.outputs.Row(r.member).begin());
        } else if (r.status == MemberStatus::Failed) {
            result.failures.push_back({r.member, r.message});
        }
        if (observe) observe(std::move(r));
    };
    result.summary = execute(members, keep);
    // On cancel, the partial outputs, failures and summary are returned with no tables.
    if (result.summary.cancelled) return result;

    std::vector<std::string> names;
    for (const EnsembleOutput& o : plan.setup.outputs)
        names.push_back(o.symbol);
    result.tables = AnalyseSensitivity(plan.design, plan.space, result.outputs, names);
    return result;
}

}  // namespace tesmo
