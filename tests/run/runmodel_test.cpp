/*
 * Drives whole runs of the model through the run fixture and checks what they leave behind: the
 * rows of the output file or a memory sink, the result's counters and end reason, and the calls
 * made on the feedback and sink doubles. Each case changes the fixture's site, run settings or
 * driver file, then runs once. It uses RunOrThrow, or Run where a failure is expected and read
 * from the result. It then reads the output back. Loops over cases call FreshSite first to start
 * each case afresh, and the last test checks RunProgressPercent on its own, without a run.
 */
#include "run/runmodel.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstring>

#include "model/catalogue_index.h"
#include "run/run_fixture.h"

namespace tesmo::testing {
namespace {

using RunModelTest = RunFixture;

// One case of the output table: the run's stop time and output options in, and out the times
// expected in the file's first column and the number of steps expected.
struct OutputCase {
    const char* name;
    double stop;
    double outputStep;
    double offset;
    bool endOnly;
    std::vector<double> times;
    long steps;
};

TEST_F(RunModelTest, WritesRowsAtTheOutputTimes) {
    // The run starts at 1 and each step advances one day, so a stop of 11 or 11.5 makes ten steps
    // and a stop of 1.5 makes none; with no step only the row written at the start remains, and
    // end-only output then has nothing at all to write.
    const std::vector<OutputCase> cases = {
        {"every step", 11, 1, 0, false, Range(1, 11), 10},
        {"every fifth step", 11, 5, 0, false, {6, 11}, 10},
        {"stop between two steps", 11.5, 1, 0, false, Range(1, 11), 10},
        {"offset 5", 11, 1, 5, false, Range(6, 11), 10},
        {"end only", 11, 1, 0, true, {11}, 10},
        // No step ends on 11.5, so the last one writes the end row.
        {"end only, stop between two steps", 11.5, 1, 0, true, {11}, 10},
        {"run shorter than a step", 1.5, 1, 0, false, {1}, 0},
        {"run shorter than a step, end only", 1.5, 1, 0, true, {}, 0},
    };
    for (const OutputCase& c : cases) {
        SCOPED_TRACE(c.name);
        FreshSite();
        runSettings.StopTime = c.stop;
        runSettings.RunOptions.OutputStep = c.outputStep;
        runSettings.RunOptions.OutputOffset = c.offset;
        runSettings.RunOptions.OutputEndOnly = c.endOnly;

        const RunResult result = RunOrThrow();
        const OutputContent out = ReadOutput(output);
        EXPECT_EQ(out.headerLines, 2);
        EXPECT_EQ(out.Times(), c.times);
        EXPECT_EQ(result.rowsWritten, static_cast<long>(c.times.size()));
        EXPECT_EQ(result.steps, c.steps);
        EXPECT_EQ(result.end, RunEnd::Completed);
        // Present time is the start time 1 plus one per step, e.g. 1 + 10 = 11 for a stop of 11,
        // and 1 + 0 for a run shorter than a step.
        EXPECT_EQ(result.presentTime, 1 + c.steps);
        // Every row holds the time column followed by blocks of 18, 61 and 147 values.
        for (const auto& row : out.rows)
            EXPECT_EQ(row.size(), 1u + 18 + 61 + 147);
    }
}

TEST_F(RunModelTest, StartsFromTheSiteAndReturnsTheLastStepLeavingTheSiteAlone) {
    // Copied so memcmp can show, byte for byte, that the run leaves the caller's site as it was
    // and hands its end state back only in the result.
    const SiteValues before = site;
    const RunResult result = RunOrThrow();
    EXPECT_EQ(feedback->started, 1);
    EXPECT_EQ(feedback->ended, 1);
    // Ten steps from 1 to 11, each reported once to the feedback.
    EXPECT_EQ(feedback->stepsDone, 10);
    EXPECT_EQ(sink->begun, 1);
    EXPECT_EQ(sink->ended, 1);
    EXPECT_EQ(std::memcmp(&before, &site, sizeof site), 0);

    const OutputContent out = ReadOutput(output);
    const auto& last = out.rows.back();
    // States 1 to 61 of the last row must match the result's states once these are formatted as
    // the file writes them.
    for (int i = 1; i <= 61; ++i) {
        // Written with 13 significant digits.
        EXPECT_EQ(last[StateColumn(i)], *ParseNumber(FormatSci13(result.states[i].value)))
            << result.states[i].symbol;
    }
    EXPECT_EQ(last[DriverColumn(drv::Ca)], result.drivers[drv::Ca].value - 1);  // day 10's
    // Cl must have moved, so the result cannot simply be the start states handed back.
    EXPECT_NE(result.states[st::Cl].value, before.stat[st::Cl].value);
    EXPECT_TRUE(result.started && result.evaluated);
    EXPECT_EQ(result.processEvaluations, 11);  // at the start and after each step
    EXPECT_GT(result.integrator.goodSteps, 0);
    // Asks for more than ten integrator evaluations per good step on average.
    EXPECT_GT(result.integrator.evaluations, 10 * result.integrator.goodSteps);
}

TEST_F(RunModelTest, AppliesTheDiscreteUpdateAtMultiplesOfTheDiscreteStep) {
    // The first call at the start time restarts the day counter at 1; every update adds the
    // discrete step to it.
    for (const double discreteStep : {1.0, 2.0}) {
        SCOPED_TRACE(discreteStep);
        FreshSite();
        runSettings.RunOptions.DiscreteStep = discreteStep;
        RunOrThrow();
        for (const auto& row : ReadOutput(output).rows) {
            const double t = row[0];
            // Updates counted between the start time 1 and t: with a step of 2 and t = 5 that is
            // floor(2.5) - floor(0.5) = 2, so the day counter reads 1 + 2 * 2 = 5; with a step of
            // 1 it is 5 - 1 = 4 updates, and again 5.
            const double updates = std::floor(t / discreteStep) - std::floor(1 / discreteStep);
            EXPECT_EQ(row[StateColumn(st::Jday)], 1 + updates * discreteStep) << "time " << t;
        }
    }
}

TEST_F(RunModelTest, AppendAddsRowsWithoutAHeaderOrAFirstRow) {
    // The first run writes the header and rows 1 to 11; the appending run adds only rows 2 to 11,
    // leaving out its row at the start time, so the file ends with 21 rows under one header.
    RunOrThrow();
    runSettings.RunOptions.AppendOutput = true;
    RunOrThrow();
    const OutputContent out = ReadOutput(output);
    EXPECT_EQ(out.headerLines, 2);
    std::vector<double> times = Range(1, 11);
    for (double t : Range(2, 11))
        times.push_back(t);
    EXPECT_EQ(out.Times(), times);
}

TEST_F(RunModelTest, AppendToAMissingFileFailsAndStillEndsTheSinkAndTheFeedback) {
    runSettings.RunOptions.AppendOutput = true;
    // Run rather than RunOrThrow, so the failure is read from the result; the run never starts,
    // yet the sink and the feedback must each still be ended exactly once.
    const RunResult result = Run();
    ASSERT_TRUE(result.Failed());
    EXPECT_THROW(result.ThrowIfFailed(), EInOutError);
    EXPECT_FALSE(result.started);
    EXPECT_EQ(sink->ended, 1);
    EXPECT_EQ(feedback->ended, 1);
}

// The row that ends a step holds the drivers the step was integrated with, so its CO2 names
// the drive time at the start of that step.
std::vector<double> DriveDaysOfRows(const OutputContent& out) {
    // Subtracting the Ca of day 0 turns each row's Ca into the drive day that the expected tables
    // list.
    std::vector<double> days;
    for (const auto& row : out.rows)
        days.push_back(row[DriverColumn(drv::Ca)] - CaOfDay(0));
    return days;
}

TEST_F(RunModelTest, DriveTimeFollowsRunTimeOrStartsAtTheInitialDriveTime) {
    struct Case {
        const char* name;
        bool useRunTime;
        int initialDriveTime;
        std::vector<double> driveDays;
    };
    // With run time on, the initial drive time has no effect; without it, drive days start at 100
    // and stay 99 ahead of the run's days. Rows 1 and 2 show the same day because row 2 ends the
    // step from 1 to 2, integrated with the drivers read before it.
    const Case cases[] = {
        // First row: the drivers read before the first step.
        {"run time", true, 1, {1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {"run time, initial drive time elsewhere", true, 100, {1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {"initial drive time", false, 100, {100, 100, 101, 102, 103, 104, 105, 106, 107, 108, 109}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreshSite();
        runSettings.RunOptions.UseRunTime = c.useRunTime;
        runSettings.RunOptions.InitialDriveTime = c.initialDriveTime;
        RunOrThrow();
        const OutputContent out = ReadOutput(output);
        EXPECT_EQ(out.Times(), Range(1, 11));
        EXPECT_EQ(DriveDaysOfRows(out), c.driveDays);
    }
}

TEST_F(RunModelTest, RepeatedDriversWrapToTheInitialDriveTime) {
    // Stopping at 370 gives 370 rows and carries the run past one wrap of the 365-day repeat
    // period.
    runSettings.StopTime = 370;
    runSettings.RunOptions.NormalRun = false;
    runSettings.RunOptions.RepeatDrivers = true;
    runSettings.RunOptions.RepeatDriveTime = 365;
    runSettings.RunOptions.InitialDriveTime = 1;
    const RunResult result = RunOrThrow();
    const OutputContent out = ReadOutput(output);
    ASSERT_EQ(out.rows.size(), 370u);
    const auto days = DriveDaysOfRows(out);
    // Row k (time k) ends the step that started at drive time k - 1, up to 365; the step
    // after it starts again at day 1, from the first row.
    EXPECT_EQ(days[365 - 1], 364);
    EXPECT_EQ(days[366 - 1], 365);
    EXPECT_EQ(days[367 - 1], 1);
    EXPECT_EQ(days[368 - 1], 2);
    EXPECT_EQ(days[370 - 1], 4);
    // No end of the driver data is reported although the run passes day 365.
    EXPECT_FALSE(result.driverDataEnd);
}

TEST_F(RunModelTest, ResetsMarkedStatesToTheirStartValuesEveryPeriod) {
    runSettings.RunOptions.NormalRun = false;
    runSettings.RunOptions.ResetStates = true;
    runSettings.RunOptions.ResetStateTime = 365;
    // Only Wr is marked, so Cl shows a state the reset must leave alone.
    site.stat[st::Wr].Reset = true;
    const double wrStart = site.stat[st::Wr].value;
    const double clStart = site.stat[st::Cl].value;

    runSettings.StopTime = 366;  // the last step, 365 -> 366, resets after its output
    RunResult result = RunOrThrow();
    EXPECT_EQ(result.states[st::Wr].value, wrStart);
    EXPECT_NE(result.states[st::Cl].value, clStart);
    const OutputContent out = ReadOutput(output);
    EXPECT_NE(out.rows.back()[StateColumn(st::Wr)], wrStart);  // written before the reset

    // A stop of 365 ends with the step 364 -> 365, before any reset; the run again starts from
    // site, which runs leave unchanged.
    runSettings.StopTime = 365;
    result = RunOrThrow();
    EXPECT_NE(result.states[st::Wr].value, wrStart);
}

TEST_F(RunModelTest, StopsAtTheFirstCheckThatFindsASteadyState) {
    runSettings.RunOptions.NormalRun = false;
    runSettings.RunOptions.RunToSS = true;
    runSettings.RunOptions.SSTime = 5;
    runSettings.StopTime = 30;

    runSettings.RunOptions.SSCriteria = 0;  // every changing positive state prevents it
    RunResult result = RunOrThrow();
    // A zero criterion never finds a steady state, so the run takes all 29 steps from 1 to 30.
    EXPECT_EQ(result.end, RunEnd::Completed);
    EXPECT_EQ(result.steps, 29);

    // A criterion no change can exceed: the first check, in the step from 5 to 6, ends it.
    runSettings.RunOptions.SSCriteria = 1e12;
    result = RunOrThrow();
    EXPECT_EQ(result.end, RunEnd::SteadyState);
    EXPECT_EQ(result.steps, 5);
    EXPECT_EQ(result.presentTime, 6);
    EXPECT_EQ(ReadOutput(output).Times(), Range(1, 6));
}

TEST_F(RunModelTest, SteadyStateWithEndOnlyOutputWritesThatStepsRow) {
    runSettings.RunOptions.NormalRun = false;
    runSettings.RunOptions.RunToSS = true;
    runSettings.RunOptions.SSTime = 5;
    runSettings.RunOptions.SSCriteria = 1e12;
    runSettings.RunOptions.OutputEndOnly = true;
    runSettings.StopTime = 30;
    const RunResult result = RunOrThrow();
    EXPECT_EQ(result.end, RunEnd::SteadyState);
    // End-only output still writes the row of the step where the steady state stopped the run, at
    // 6, and none at the stop time 30.
    EXPECT_EQ(ReadOutput(output).Times(), std::vector<double>{6});
}

TEST_F(RunModelTest, CancelEndsAfterTheStepInProgress) {
    // Cancelling is asked for once through Cancel() and once by throwing EUserCancel from the
    // feedback; both paths must end the run in the same way.
    for (const bool byException : {false, true}) {
        SCOPED_TRACE(byException ? "EUserCancel" : "Cancel()");
        FreshSite();
        feedback->cancelAfter = 4;
        feedback->throwUserCancel = byException;
        const RunResult result = Run();
        EXPECT_EQ(result.end, RunEnd::Cancelled);
        // Cancelling is an end reason of its own, not a failure.
        EXPECT_FALSE(result.failure);
        EXPECT_EQ(result.steps, 4);
        // Four steps give rows 1 to 5, and the sink and feedback are still ended once.
        EXPECT_EQ(ReadOutput(output).Times(), Range(1, 5));
        EXPECT_EQ(sink->ended, 1);
        EXPECT_EQ(feedback->ended, 1);
    }
}

TEST_F(RunModelTest, FloatingPointFailuresSayWhenAndKeepTheRows) {
    struct Case {
        const char* name;
        // set switches one run option on the fixture's settings; context is the text expected
        // after the message.
        void (*set)(TRunOptions&);
        std::vector<double> times;
        const char* context;
    };
    // The reset and the check come after the first step's output; the discrete test before it.
    const Case cases[] = {
        {"reset period",
         [](TRunOptions& o) { o.ResetStates = true; },
         {1, 2},
         "day 1; the run stopped after 2 rows"},
        {"steady-state period",
         [](TRunOptions& o) { o.RunToSS = true; },
         {1, 2},
         "day 1; the run stopped after 2 rows"},
        {"discrete step",
         [](TRunOptions& o) { o.DiscreteStep = 0; },
         {1},
         "day 1; the run stopped after 1 row"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreshSite();
        c.set(runSettings.RunOptions);
        // Each case must end in a division by zero on day 1, which the context reports together
        // with the number of rows already written.
        const RunResult result = Run();
        ASSERT_TRUE(result.Failed());
        try {
            result.ThrowIfFailed();
        } catch (const EZeroDivide& e) {
            EXPECT_EQ(e.Message(), "Floating point division by zero");
            EXPECT_EQ(e.RunContext(), c.context);
            EXPECT_EQ(std::string(e.what()),
                      "Floating point division by zero (" + std::string(c.context) + ")");
        }
        EXPECT_EQ(sink->ended, 1);
        EXPECT_EQ(ReadOutput(output).Times(), c.times);
    }
}

TEST_F(RunModelTest, AFaultOfTheEquationsNamesTheirDayAndPart) {
    // Nitrogen deposition from day 6 on that overflows the day's sums.
    WriteSiteDrivers(drive, drivers, 1, 5);
    const std::string firstDays = ReadBytes(drivers);
    drive[drv::DNH4].value = 1e308;
    WriteSiteDrivers(drive, drivers, 6, 400);
    const std::string laterDays = ReadBytes(drivers);
    // Skips the two header lines of the second write, each ending in CR LF: the second line's end
    // is searched from just past the first one, and adding 2 steps past its own CR LF, giving the
    // offset of day 6's row.
    const std::size_t header = laterDays.find("\r\n", laterDays.find("\r\n") + 2) + 2;
    // The spliced file holds days 1 to 5 as first written, then days 6 to 400 with the huge
    // deposition, under a single header.
    WriteBytes(drivers, firstDays + laterDays.substr(header));

    const RunResult result = Run();
    ASSERT_TRUE(result.Failed());
    try {
        result.ThrowIfFailed();
    } catch (const EMathError& e) {
        // The context starts with the day, names the part of the equations after ", in ", and
        // counts six rows: rows 1 to 6 come before the step that is integrated with day 6's
        // drivers.
        EXPECT_EQ(e.RunContext().substr(0, 6), "day 6.") << e.what();
        EXPECT_NE(e.RunContext().find(", in "), std::string::npos) << e.what();
        EXPECT_NE(e.RunContext().find("; the run stopped after 6 rows"), std::string::npos)
            << e.what();
    }
    EXPECT_EQ(ReadOutput(output).Times(), Range(1, 6));
}

TEST_F(RunModelTest, ADriverSeriesWithoutRowsFailsBeforeTheOutputIsTouched) {
    WriteBytes(output, "results of an earlier run");
    // Only the two header lines, with no data row after them.
    WriteBytes(drivers, "names\r\nunits\r\n");
    const RunResult result = Run();
    ASSERT_TRUE(result.Failed());
    try {
        result.ThrowIfFailed();
    } catch (const EInOutError& e) {
        EXPECT_EQ(e.Message(), "Driver file has no data rows");
        EXPECT_EQ(e.FileName(), drivers);
    }
    // The failure comes before the sink is begun, so the earlier file keeps its bytes.
    EXPECT_EQ(sink->begun, 0);
    EXPECT_EQ(feedback->ended, 1);
    EXPECT_EQ(ReadBytes(output), "results of an earlier run");
}

TEST_F(RunModelTest, SaysWhereTheDriverDataEndWhenAStepRunsBeyondThem) {
    struct Case {
        int lastDay;
        std::optional<double> end;
    };
    // Days 1..10 cover every step of a run to day 11; the step from day 4 on needs a row
    // beyond day 3.
    for (const Case c : {Case{400, {}}, Case{10, {}}, Case{3, 3.0}, Case{1, 1.0}}) {
        SCOPED_TRACE(c.lastDay);
        FreshSite();
        WriteSiteDrivers(drive, drivers, 1, c.lastDay);
        const RunResult result = RunOrThrow();
        EXPECT_EQ(result.driverDataEnd, c.end);
        if (c.end) {
            ASSERT_EQ(feedback->messages.size(), 1u);
            EXPECT_EQ(feedback->messages[0],
                      "The driver data end at day " + std::to_string(c.lastDay) +
                          "; their last row holds from there to the end of the run.");
        } else {
            EXPECT_TRUE(feedback->messages.empty());
        }
    }
}

TEST_F(RunModelTest, ReportsProgressAfterEveryStep) {
    RunOrThrow();
    // One report per step: after step k the run has reached 1 + k, which is 10k percent of the
    // span from 1 to 11.
    EXPECT_EQ(feedback->percents, (std::vector<int>{10, 20, 30, 40, 50, 60, 70, 80, 90, 100}));
    EXPECT_EQ(feedback->reached, Range(2, 11));
}

TEST_F(RunModelTest, AMemorySinkHoldsTheFilesRowsUnrounded) {
    RunOrThrow();
    const OutputContent file = ReadOutput(output);
    const auto series = ReadDriverSeries(drivers);
    // The sink's columns follow the order of these names, so columns 0, 1 and 2 hold Cl, Ca and
    // NEP.
    MemorySink memory({"Cl", "Ca", "NEP"});
    const RunResult result = RunModel(site, runSettings, *series, memory);
    ASSERT_FALSE(result.Failed());
    const OutputSeries& s = memory.Series();
    ASSERT_EQ(s.times, file.Times());
    // NEP's index within the file rows, found by offsetting its catalogue index past the columns
    // before it.
    const std::size_t nep = 18 + 61 + (pr::NEP - 61);
    for (std::size_t r = 0; r < s.times.size(); ++r) {
        // Cl and NEP go through the file's 13-digit format before being compared, while Ca is
        // compared as held; the sink's last Cl equals the result's unrounded state.
        EXPECT_EQ(*ParseNumber(FormatSci13(s.columns[0][r])), file.rows[r][StateColumn(st::Cl)]);
        EXPECT_EQ(s.columns[1][r], file.rows[r][DriverColumn(drv::Ca)]);
        EXPECT_EQ(*ParseNumber(FormatSci13(s.columns[2][r])), file.rows[r][nep]);
    }
    EXPECT_EQ(s.columns[0].back(), result.states[st::Cl].value);
}

TEST_F(RunModelTest, ResultsDoNotDependOnTheCallersFloatingPointEnvironment) {
    const auto series = ReadDriverSeries(drivers);
    MemorySink plain({"Cl", "NEP"});
    // A first run in the caller's default environment serves as the reference.
    RunModel(site, runSettings, *series, plain).ThrowIfFailed();

    std::fenv_t before;
    std::fegetenv(&before);
    // Each rounding mode runs with the inexact flag raised; the columns must equal the reference
    // exactly, and the mode and the flag must be found as set.
    for (const int mode : {FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO}) {
        SCOPED_TRACE(mode);
        std::fesetround(mode);
        std::feraiseexcept(FE_INEXACT);
        MemorySink other({"Cl", "NEP"});
        RunModel(site, runSettings, *series, other).ThrowIfFailed();
        EXPECT_EQ(std::fegetround(), mode);  // the caller's environment is back, flags too
        EXPECT_TRUE(std::fetestexcept(FE_INEXACT));
        EXPECT_EQ(other.Series().columns, plain.Series().columns);
        // Restores the saved environment so the next mode starts from the same state.
        std::fesetenv(&before);
    }
}

TEST(RunProgressPercent, DividesRoundedSpansAndSurvivesAZeroSpan) {
    struct Case {
        double start, stop, reached;
        int percent;
    };
    // (6 - 1) / (11 - 1) gives 50. A reached time of 2 is a third of the span 1 to 4 and gives 33,
    // and 1.2 is two thirds of the span 1 to 1.3 and gives 66, so the percent is cut down, not
    // rounded. Equal start and stop give 0 rather than a division by zero.
    const Case cases[] = {
        {1, 11, 6, 50}, {1, 11, 11, 100},  {1, 11.5, 11, 100},  // Round(10.5) = 10
        {1, 4, 2, 33},  {0, 0.4, 0.1, 25}, {1, 1.3, 1.2, 66},  {1, 1, 1, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RunProgressPercent(c.start, c.stop, c.reached), c.percent)
            << c.start << ".." << c.stop << " at " << c.reached;
    }
}

}  // namespace
}  // namespace tesmo::testing
