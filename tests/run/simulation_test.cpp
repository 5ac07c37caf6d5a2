/*
 * Runs the model through the run fixture, which works on the Model m in place: each run reads its
 * drivers from a file, writes the output file and leaves its last step in m.stat, while saved
 * keeps the start states. Cases set m's stop time and run options and call Run, which returns a
 * RunSummary and throws on failure. They then read back the output file and the recording
 * observer's counts. Loops call FreshSite before each case, since a run changes m, and the last
 * test checks RunProgressPercent against the times of a bare Model.
 */
#include "run/simulation.h"

#include <gtest/gtest.h>

#include <cmath>

#include "model/catalogue_index.h"
#include "run/run_fixture.h"

namespace tesmo::testing {
namespace {

using SimulationTest = RunFixture;

// One case: stop time and output options in, and out the expected output times and step count.
struct OutputCase {
    const char* name;
    double stop;
    double outputStep;
    double offset;
    bool endOnly;
    std::vector<double> times;
    long steps;
};

TEST_F(SimulationTest, WritesRowsAtTheOutputTimes) {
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
        m.StopTime = c.stop;
        m.RunOptions.OutputStep = c.outputStep;
        m.RunOptions.OutputOffset = c.offset;
        m.RunOptions.OutputEndOnly = c.endOnly;

        const RunSummary summary = Run();
        const OutputContent out = ReadOutput(output);
        EXPECT_EQ(out.headerLines, 2);
        EXPECT_EQ(out.Times(), c.times);
        EXPECT_EQ(summary.rowsWritten, static_cast<long>(c.times.size()));
        EXPECT_EQ(summary.steps, c.steps);
        EXPECT_FALSE(summary.cancelled);
        // PresentTime ends one past the start for each step taken, e.g. 11 after ten steps from 1,
        // while StopTime keeps the value set, even for a run shorter than a step.
        EXPECT_EQ(m.PresentTime, 1 + c.steps);
        EXPECT_EQ(m.StopTime, c.stop);
        for (const auto& row : out.rows)
            EXPECT_EQ(row.size(), std::size_t{kOutputColumns});
    }
}

TEST_F(SimulationTest, StartsFromTheStateTableAndLeavesTheLastStepInIt) {
    // Taken before the run; saved must still match it afterwards, while m.stat ends with the last
    // step's values.
    const statearray before = m.stat;
    Run();
    EXPECT_EQ(observer.started, 1);
    EXPECT_EQ(observer.ended, 1);
    EXPECT_EQ(observer.messageRounds, 10);
    // Every file the run opened is closed by the time the observer hears it end.
    EXPECT_FALSE(observer.filesOpenAtEnd);
    for (int i = 1; i <= 61; ++i)
        EXPECT_EQ(saved[i].value, before[i].value) << i;

    const OutputContent out = ReadOutput(output);
    const auto& last = out.rows.back();
    for (int i = 1; i <= 61; ++i) {
        // Written with 13 significant digits.
        EXPECT_EQ(last[StateColumn(i)], *ParseNumber(FormatSci13(m.stat[i].value)))
            << m.stat[i].symbol;
    }
    EXPECT_NE(m.stat[st::Cl].value, before[st::Cl].value);
}

TEST_F(SimulationTest, AppliesTheDiscreteUpdateAtMultiplesOfTheDiscreteStep) {
    // The first call at the start time restarts the day counter at 1; every update adds the
    // discrete step to it.
    for (const double discreteStep : {1.0, 2.0}) {
        SCOPED_TRACE(discreteStep);
        FreshSite();
        m.RunOptions.DiscreteStep = discreteStep;
        Run();
        for (const auto& row : ReadOutput(output).rows) {
            const double t = row[0];
            // E.g. a step of 2 at t = 4 gives floor(2) - floor(0.5) = 2 updates, so the counter
            // reads 1 + 2 * 2 = 5.
            const double updates = std::floor(t / discreteStep) - std::floor(1 / discreteStep);
            EXPECT_EQ(row[StateColumn(st::Jday)], 1 + updates * discreteStep) << "time " << t;
        }
    }
}

TEST_F(SimulationTest, AppendAddsRowsWithoutAHeaderOrAFirstRow) {
    // The second run appends rows 2 to 11 to the first run's rows 1 to 11, under the first run's
    // header.
    Run();
    m.RunOptions.AppendOutput = true;
    Run();
    const OutputContent out = ReadOutput(output);
    EXPECT_EQ(out.headerLines, 2);
    std::vector<double> times = Range(1, 11);
    for (double t : Range(2, 11))
        times.push_back(t);
    EXPECT_EQ(out.Times(), times);
}

TEST_F(SimulationTest, AppendToAMissingFileFailsAndClosesTheDriverFile) {
    m.RunOptions.AppendOutput = true;
    // The failure escapes Run as an exception, yet the driver file is closed and the observer
    // hears the end once.
    EXPECT_THROW(Run(), EInOutError);
    EXPECT_FALSE(observer.filesOpenAtEnd);
    EXPECT_EQ(observer.ended, 1);
}

// The row that ends a step holds the drivers the step was integrated with, so its CO2 names
// the drive time at the start of that step.
std::vector<double> DriveDaysOfRows(const OutputContent& out) {
    // Subtracting the Ca of day 0 leaves the drive day of each row.
    std::vector<double> days;
    for (const auto& row : out.rows)
        days.push_back(row[DriverColumn(drv::Ca)] - CaOfDay(0));
    return days;
}

TEST_F(SimulationTest, DriveTimeFollowsRunTimeOrStartsAtTheInitialDriveTime) {
    struct Case {
        const char* name;
        bool useRunTime;
        int initialDriveTime;
        std::vector<double> driveDays;
    };
    // With run time on, the initial drive time has no effect; otherwise the days start at 100.
    const Case cases[] = {
        // First row: the drivers read before the first step.
        {"run time", true, 1, {1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {"run time, initial drive time elsewhere", true, 100, {1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {"initial drive time", false, 100, {100, 100, 101, 102, 103, 104, 105, 106, 107, 108, 109}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreshSite();
        m.RunOptions.UseRunTime = c.useRunTime;
        m.RunOptions.InitialDriveTime = c.initialDriveTime;
        Run();
        const OutputContent out = ReadOutput(output);
        EXPECT_EQ(out.Times(), Range(1, 11));
        EXPECT_EQ(DriveDaysOfRows(out), c.driveDays);
    }
}

TEST_F(SimulationTest, RepeatedDriversWrapToTheInitialDriveTimeAndRereadTheFile) {
    m.StopTime = 370;
    m.RunOptions.NormalRun = false;
    m.RunOptions.RepeatDrivers = true;
    m.RunOptions.RepeatDriveTime = 365;
    m.RunOptions.InitialDriveTime = 1;
    Run();
    const OutputContent out = ReadOutput(output);
    ASSERT_EQ(out.rows.size(), 370u);
    const auto days = DriveDaysOfRows(out);
    // Row k (time k) ends the step that started at drive time k - 1, up to 365; the step
    // after it starts again at day 1, read from the top of the file.
    EXPECT_EQ(days[365 - 1], 364);
    EXPECT_EQ(days[366 - 1], 365);
    EXPECT_EQ(days[367 - 1], 1);
    EXPECT_EQ(days[368 - 1], 2);
    EXPECT_EQ(days[370 - 1], 4);
}

TEST_F(SimulationTest, ResetsMarkedStatesToTheirStartValuesEveryPeriod) {
    m.RunOptions.NormalRun = false;
    m.RunOptions.ResetStates = true;
    m.RunOptions.ResetStateTime = 365;
    m.stat[st::Wr].Reset = true;
    const double wrStart = m.stat[st::Wr].value;
    const double clStart = m.stat[st::Cl].value;

    m.StopTime = 366;  // the last step, 365 -> 366, resets after its output
    Run();
    EXPECT_EQ(m.stat[st::Wr].value, wrStart);
    EXPECT_NE(m.stat[st::Cl].value, clStart);
    const OutputContent out = ReadOutput(output);
    EXPECT_NE(out.rows.back()[StateColumn(st::Wr)], wrStart);  // written before the reset

    // m now holds the first run's end states and settings, so the site is renewed and the options
    // are set again before the second run.
    FreshSite();
    m.RunOptions.NormalRun = false;
    m.RunOptions.ResetStates = true;
    m.RunOptions.ResetStateTime = 365;
    m.stat[st::Wr].Reset = true;
    m.StopTime = 365;
    Run();
    // Stopping at 365 ends before the reset in the step 365 -> 366, so Wr keeps its integrated
    // value.
    EXPECT_NE(m.stat[st::Wr].value, wrStart);
}

TEST_F(SimulationTest, StopsAtTheFirstCheckThatFindsASteadyState) {
    m.RunOptions.NormalRun = false;
    m.RunOptions.RunToSS = true;
    m.RunOptions.SSTime = 5;
    m.StopTime = 30;

    m.RunOptions.SSCriteria = 0;  // every changing positive state prevents it
    RunSummary summary = Run();
    EXPECT_FALSE(summary.steadyState);
    // A zero criterion lets all 29 steps from 1 to 30 run.
    EXPECT_EQ(summary.steps, 29);

    // A criterion no change can exceed: the first check, in the step from 5 to 6, ends it.
    m.StopTime = 30;
    // The first run left its end states in m.stat; copying saved back starts the second run from
    // the same states.
    m.stat = saved;
    m.RunOptions.SSCriteria = 1e12;
    summary = Run();
    EXPECT_TRUE(summary.steadyState);
    EXPECT_EQ(summary.steps, 5);
    EXPECT_EQ(m.PresentTime, 6);
    EXPECT_EQ(ReadOutput(output).Times(), Range(1, 6));
}

TEST_F(SimulationTest, SteadyStateWithEndOnlyOutputWritesThatStepsRowAndKeepsTheStopTime) {
    m.RunOptions.NormalRun = false;
    m.RunOptions.RunToSS = true;
    m.RunOptions.SSTime = 5;
    m.RunOptions.SSCriteria = 1e12;
    m.RunOptions.OutputEndOnly = true;
    m.StopTime = 30;
    const RunSummary summary = Run();
    EXPECT_TRUE(summary.steadyState);
    EXPECT_EQ(ReadOutput(output).Times(), std::vector<double>{6});
    // The stop time is not moved to the time at which the run stopped.
    EXPECT_EQ(m.StopTime, 30);
}

TEST_F(SimulationTest, CancelEndsAfterTheStepInProgress) {
    for (const bool byException : {false, true}) {
        SCOPED_TRACE(byException ? "EUserCancel" : "CancelRun");
        FreshSite();
        // A fresh observer drops the counts and cancel settings of the previous case.
        observer = RecordingObserver();
        observer.cancelAfter = 4;
        observer.throwUserCancel = byException;
        const RunSummary summary = Run();
        EXPECT_TRUE(summary.cancelled);
        EXPECT_EQ(summary.steps, 4);
        EXPECT_EQ(ReadOutput(output).Times(), Range(1, 5));
        EXPECT_FALSE(observer.filesOpenAtEnd);
        // The cancel flag is cleared again, both as the observer saw it at the end and on m.
        EXPECT_FALSE(observer.cancelFlagAtEnd);
        EXPECT_FALSE(m.CancelRun);
    }
}

TEST_F(SimulationTest, AFaultMidRunClosesTheFilesAndKeepsTheRows) {
    // Day 6's row is written unreadable, so the error names the driver file and its eighth line:
    // the two header lines plus the sixth data row.
    WriteSiteDrivers(m, drivers, 1, 20, /*badDay=*/6);
    try {
        Run();
        FAIL() << "no error";
    } catch (const EInOutError& e) {
        EXPECT_EQ(e.Message(), "Invalid numeric input");
        EXPECT_EQ(e.FileName(), drivers);
        EXPECT_EQ(e.Line(), 2 + 6);
    }
    EXPECT_EQ(observer.ended, 1);
    EXPECT_FALSE(observer.filesOpenAtEnd);
    EXPECT_FALSE(m.DriverFile.IsOpen());
    EXPECT_FALSE(m.OutputFile.IsOpen());
    // The drivers of day 5 need the row of day 6 as their end.
    EXPECT_EQ(ReadOutput(output).Times(), Range(1, 5));
}

TEST_F(SimulationTest, AZeroPeriodFailsWithTheFloatingPointMessage) {
    struct Case {
        const char* name;
        void (*set)(TRunOptions&);
        std::vector<double> times;
    };
    // The reset and the check come after the first step's output; the discrete test before it.
    const Case cases[] = {
        {"reset period", [](TRunOptions& o) { o.ResetStates = true; }, {1, 2}},
        {"steady-state period", [](TRunOptions& o) { o.RunToSS = true; }, {1, 2}},
        {"discrete step", [](TRunOptions& o) { o.DiscreteStep = 0; }, {1}},
    };
    // Each case ends in a division by zero, with the files closed and the rows written before it
    // kept.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreshSite();
        c.set(m.RunOptions);
        try {
            Run();
            FAIL() << "no error";
        } catch (const EZeroDivide& e) {
            EXPECT_STREQ(e.what(), "Floating point division by zero");
        }
        EXPECT_FALSE(observer.filesOpenAtEnd);
        EXPECT_EQ(ReadOutput(output).Times(), c.times);
    }
}

TEST_F(SimulationTest, AMissingDriverFileIsReportedAndLeavesTheOutputFileAlone) {
    WriteBytes(output, "results of an earlier run");
    const std::string missing = dir.File("none.drr");
    try {
        // Calls RunSimulation directly with a driver path that does not exist; the exception
        // carries that path, and one text goes to messages.
        RunSimulation(m, missing, output, saved, observer);
        FAIL() << "no error";
    } catch (const EInOutError& e) {
        EXPECT_EQ(e.Message(), "File not found");
        EXPECT_EQ(e.FileName(), missing);
    }
    ASSERT_EQ(messages.texts.size(), 1u);
    EXPECT_EQ(messages.texts[0], "Cannot read driver file. File does not exist.");
    EXPECT_EQ(observer.ended, 1);
    EXPECT_FALSE(observer.filesOpenAtEnd);
    // The output file keeps the earlier bytes because the driver file fails before any output is
    // written.
    EXPECT_EQ(ReadBytes(output), "results of an earlier run");
}

TEST_F(SimulationTest, ReportsProgressAfterEveryStep) {
    Run();
    EXPECT_EQ(observer.percents, (std::vector<int>{10, 20, 30, 40, 50, 60, 70, 80, 90, 100}));
    // Ten reports, one after each step, reaching times 2 to 11.
    EXPECT_EQ(observer.reached, Range(2, 11));
}

TEST(RunProgressPercent, DividesRoundedSpansAndSurvivesAZeroSpan) {
    // Only StartTime and StopTime are set on this Model between cases.
    Model m;
    struct Case {
        double start, stop, reached;
        int percent;
    };
    // E.g. 2 within the span 1 to 4 is a third and is cut to 33, and equal start and stop give 0
    // rather than a division by zero.
    const Case cases[] = {
        {1, 11, 6, 50}, {1, 11, 11, 100},  {1, 11.5, 11, 100},  // Round(10.5) = 10
        {1, 4, 2, 33},  {0, 0.4, 0.1, 25}, {1, 1.3, 1.2, 66},  {1, 1, 1, 0},
    };
    for (const Case& c : cases) {
        m.StartTime = c.start;
        m.StopTime = c.stop;
        EXPECT_EQ(RunProgressPercent(m, c.reached), c.percent)
            << c.start << ".." << c.stop << " at " << c.reached;
    }
}

}  // namespace
}  // namespace tesmo::testing
