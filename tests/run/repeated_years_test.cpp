// Repeated drivers start a new model year when they wrap: on the example site's 4-year record,
// repeated three times, every year has its spring.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fileio/driverseries.h"
#include "fileio/outputsink.h"
#include "fileio/paramfile.h"
#include "run/runmodel.h"

namespace tesmo::testing {
namespace {

constexpr int kRecordDays = 1461;

class RepeatedYearsTest : public ::testing::Test {
  protected:
    OutputSeries Run(double start, double stop, int repeatEvery) {
        RunSettings runSettings;
        runSettings.StartTime = start;
        runSettings.StopTime = stop;
        if (repeatEvery > 0) {
            runSettings.RunOptions.NormalRun = false;
            runSettings.RunOptions.RepeatDrivers = true;
            runSettings.RunOptions.RepeatDriveTime = repeatEvery;
        }
        MemorySink rows({"Jday", "LAI"});
        const RunResult r = RunModel(site, runSettings, *drivers, rows);
        r.ThrowIfFailed();
        return rows.Series();
    }

    const std::string examples = std::string(TESMO_SOURCE_DIR) + "/examples/";
    const SiteValues site = ReadSiteValues(examples + "newyork.par");
    const std::shared_ptr<const DriverSeries> drivers = ReadDriverSeries(examples + "newyork.drr");
};

TEST_F(RepeatedYearsTest, EveryCycleOfTheRecordRepeatsTheFirstOnesYearsAndSprings) {
    const OutputSeries once = Run(1, 1 + kRecordDays, 0);
    const OutputSeries cycles = Run(1, 1 + 3 * kRecordDays, kRecordDays);
    const std::vector<double>& jday = cycles.columns[0];
    const std::vector<double>& lai = cycles.columns[1];
    ASSERT_EQ(jday.size(), 3u * kRecordDays + 1);

    // Row d of a cycle ends its drive day d; from the second day on, the day counter of every
    // cycle is the one of the record run once (the wrap starts a year like the run's start).
    for (int cycle = 0; cycle < 3; ++cycle) {
        for (int d = 2; d <= kRecordDays; ++d) {
            const std::size_t row = static_cast<std::size_t>(cycle * kRecordDays + d);
            ASSERT_EQ(jday[row], once.columns[0][static_cast<std::size_t>(d)])
                << "cycle " << cycle + 1 << ", day " << d;
        }
    }
    // So no model year is longer than 366 steps: the counter never passes the 367 that the
    // update at a rollover day writes before the reset.
    EXPECT_LE(*std::max_element(jday.begin(), jday.end()), 367);

    // The canopy comes out every spring: in each of the 12 years the leaf area rises from its
    // winter low to a full canopy.
    for (int year = 0; year < 12; ++year) {
        const auto first = lai.begin() + year * 365;
        const double winter = *std::min_element(first, first + 90);
        const double summer = *std::max_element(first + 150, first + 240);
        EXPECT_LT(winter, 0.5) << "year " << year + 1;
        EXPECT_GT(summer, 5) << "year " << year + 1;
    }
}

TEST_F(RepeatedYearsTest, ARunStartedAfterTheInitialDriveTimeWrapsWithoutAnIntegratorFailure) {
    // The drivers wrap to day 1 and then pass day 2, the run's start time, inside the year.
    const OutputSeries rows = Run(2, 2 + 2 * kRecordDays, kRecordDays);
    EXPECT_EQ(rows.times.back(), 2 + 2 * kRecordDays);
    EXPECT_LE(*std::max_element(rows.columns[0].begin(), rows.columns[0].end()), 367);
}

}  // namespace
}  // namespace tesmo::testing
