// Ensembles of the model: members against single runs, the aggregation of outputs over model
// years, and the executor's promise that results reach the consumer in member order, the same
// on any number of threads, with failures recorded and fail-fast independent of timing.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <numeric>

#include "fileio/outputsink.h"
#include "run/run_fixture.h"
#include "study/ensemble.h"
#include "study/ensembledesign.h"
#include "study/memberexecutor.h"
#include "study/studyerror.h"

namespace tesmo::testing {
namespace {

// Compares bit patterns, not values, so two results match only when every double is bit-identical,
// which is the reproducibility these tests demand; unlike ==, NaNs with equal bits match, while
// 0.0 and -0.0 differ.
bool SameBits(const std::vector<double>& a, const std::vector<double>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

// Each test gets a site with realistic states, parameters and drivers, a driver file covering days
// 1 to 420 that is written and read back, a run from day 1 to 60, and two member targets.
class EnsembleTest : public ::testing::Test {
  protected:
    void SetUp() override {
        FillRealisticStates(setup.site.stat);
        FillRealisticParameters(setup.site.par);
        DriverTable drive = TheCatalogue().drive;
        FillRealisticDrivers(drive);
        WriteSiteDrivers(drive, dir.File("site.drr"), 1, 420);
        setup.drivers = ReadDriverSeries(dir.File("site.drr"));
        setup.runSettings.StartTime = 1;
        setup.runSettings.StopTime = 60;
        // The target order fixes the design columns: column 0 sets the parameter mF and column 1
        // the state Wr, which the assertion confirms is a state so the tests may write it into
        // site.stat.
        setup.targets = {*FindMemberTarget("mF"), *FindMemberTarget("Wr")};
        ASSERT_EQ(setup.targets[1].kind, TargetKind::State);
    }

    // Stores the aggregate both in the setup and in the parsed outputs, keeping the two
    // consistent; setting only one of them would let them disagree.
    void UseOutputs(const std::vector<std::string>& texts, Aggregate aggregate) {
        setup.aggregate = aggregate;
        setup.outputs = ParseEnsembleOutputs(texts, aggregate);
    }

    // Every member's result as the consumer sees it, checking the order of arrival.
    std::vector<MemberResult> Execute(const Matrix& design, const ExecuteOptions& options,
                                      ExecuteSummary* summary = nullptr) {
        // The plan runs every design row, member m being row m, in order; it holds pointers to the
        // setup and the design, so both must outlive the call.
        MemberPlan plan;
        plan.setup = &setup;
        plan.values = &design;
        plan.members.resize(design.Rows());
        std::iota(plan.members.begin(), plan.members.end(), std::size_t{0});
        std::vector<MemberResult> results;
        ThreadExecutor executor;
        const ExecuteSummary s = executor.Execute(
            plan,
            [&](MemberResult&& r) {
                // results.size() counts the members already received, so this fails if any member
                // arrives out of order, twice or after a gap.
                EXPECT_EQ(r.member, results.size()) << "members must arrive in plan order";
                results.push_back(std::move(r));
            },
            options);
        if (summary) *summary = s;
        return results;
    }

    TempDir dir;
    EnsembleSetup setup;
};

// Each member of an unaggregated ensemble must reproduce, bit for bit, a single run with mF and Wr
// set to that member's row.
TEST_F(EnsembleTest, MembersEqualSingleRunsWithTheSameValues) {
    UseOutputs({"NEP,LAI,Wr,Ca"}, Aggregate::None);
    Matrix design(3, 2);
    const double values[3][2] = {{50, 150}, {41.5, 100}, {63.25, 210}};
    for (std::size_t m = 0; m < 3; ++m) {
        design(m, 0) = values[m][0];
        design(m, 1) = values[m][1];
    }
    ExecuteOptions options;
    options.jobs = 2;
    const std::vector<MemberResult> members = Execute(design, options);
    ASSERT_EQ(members.size(), 3u);

    for (std::size_t m = 0; m < 3; ++m) {
        SCOPED_TRACE(m);
        // The reference run starts from a copy of the fixture's site, leaving the shared setup
        // unchanged for the next member.
        SiteValues site = setup.site;
        site.par[pa::mF].value = values[m][0];
        site.stat[st::Wr].value = values[m][1];
        MemorySink sink({"NEP", "LAI", "Wr", "Ca"});
        RunModel(site, setup.runSettings, *setup.drivers, sink).ThrowIfFailed();
        const OutputSeries& single = sink.Series();

        const MemberResult& r = members[m];
        ASSERT_EQ(r.status, MemberStatus::Ok) << r.message;
        EXPECT_TRUE(SameBits(r.times, single.times));
        // The single run keeps one vector per output, while a member stores one row per time with
        // the outputs in the order asked, so the expected values are flattened row by row: output
        // k of time r sits at r * 4 + k.
        std::vector<double> expected;
        for (std::size_t row = 0; row < single.times.size(); ++row) {
            for (const auto& column : single.columns)
                expected.push_back(column[row]);
        }
        EXPECT_TRUE(SameBits(r.values, expected));
    }
    // The members differ from each other: the values reached the runs.
    EXPECT_NE(members[0].values, members[1].values);
}

TEST_F(EnsembleTest, YearlyStatisticsOfAConstantDriver) {
    // Precipitation is 4 mm every day: its yearly sums add up to 4 mm per day of the run
    // (the first row, the initial state, stands for no time). The temperatures are constant
    // too, so their yearly extremes are their values.
    setup.runSettings.StopTime = 401;
    UseOutputs({"Ppt:sum,Ca:mean,Tamax:max,Tamin:min"}, Aggregate::Year);
    Matrix one(1, 2);
    one(0, 0) = 50;
    one(0, 1) = 150;
    // Empty options take the executor's defaults; at(0) throws rather than reading past an empty
    // result.
    const MemberResult year = Execute(one, {}).at(0);
    ASSERT_EQ(year.status, MemberStatus::Ok) << year.message;
    ASSERT_GE(year.Periods(), 2u) << "a 400-day run from midsummer spans two model years";
    double total = 0;
    for (std::size_t p = 0; p < year.Periods(); ++p) {
        // Yearly rows are numbered 1, 2, ... by model year and hold the four outputs in the order
        // asked, so output k of year p is values[p * 4 + k].
        EXPECT_EQ(year.times[p], static_cast<double>(p + 1));
        total += year.values[p * 4 + 0];
        EXPECT_EQ(year.values[p * 4 + 2], 27.0);
        EXPECT_EQ(year.values[p * 4 + 3], 14.0);
    }
    // The sum covers partial years too, so the yearly totals must add up to 4 mm times 400 days =
    // 1600.
    EXPECT_DOUBLE_EQ(total, 4.0 * 400);
    // CO2 rises by 1 ppm a day (CaOfDay), so yearly means rise from year to year.
    EXPECT_LT(year.values[1], year.values[4 + 1]);

    // The mean year is the mean of the yearly values.
    UseOutputs({"Ppt:sum,Ca:mean,Tamax:max,Tamin:min"}, Aggregate::Run);
    // With Aggregate::Run one row remains; its time holds the number of years averaged and its Ppt
    // is the mean of the yearly sums, so two years give 1600 / 2 = 800.
    const MemberResult run = Execute(one, {}).at(0);
    ASSERT_EQ(run.Periods(), 1u);
    EXPECT_EQ(run.times[0], static_cast<double>(year.Periods()));
    EXPECT_DOUBLE_EQ(run.values[0], total / static_cast<double>(year.Periods()));
}

TEST_F(EnsembleTest, FailuresAreRecordedAndTheSameOnAnyNumberOfThreads) {
    // Member 3 has no foliage density (mF = 0), which divides by zero on the first day.
    UseOutputs({"NEP,LAI:max"}, Aggregate::Year);
    Matrix design(9, 2);
    for (std::size_t m = 0; m < 9; ++m) {
        // Only row 2, the third member, gets mF = 0; the others get 40 + m and every row gets Wr =
        // 120 + 5m, so no two members share values.
        design(m, 0) = m == 2 ? 0.0 : 40.0 + static_cast<double>(m);
        design(m, 1) = 120.0 + 5.0 * static_cast<double>(m);
    }
    struct Case {
        int jobs;
        bool failFast;
        std::size_t window;
    };
    std::vector<MemberResult> reference;
    // Serial and two-thread runs, with windows 0 and 1, with and without fail-fast; the first
    // case, serial without fail-fast, runs every member and becomes the reference.
    for (const Case c : {Case{1, false, 0}, Case{2, false, 1}, Case{2, false, 0}, Case{1, true, 0},
                         Case{2, true, 1}}) {
        SCOPED_TRACE(::testing::Message()
                     << "jobs " << c.jobs << " fail-fast " << c.failFast << " window " << c.window);
        ExecuteOptions options;
        options.jobs = c.jobs;
        options.failFast = c.failFast;
        options.window = c.window;
        std::size_t lastDone = 0;
        // Progress must be reported once per finished member, its count rising by exactly one each
        // time, always against the total of 9.
        options.progress = [&](std::size_t done, std::size_t total, std::size_t) {
            EXPECT_EQ(done, lastDone + 1);
            EXPECT_EQ(total, 9u);
            lastDone = done;
        };
        ExecuteSummary summary;
        const std::vector<MemberResult> results = Execute(design, options, &summary);
        ASSERT_EQ(results.size(), 9u);

        EXPECT_EQ(results[2].status, MemberStatus::Failed);
        EXPECT_NE(results[2].message.find("division by zero"), std::string::npos)
            << results[2].message;
        EXPECT_TRUE(results[2].values.empty());
        EXPECT_EQ(summary.failed, 1u);
        // With fail-fast, members 0 and 1 succeed, member 2 fails and the six after it never run,
        // whatever the thread count or window: 2 + 1 + 6 = 9.
        EXPECT_EQ(summary.stoppedAtFailure, c.failFast);
        EXPECT_EQ(summary.ok, c.failFast ? 2u : 8u);
        EXPECT_EQ(summary.notRun, c.failFast ? 6u : 0u);
        for (std::size_t m = 3; m < 9; ++m) {
            EXPECT_EQ(results[m].status, c.failFast ? MemberStatus::NotRun : MemberStatus::Ok);
        }
        // Later cases compare only their Ok members against the reference, since fail-fast leaves
        // the rest without values.
        if (reference.empty()) reference = results;
        for (std::size_t m = 0; m < 9; ++m) {
            if (results[m].status != MemberStatus::Ok) continue;
            EXPECT_TRUE(SameBits(results[m].values, reference[m].values)) << "member " << m;
        }
    }
}

TEST_F(EnsembleTest, ACancelledEnsembleMarksEveryMemberLeftAsNotRun) {
    UseOutputs({"NEP"}, Aggregate::Year);
    // Twenty identical members, every value 50; the progress callback raises the cancel flag once
    // the third member has finished.
    const Matrix design(20, 2, 50.0);
    ExecuteOptions options;
    options.jobs = 2;
    std::atomic<bool> cancel{false};
    options.cancelled = [&] { return cancel.load(); };
    options.progress = [&](std::size_t done, std::size_t, std::size_t) {
        if (done == 3) cancel = true;
    };
    ExecuteSummary summary;
    const std::vector<MemberResult> results = Execute(design, options, &summary);
    ASSERT_EQ(results.size(), 20u);
    EXPECT_TRUE(summary.cancelled);
    // Members already under way may still finish after the flag is raised, so at least 3 succeed;
    // none fail, so Ok and NotRun together account for all 20.
    EXPECT_GE(summary.ok, 3u);
    EXPECT_EQ(summary.ok + summary.notRun, 20u);
    EXPECT_EQ(results.back().status, MemberStatus::NotRun);
}

TEST(EnsembleOutputs, ChoicesAndTheirErrors) {
    const std::vector<EnsembleOutput> out =
        ParseEnsembleOutputs({"NEP,LAI:max", "Wr"}, Aggregate::Year);
    ASSERT_EQ(out.size(), 3u);
    // Without a suffix the statistic follows the output: NEP, a daily rate, is summed into yearly
    // units, and Wr is averaged; ":max" overrides the default.
    EXPECT_EQ(out[0].statistic, Statistic::Sum) << "a daily rate is summed over the year";
    EXPECT_EQ(out[0].units, "g C m-2 yr-1");
    EXPECT_EQ(out[1].statistic, Statistic::Max);
    EXPECT_EQ(out[2].statistic, Statistic::Mean);

    struct Bad {
        std::vector<std::string> texts;
        Aggregate aggregate;
        const char* says;
    };
    // Each bad choice must throw EStudyError naming the fault: an unknown output, an unknown
    // statistic, an output given twice across texts, a statistic with no aggregation, and an empty
    // list.
    for (const Bad& b : {Bad{{"NEP,Nope"}, Aggregate::Year, "Nope"},
                         Bad{{"NEP:median"}, Aggregate::Year, "median"},
                         Bad{{"NEP", "NEP:sum"}, Aggregate::Year, "twice"},
                         Bad{{"LAI:max"}, Aggregate::None, "not aggregated"},
                         Bad{{","}, Aggregate::Year, "No output"}}) {
        try {
            ParseEnsembleOutputs(b.texts, b.aggregate);
            // Reached only if the bad input was accepted; the message names the fault that was
            // expected.
            ADD_FAILURE() << b.says;
        } catch (const EStudyError& e) {
            EXPECT_NE(std::string(e.what()).find(b.says), std::string::npos) << e.what();
        }
    }
}

TEST(EnsembleDesignFile, ReadsParametersAndStatesAndNamesTheFaultyField) {
    // The text mixes CRLF and LF endings and contains a blank line, which is skipped, so two
    // members remain; 1e2 is read as 100.
    const EnsembleDesign d = ParseDesignText("mF,Wr\r\n40,150\r\n\r\n45.5,1e2\n", "d.csv");
    ASSERT_EQ(d.Members(), 2u);
    EXPECT_EQ(d.targets[0].kind, TargetKind::Parameter);
    EXPECT_EQ(d.targets[1].kind, TargetKind::State);
    EXPECT_EQ(d.values(1, 0), 45.5);
    EXPECT_EQ(d.values(1, 1), 100.0);

    struct Bad {
        const char* text;
        const char* says;
    };
    for (const Bad& b : {Bad{"mF,Nope\n1,2\n", "Nope"}, Bad{"mF,mF\n1,2\n", "mF"},
                         Bad{"mF,Wr\n1\n", "line 2"}, Bad{"mF,Wr\n1,2,3\n", "line 2"},
                         Bad{"mF,Wr\n1,2\n1,x\n", "line 3"}, Bad{"mF,Wr\n", "member"}}) {
        SCOPED_TRACE(b.text);
        try {
            ParseDesignText(b.text, "d.csv");
            ADD_FAILURE() << "accepted";
        } catch (const Exception& e) {
            const std::string what = e.what();
            EXPECT_NE(what.find(b.says), std::string::npos) << what;
            EXPECT_NE(what.find("d.csv"), std::string::npos) << what;
        }
    }
}

}  // namespace
}  // namespace tesmo::testing
