// A sensitivity analysis from plan to indices, with the members' results made up by the test
// (no model runs): a linear output gives mu* = coefficient x range, a failed member is kept as
// NaN and listed, the caller sees every member in order, and a cancelled study has no indices.
#include "study/sensitivityruns.h"

#include <gtest/gtest.h>

#include <cmath>

#include "study/studyerror.h"

namespace tesmo {
namespace {

SensitivityPlan LinearPlan() {
    EnsembleSetup setup;
    setup.aggregate = Aggregate::Run;
    setup.outputs = ParseEnsembleOutputs({"NEP"}, Aggregate::Run);
    ParameterSpace space({{"mF", 10.0, 14.0}, {"Wr", 1.0, 2.0}});
    SensitivityOptions options;
    options.trajectories = 4;
    options.bootstrap.resamples = 50;
    return PlanSensitivity(std::move(setup), std::move(space), options);
}

// Runs the members in the caller's thread: output 3 mF, except member `failing`.
ExecuteMembers MadeUp(const SensitivityPlan& plan, std::size_t failing, bool cancel = false) {
    return [&plan, failing, cancel](const MemberPlan& members, const MemberConsumer& consume) {
        ExecuteSummary s;
        for (const std::size_t m : members.members) {
            if (cancel && m == 3) {
                s.cancelled = true;
                break;
            }
            MemberResult r;
            r.member = m;
            if (m == failing) {
                r.status = MemberStatus::Failed;
                r.message = "Floating point overflow";
                ++s.failed;
            } else {
                r.status = MemberStatus::Ok;
                r.times = {4};
                r.values = {3.0 * plan.values(m, 0)};
                ++s.ok;
            }
            consume(std::move(r));
        }
        return s;
    };
}

TEST(SensitivityRuns, PlansTheDesignInParameterValuesOverTheSpacesTargets) {
    const SensitivityPlan plan = LinearPlan();
    ASSERT_EQ(plan.Runs(), 4u * 3);
    ASSERT_EQ(plan.setup.targets.size(), 2u);
    EXPECT_EQ(plan.setup.targets[1].symbol, "Wr");
    for (std::size_t r = 0; r < plan.Runs(); ++r) {
        EXPECT_GE(plan.values(r, 0), 10.0);
        EXPECT_LE(plan.values(r, 0), 14.0);
    }
    EXPECT_THROW(PlanSensitivity({}, ParameterSpace({{"Nope", 0, 1}}), {}), EStudyError);
    SensitivityOptions one;
    one.trajectories = 1;
    EXPECT_THROW(PlanSensitivity({}, ParameterSpace({{"mF", 0, 1}}), one), EStudyError);
}

TEST(SensitivityRuns, LinearOutputWithAFailedRun) {
    const SensitivityPlan plan = LinearPlan();
    std::vector<std::size_t> seen;
    const SensitivityResult result =
        RunSensitivity(plan, MadeUp(plan, 4), [&](MemberResult&& r) { seen.push_back(r.member); });

    ASSERT_EQ(seen.size(), plan.Runs());
    for (std::size_t i = 0; i < seen.size(); ++i)
        EXPECT_EQ(seen[i], i);
    EXPECT_TRUE(std::isnan(result.outputs(4, 0)));
    EXPECT_EQ(result.outputs(0, 0), 3.0 * plan.values(0, 0));
    ASSERT_EQ(result.failures.size(), 1u);
    EXPECT_EQ(result.failures[0].row, 4u);
    EXPECT_EQ(result.failures[0].message, "Floating point overflow");
    EXPECT_EQ(result.summary.failed, 1u);

    ASSERT_EQ(result.tables.size(), 1u);
    const IndexTable& t = result.tables[0];
    EXPECT_EQ(t.output, "NEP");
    // An elementary effect in the unit cube is the coefficient times the range: 3 x 4.
    EXPECT_NEAR(t.values(0, 1), 12.0, 1e-9);
    EXPECT_EQ(t.values(1, 1), 0.0);
    // Run 4, in the middle of its trajectory, takes part in two steps (into it and out of it).
    EXPECT_EQ(t.values(0, 5) + t.values(1, 5), 2.0 * 4 - 2);
}

TEST(SensitivityRuns, CancelledRunsGiveNoIndices) {
    const SensitivityPlan plan = LinearPlan();
    const SensitivityResult result = RunSensitivity(plan, MadeUp(plan, 99, true));
    EXPECT_TRUE(result.summary.cancelled);
    EXPECT_TRUE(result.tables.empty());
    EXPECT_FALSE(std::isnan(result.outputs(2, 0)));
    EXPECT_TRUE(std::isnan(result.outputs(3, 0)));
}

}  // namespace
}  // namespace tesmo
