// A run into a CSV or NetCDF table: every bit of each value the run computed, and a whole
// file, replacing the previous one, at the end of every run that began (completed, cancelled
// or failed), with the rows written up to there.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <netcdf.h>

#include "run/run_fixture.h"
#include "sitedata/csvtext.h"
#include "sitedata/tablesink.h"

namespace tesmo::testing {
namespace {

using ::testing::HasSubstr;

// Stops the run with an error after a number of steps, as a full disk would.
class FailingFeedback : public RunFeedback {
  public:
    // A negative count is never reached, because the step count rises from 1, so -1 never fails.
    explicit FailingFeedback(long failAfter) : failAfter_(failAfter) {}
    void StepDone() override {
        // The failed case expects 4 rows for a throw at step 3, so the third step's row is already
        // in the table when this throws.
        if (++steps_ == failAfter_) throw EInOutError("Disk full");
    }

  private:
    long failAfter_;
    long steps_ = 0;
};

// Every row of a table as the run's times and values (one vector per row, time first).
std::vector<std::vector<double>> CsvRows(const std::string& path) {
    const std::string text = ReadBytes(path);
    // The first record read is the heading and is skipped; the loop reads the data rows.
    CsvText csv(text, path);
    std::vector<std::string> fields;
    std::vector<std::vector<double>> rows;
    csv.NextRecord(fields);
    while (csv.NextRecord(fields)) {
        std::vector<double> row;
        for (const std::string& f : fields)
            row.push_back(ParseNumber(f).value_or(NAN));
        rows.push_back(std::move(row));
    }
    return rows;
}

// Reads time from the root and every other column from the group tesmo by its symbol. The first
// entry of OutputColumns is skipped because time was already read.
std::vector<std::vector<double>> NetCdfRows(const std::string& path) {
    int id = 0;
    int group = 0;
    int dim = 0;
    std::size_t n = 0;
    // These checks use EXPECT because a function that returns a value cannot use ASSERT; a failure
    // is recorded and reading goes on.
    EXPECT_EQ(nc_open(path.c_str(), NC_NOWRITE, &id), NC_NOERR) << path;
    EXPECT_EQ(nc_inq_grp_ncid(id, "tesmo", &group), NC_NOERR);
    EXPECT_EQ(nc_inq_dimid(id, "time", &dim), NC_NOERR);
    EXPECT_EQ(nc_inq_dimlen(id, dim, &n), NC_NOERR);
    std::vector<std::vector<double>> rows(n);
    std::vector<double> column(n);
    int var = 0;
    nc_inq_varid(id, "time", &var);
    nc_get_var_double(id, var, column.data());
    for (std::size_t r = 0; r < n; ++r)
        rows[r].push_back(column[r]);
    for (const OutputColumn& c : OutputColumns().subspan(1)) {
        EXPECT_EQ(nc_inq_varid(group, std::string(c.symbol).c_str(), &var), NC_NOERR);
        nc_get_var_double(group, var, column.data());
        for (std::size_t r = 0; r < n; ++r)
            rows[r].push_back(column[r]);
    }
    nc_close(id);
    return rows;
}

class TableSinkTest : public RunFixture {};

TEST_F(TableSinkTest, EveryWayOutOfARunLeavesAWholeTableOfItsRows) {
    // A run into memory gives the reference values. Its 11 times are the start's row plus 10
    // steps.
    const auto series = ReadDriverSeries(drivers);
    MemorySink memory;
    RunModel(site, runSettings, *series, memory).ThrowIfFailed();
    const OutputSeries& all = memory.Series();
    ASSERT_EQ(all.times.size(), 11u);

    struct Case {
        const char* what;
        long cancelAfter;  // -1: never
        long failAfter;    // -1: never
        RunEnd end;
        std::size_t rows;  // the start's row and one per step
    };
    const Case cases[] = {
        {"completed", -1, -1, RunEnd::Completed, 11},
        {"cancelled", 4, -1, RunEnd::Cancelled, 5},
        {"failed", -1, 3, RunEnd::Failed, 4},
    };
    for (const char* extension : {".csv", ".nc"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + extension);
            const std::string target = dir.File(std::string("table") + extension);
            // The old content must be gone afterwards, replaced by a whole table.
            WriteBytes(target, "the previous file");
            RecordingFeedback cancelling;
            cancelling.cancelAfter = c.cancelAfter;
            FailingFeedback failing(c.failAfter);
            // A positive failAfter picks the failing feedback. Otherwise cancelAfter decides, and
            // -1 never cancels.
            RunFeedback* feedback = c.failAfter > 0 ? static_cast<RunFeedback*>(&failing)
                                                    : static_cast<RunFeedback*>(&cancelling);
            TableSink sink(target, TableInfo{});
            const RunResult r = RunModel(site, runSettings, *series, sink, feedback);
            EXPECT_EQ(r.end, c.end);
            EXPECT_EQ(sink.Rows(), static_cast<long>(c.rows));

            const auto rows =
                extension == std::string(".csv") ? CsvRows(target) : NetCdfRows(target);
            ASSERT_EQ(rows.size(), c.rows);
            for (std::size_t row = 0; row < rows.size(); ++row) {
                ASSERT_EQ(rows[row].size(), 1 + all.columns.size());
                // Exact equality: both formats must keep every bit of each value, time included.
                ASSERT_EQ(rows[row][0], all.times[row]);
                for (std::size_t k = 0; k < all.columns.size(); ++k)
                    ASSERT_EQ(rows[row][k + 1], all.columns[k][row]) << all.symbols[k];
            }
        }
    }
}

TEST_F(TableSinkTest, ATableThatCannotBeWrittenFailsTheRunNamingItsFolder) {
    const auto series = ReadDriverSeries(drivers);
    // The folder does not exist, so the table cannot be opened.
    TableSink sink(dir.File("missing/table.csv"), TableInfo{});
    const RunResult r = RunModel(site, runSettings, *series, sink);
    ASSERT_TRUE(r.Failed());
    // No row counts as written when the table could not be opened.
    EXPECT_EQ(r.rowsWritten, 0);
    try {
        r.ThrowIfFailed();
    } catch (const Exception& e) {
        // The error names the missing folder.
        EXPECT_THAT(e.what(), HasSubstr(dir.File("missing")));
    }
    // The sink does not create the folder.
    EXPECT_FALSE(std::filesystem::exists(dir.File("missing")));
}

}  // namespace
}  // namespace tesmo::testing
