// Dates by day-count arithmetic, and the site description that carries the date of day 1.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "sitedata/civildate.h"
#include "sitedata/sitedataerror.h"
#include "sitedata/sitedescription.h"

namespace tesmo::testing {
namespace {

using ::testing::HasSubstr;

// Day counts are whole days from 1970-01-01, negative before it.
TEST(CivilDate, DayCountsAgreeWithTheCalendarAcrossCenturies) {
    EXPECT_EQ(DaysFromCivil({1970, 1, 1}), 0);
    EXPECT_EQ(DaysFromCivil({2000, 3, 1}), 11017);
    EXPECT_EQ(DaysFromCivil({1969, 12, 31}), -1);
    // Walking day by day from 1599 to 2401 must visit every valid date once, in order, through
    // the century rules (1700, 1800, 1900 not leap; 1600, 2000, 2400 leap).
    CivilDate expected{1599, 1, 1};
    // Checks both directions on every date from 1599-01-01 until the year reaches 2402. The dates
    // advance by DaysInMonth, so all three functions must agree through 1700, 1800, 1900 and 2000.
    for (int64_t day = DaysFromCivil(expected); expected.year < 2402; ++day) {
        // ASSERT stops at the first mismatch, so one broken date does not flood the log with
        // thousands of failures.
        ASSERT_EQ(CivilFromDays(day), expected) << day;
        ASSERT_EQ(DaysFromCivil(expected), day);
        if (++expected.day > DaysInMonth(expected.year, expected.month)) {
            expected.day = 1;
            if (++expected.month > 12) {
                expected.month = 1;
                ++expected.year;
            }
        }
    }
    // 2012 is a leap year, so its last day is 366. 2013 is not, so 1 March is 31 + 28 + 1 = 60.
    EXPECT_EQ(DayOfYear({2012, 12, 31}), 366);
    EXPECT_EQ(DayOfYear({2013, 3, 1}), 60);
}

TEST(CivilDate, ParsesOnlyRealDatesInTheirExactForm) {
    EXPECT_EQ(ParseIsoDate("2012-02-29"), (CivilDate{2012, 2, 29}));
    EXPECT_EQ(ParseCompactDate("20000229"), (CivilDate{2000, 2, 29}));
    // These are refused for an impossible leap day, a month out of range, missing zero padding, a
    // wrong separator, a trailing blank, year 0 and a leading sign.
    for (const char* bad : {"1900-02-29", "2013-02-29", "2012-13-01", "2012-00-10", "2012-1-01",
                            "2012/01/01", "2012-01-01 ", "0000-01-01", "+2012-01-01", ""}) {
        EXPECT_FALSE(ParseIsoDate(bad)) << bad;
    }
    // The compact form takes exactly eight digits: dashes and an appended time of day are both
    // refused.
    EXPECT_FALSE(ParseCompactDate("2012-01-01"));
    EXPECT_FALSE(ParseCompactDate("201201011200"));
    // Years below 1000 are zero-padded to four digits, the width the ISO parser requires.
    EXPECT_EQ(FormatIsoDate({987, 3, 5}), "0987-03-05");
}

TEST(ModelCalendar, TimeOneIsTheOriginAndFractionsKeepTheirDay) {
    // Time t is the origin plus t - 1 days, so time 367 is 2013-01-01 because 2012 has 366 days,
    // and time 0 is the day before the origin.
    const ModelCalendar c({2012, 1, 1});
    EXPECT_EQ(c.TimeOf({2012, 1, 1}), 1.0);
    EXPECT_EQ(c.TimeOf({2013, 1, 1}), 367.0);
    EXPECT_EQ(c.DateOf(367), (CivilDate{2013, 1, 1}));
    EXPECT_EQ(c.DateOf(0), (CivilDate{2011, 12, 31}));
    // 1 + 366 + 365 + 365 + 365 = 1462, the first day of 2016.
    EXPECT_EQ(c.Format(1462), "2016-01-01");
    // The fraction of a day prints as a time of day. 0.9999999 of a day is 86399.99 s, and it
    // shows as 23:59:59, so the seconds are cut down rather than rounded into the next day.
    EXPECT_EQ(c.Format(1.5), "2012-01-01T12:00:00");
    EXPECT_EQ(c.Format(1.9999999), "2012-01-01T23:59:59");
    // Times far outside the calendar, and NaN, raise an Exception instead of giving a date.
    EXPECT_THROW(c.DateOf(1e12), Exception);
    EXPECT_THROW(c.DateOf(NAN), Exception);
}

TEST(SiteDescription, WritesAndReadsBackEveryMember) {
    SiteDescription site;
    site.origin = CivilDate{2012, 1, 1};
    site.latitude = 40.78;
    site.longitude = -73.97;
    site.elevation = 42.7;
    site.source = "weather.csv (daily CSV), rows where location = \"New York\"";
    site.drivers = {{"Tamax", "column temp_max"}, {"Ca", "constant 400 ppm"}};
    site.notes = {"2 missing tmax values filled"};
    // The expected text uses CRLF line ends and a two-space indent.
    const std::string text = FormatSiteDescription(site);
    EXPECT_THAT(text, HasSubstr("\r\n  \"origin\": \"2012-01-01\",\r\n"));
    // The second argument is only the name used in error reports.
    const SiteDescription back = ParseSiteDescription(text, "x.site.json");
    EXPECT_EQ(back.origin, site.origin);
    EXPECT_EQ(back.latitude, site.latitude);
    EXPECT_EQ(back.longitude, site.longitude);
    EXPECT_EQ(back.elevation, site.elevation);
    EXPECT_EQ(back.source, site.source);
    EXPECT_EQ(back.drivers, site.drivers);  // order kept, not sorted
    EXPECT_EQ(back.notes, site.notes);
    // Everything is optional.
    EXPECT_FALSE(ParseSiteDescription("{}", "empty").origin);
}

TEST(SiteDescription, RefusesBadFilesSayingWhere) {
    // Line and column 0 mean the error has no position in the text.
    struct Case {
        const char* text;
        long line;
        int column;
        const char* says;
    };
    const Case cases[] = {
        // Where the parser stopped: after the string that should have followed a comma.
        {"{\n  \"origin\": \"2012-01-01\"\n  \"latitude\": 4\n}", 3, 12, "not valid JSON"},
        {"[1, 2]", 0, 0, "must be a JSON object"},
        {R"({"origin": "1 Jan 2012"})", 0, 0, "\"origin\""},
        {R"({"latitude": 95})", 0, 0, "between -90 and 90"},
        {R"({"latitude": "40.78"})", 0, 0, "must be a number"},
        {R"({"drivers": {"Ca": 400}})", 0, 0, "\"drivers.Ca\""},
        {R"({"version": 2})", 0, 0, "newer than this program reads"},
        // Beyond a double: the JSON library raises this apart from its syntax errors.
        {R"({"latitude": 1e400})", 0, 0, "not valid JSON: number overflow"},
    };
    // ADD_FAILURE records a parse that should have failed and goes on to the remaining cases.
    for (const Case& c : cases) {
        try {
            ParseSiteDescription(c.text, "site.site.json");
            ADD_FAILURE() << c.text;
        } catch (const ESiteDataError& e) {
            EXPECT_THAT(e.Message(), HasSubstr(c.says)) << c.text;
            // The file name in the error is the one passed in, not anything read from the text.
            EXPECT_EQ(e.FileName(), "site.site.json");
            EXPECT_EQ(e.Line(), c.line) << c.text;
            EXPECT_EQ(e.Field(), c.column) << c.text;
        }
    }
}

TEST(SiteDescription, LivesBesideTheDriverFile) {
    // Only the last extension of the file name is replaced. A name that already ends in .site.json
    // is kept, a dot in a folder name is not an extension, and neither is a leading dot.
    EXPECT_EQ(SiteDescriptionPathFor("runs/site.drr"), "runs/site.site.json");
    EXPECT_EQ(SiteDescriptionPathFor("runs/site.site.json"), "runs/site.site.json");
    EXPECT_EQ(SiteDescriptionPathFor("my.runs/site"), "my.runs/site.site.json");
    EXPECT_EQ(SiteDescriptionPathFor("runs/.hidden"), "runs/.hidden.site.json");
}

}  // namespace
}  // namespace tesmo::testing
