// The built tesmo-cli run as a user runs it: exit status, messages on standard error, and
// the output file, also when a run fails or is interrupted with Ctrl-C.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "app/cli_fixture.h"
#include "fileio/paramfile.h"
#include "model/catalogue_index.h"
#include "run/run_fixture.h"

namespace tesmo::testing {
namespace {

using ::testing::HasSubstr;

// With an output step of 5 from day 1 to 11 the rows fall on days 6 and 11, and nothing goes to
// standard output.
TEST(CliProgram, RunsAndWritesTheOutputFile) {
    TempDir dir;
    const SiteFiles site = WriteSite(dir);
    const std::string out = dir.File("site.out");
    const CliResult r = RunProgram(dir, {"run", "--par", site.par, "--drivers", site.drivers,
                                         "--out", out, "--stop", "11", "--output-step", "5"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_THAT(r.err, HasSubstr("2 rows written to " + out + "; 10 days simulated"));
    EXPECT_EQ(OutputTimes(out), (std::vector<double>{6, 11}));
}

TEST(CliProgram, ABadDriverFileIsRefusedBeforeTheOutputIsTouched) {
    TempDir dir;
    const SiteFiles site = WriteSite(dir, 20, /*badDay=*/6);
    const std::string out = dir.File("site.out");
    WriteBytes(out, "results of an earlier run");
    const CliResult r = RunProgram(
        dir, {"run", "--par", site.par, "--drivers", site.drivers, "--out", out, "--stop", "11"});
    EXPECT_EQ(r.status, 1);
    EXPECT_THAT(r.err, HasSubstr("the run failed: Invalid numeric input (" + site.drivers +
                                 ", line 8, field 4)"));
    EXPECT_EQ(ReadBytes(out), "results of an earlier run");
}

// The failure names the day and the part of the calculation; since it comes on the first day, the
// output holds no rows.
TEST(CliProgram, AFailedRunSaysWhenAndWhere) {
    TempDir dir;
    const SiteFiles site = WriteSite(dir, 20);
    SiteValues values = ReadSiteValues(site.par);
    values.par[pa::PsiOmega].value = 1.5;  // a negative base with a fractional exponent
    WriteSiteValues(site.par, values);
    const std::string out = dir.File("site.out");
    const CliResult r = RunProgram(
        dir, {"run", "--par", site.par, "--drivers", site.drivers, "--out", out, "--stop", "11"});
    EXPECT_EQ(r.status, 1);
    EXPECT_THAT(r.err, HasSubstr("the run failed: Invalid floating point operation (day 1, in "
                                 "basic quantities and water; the run stopped after 0 rows)\n"));
    EXPECT_TRUE(OutputTimes(out).empty());
}

// A missing input fails with status 1 and a refused option with 2; a missing driver file also
// prints its error line before the failure.
TEST(CliProgram, ReportsMissingFilesAndRefusedOptions) {
    TempDir dir;
    const SiteFiles site = WriteSite(dir, 20);
    const std::string out = dir.File("site.out");

    CliResult r = RunProgram(dir, {"run", "--par", dir.File("none.par"), "--drivers", site.drivers,
                                   "--out", out, "--stop", "11"});
    EXPECT_EQ(r.status, 1);
    EXPECT_THAT(r.err, HasSubstr("File not found (" + dir.File("none.par") + ")"));

    r = RunProgram(dir, {"run", "--par", site.par, "--drivers", dir.File("none.drr"), "--out", out,
                         "--stop", "11"});
    EXPECT_EQ(r.status, 1);
    EXPECT_THAT(r.err, HasSubstr("error: Cannot read driver file. File does not exist.\n"));
    EXPECT_THAT(r.err, HasSubstr("the run failed: File not found (" + dir.File("none.drr") + ")"));

    r = RunProgram(dir, {"run", "--par", site.par, "--drivers", site.drivers, "--out", out,
                         "--stop", "11", "--output-step", "3.5"});
    EXPECT_EQ(r.status, 2);
    EXPECT_THAT(r.err, HasSubstr("Output time step must be a multiple"));
}

// A run of a million days with drivers repeated every 365 lasts long enough to be interrupted;
// SIGINT must stop it after a whole step, exit with 130 and leave complete rows.
TEST(CliProgram, CtrlCStopsAfterTheStepAndKeepsTheRows) {
    TempDir dir;
    const SiteFiles site = WriteSite(dir, 400);
    const std::string out = dir.File("site.out");
    const int pid = StartProgram(dir, {"run", "--par", site.par, "--drivers", site.drivers, "--out",
                                       out, "--stop", "1000000", "--repeat-drivers-every", "365"});
    ASSERT_GT(pid, 0);
    // Wait until some rows are on disk. The file's size tells, where reading it would take
    // longer and longer while a fast run keeps writing.
    const std::uintmax_t fiveRows = (2 + 5) * (227 * 26 + 2);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    std::error_code ec;
    // file_size sets ec while the file does not exist yet, which also keeps the loop waiting;
    // after 30 seconds the signal is sent anyway and the row checks decide.
    while ((std::filesystem::file_size(out, ec) < fiveRows || ec) &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(pid, SIGINT);
    // 130 is 128 plus SIGINT's 2, whether the program exits with it or is ended by the signal.
    EXPECT_EQ(WaitProgram(pid), 130);
    const std::string err = ReadBytes(dir.File("stderr.txt"));
    EXPECT_THAT(err, HasSubstr("run cancelled at time "));

    const OutputContent content = ReadOutput(out);
    ASSERT_GE(content.rows.size(), 5u);
    // Fewer rows than days asked for shows the run stopped early.
    EXPECT_LT(content.rows.size(), 1000000u);
    for (std::size_t k = 0; k < content.rows.size(); ++k) {
        EXPECT_EQ(content.rows[k].size(), 227u);
        // Each kept row is whole, 227 fields, and the first column runs day by day from 1, so no
        // row was lost or cut.
        EXPECT_EQ(content.rows[k][0], static_cast<double>(k + 1));
    }
    // The summary counts exactly the rows the file holds.
    EXPECT_THAT(err, HasSubstr("; " + std::to_string(content.rows.size()) + " rows written to"));
}

}  // namespace
}  // namespace tesmo::testing
