// Observation files into the common form: FLUXNET daily files by column name, with their
// quality filter, uncertainties and unit and sign conversions; plain CSV by output symbol.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <tuple>

#include "sitedata/observations.h"
#include "sitedata/sitedataerror.h"

namespace tesmo::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// TESMO_SOURCE_DIR is a macro giving the source tree, so the fixture is found whatever folder the
// test runs in.
const std::string kFixture =
    std::string(TESMO_SOURCE_DIR) + "/tests/sitedata/fixtures/fluxnet-dd.csv";
// January to June 2013 hold 181 days, and time 1 is 1 January.
const ModelCalendar kCalendar({2013, 1, 1});  // 1 July 2013 is day 182

// Keeps the points of one variable in the order the reader produced them.
std::vector<Observation> Of(const ObservationSet& set, const std::string& variable) {
    std::vector<Observation> points;
    for (const Observation& o : set.points) {
        if (o.variable == variable) points.push_back(o);
    }
    return points;
}

TEST(Fluxnet, MapsConvertsAndFiltersByQuality) {
    const std::string text = ReadWholeFile(kFixture);
    // The format is recognised from the text itself, not from the file name.
    ASSERT_TRUE(LooksLikeFluxnet(text));
    // Without a last argument the quality bar is 0.8, as the notes below report.
    const ObservationSet set = ReadFluxnetDaily(text, kFixture, kCalendar);

    // NEE -> NEP with the sign reversed; 2 July is below quality 0.8, 3 July missing, 4 July
    // has no quality; 5 July's RANDUNC of 0 is no uncertainty.
    const std::vector<Observation> nep = Of(set, "NEP");
    ASSERT_EQ(nep.size(), 2u);
    EXPECT_EQ(nep[0].day, 182.0);
    EXPECT_EQ(nep[0].value, 4.51);
    EXPECT_EQ(nep[0].sd, 0.42);
    // The quality is kept as read from NEE_VUT_REF_QC, not rounded.
    EXPECT_EQ(nep[0].quality, 0.958333);
    EXPECT_EQ(nep[0].line, 2);
    EXPECT_EQ(nep[1].value, -1.25);
    EXPECT_TRUE(std::isnan(nep[1].sd));

    // GPP and RECO take NEE's quality; they have no uncertainty column.
    const std::vector<Observation> gpp = Of(set, "Ps");
    ASSERT_EQ(gpp.size(), 2u);
    EXPECT_EQ(gpp[1].value, 3.5);
    // 0.875 is the NEE quality of 5 July, shared by the partitioned fluxes.
    EXPECT_EQ(gpp[1].quality, 0.875);
    EXPECT_TRUE(std::isnan(gpp[0].sd));
    EXPECT_EQ(Of(set, "Reco").size(), 2u);

    // LE (W m-2) -> ET (mm d-1) = LE x 86400 / 2.45e6, and its uncertainty alike.
    const std::vector<Observation> et = Of(set, "ET");
    ASSERT_EQ(et.size(), 3u);
    // Exact equality holds because the value is multiplied by 86400 and then divided by 2.45e6,
    // the same order as the expression here. 98 W m-2 makes 3.456 mm per day.
    EXPECT_EQ(et[0].value, 98.0 * 86400.0 / 2.45e6);
    EXPECT_DOUBLE_EQ(et[0].value, 3.456);
    EXPECT_EQ(et[0].sd, 4.9 * 86400.0 / 2.45e6);
    EXPECT_TRUE(std::isnan(et[1].sd));  // LE_RANDUNC -9999
    // 5 July is 182 + 4.
    EXPECT_EQ(et[2].day, 186.0);

    // There is one note per mapped column, in the order of the columns. Each note counts the days
    // kept, missing, below the bar, without a quality, and with an uncertainty of 0.
    EXPECT_THAT(set.notes,
                ElementsAre(HasSubstr("NEE_VUT_REF -> NEP (sign reversed): 2 days kept, 1 missing, "
                                      "1 below quality 0.8 (NEE_VUT_REF_QC) left out, 1 without a "
                                      "quality (NEE_VUT_REF_QC) left out; 1 uncertainties of 0"),
                            HasSubstr("GPP_NT_VUT_REF -> Ps: 2 days kept"),
                            HasSubstr("RECO_NT_VUT_REF -> Reco: 2 days kept"),
                            HasSubstr("LE_F_MDS -> ET (W m-2 x 86400 / 2.45e6 to mm d-1): 3 days "
                                      "kept, 1 missing, 1 below quality 0.8 (LE_F_MDS_QC)")));

    // A lower bar keeps 2 July's NEE and 3 July's LE.
    const ObservationSet lenient = ReadFluxnetDaily(text, kFixture, kCalendar, {0.5});
    // The bar of 0.5 keeps 2 July's NEE, so 3 NEP points, and 3 July's LE, so 4 ET points.
    EXPECT_EQ(Of(lenient, "NEP").size(), 3u);
    EXPECT_EQ(Of(lenient, "ET").size(), 4u);
}

TEST(Fluxnet, RefusesWhatIsNotADailyFile) {
    // Field numbers count from 1. Field 0 marks an error of the whole row or heading.
    struct Case {
        const char* text;
        long line;
        int field;
        const char* says;
    };
    // The cases are a sub-daily heading, no known flux column, an ISO date where eight digits are
    // needed, dates going back, a quality outside 0 to 1, and a row longer than the heading.
    const Case cases[] = {
        {"TIMESTAMP_START,TIMESTAMP_END,NEE_VUT_REF\n201301010000,201301010030,1\n", 1, 0,
         "half-hourly or hourly"},
        {"TIMESTAMP,TA_F\n20130101,1\n", 1, 0, "None of the columns"},
        {"TIMESTAMP,NEE_VUT_REF\n2013-01-01,1\n", 2, 1, "not a daily TIMESTAMP"},
        {"TIMESTAMP,NEE_VUT_REF\n20130102,1\n20130101,1\n", 3, 1, "does not follow 2013-01-02"},
        {"TIMESTAMP,NEE_VUT_REF,NEE_VUT_REF_QC\n20130101,1,2\n", 2, 3, "fraction from 0 to 1"},
        {"TIMESTAMP,NEE_VUT_REF\n20130101,1,0\n", 2, 0, "The row has 3 fields"},
    };
    for (const Case& c : cases) {
        try {
            ReadFluxnetDaily(c.text, "f.csv", kCalendar);
            ADD_FAILURE() << c.text;
        } catch (const ESiteDataError& e) {
            EXPECT_THAT(e.Message(), HasSubstr(c.says)) << c.text;
            EXPECT_EQ(e.Line(), c.line) << c.text;
            EXPECT_EQ(e.Field(), c.field) << c.text;
        }
    }
}

TEST(ObservationCsv, DatesOrDaysSymbolsAndStandardDeviations) {
    // The date goes through the calendar. reco matches Reco whatever its case, and Reco_sd gives
    // Reco's sd. NA and empty fields are missing values, and LAI has no sd column, so its sd is
    // NaN.
    const ObservationSet byDate = ReadObservationCsv(
        "date,LAI,reco,Reco_sd\n2013-07-01,5.2,6.1,0.4\n2013-07-02,NA,6.3,\n", "o.csv", kCalendar);
    // The points are LAI and Reco on 1 July and Reco on 2 July, since LAI is NA there.
    ASSERT_EQ(byDate.points.size(), 3u);
    EXPECT_EQ(byDate.points[0].variable, "LAI");
    EXPECT_EQ(byDate.points[0].day, 182.0);
    EXPECT_TRUE(std::isnan(byDate.points[0].sd));
    EXPECT_EQ(byDate.points[1].variable, "Reco");
    EXPECT_EQ(byDate.points[1].sd, 0.4);
    EXPECT_TRUE(std::isnan(byDate.points[2].sd));
    EXPECT_EQ(byDate.points[2].line, 3);

    // A time column gives model days directly, so no calendar is needed, and the symbol takes the
    // catalogue's spelling.
    const ObservationSet byDay = ReadObservationCsv("time,cts\n100,9500\n", "o.csv", std::nullopt);
    ASSERT_EQ(byDay.points.size(), 1u);
    EXPECT_EQ(byDay.points[0].variable, "CTS");  // the catalogue's spelling
    EXPECT_EQ(byDay.points[0].day, 100.0);
}

TEST(ObservationCsv, RefusesWhatItCannotUse) {
    struct Case {
        const char* text;
        bool calendar;
        long line;
        int field;
        const char* says;
    };
    const Case cases[] = {
        {"date,LAI\n2013-07-01,5\n", false, 1, 1, "need the calendar"},
        {"day,LAI\n1,5\n", true, 1, 0, "needs a date"},
        {"time,GPP\n1,5\n", true, 1, 2, "'GPP' is not an output symbol"},
        {"time,LAI_sd\n1,5\n", true, 1, 2, "no column of values beside it"},
        {"time,LAI,LAI_sd\n1,5,0\n", true, 2, 3, "greater than 0"},
        {"time,LAI\n1.5,5\n", true, 2, 1, "not a whole model day"},
        {"time,LAI\n1,5\n1,6\n", true, 3, 2, "A second value of LAI"},
        {"time,LAI,lai\n1,5,5\n", true, 1, 3, "Two columns are LAI"},
    };
    for (const Case& c : cases) {
        try {
            ReadObservationCsv(c.text, "o.csv",
                               c.calendar ? std::optional(kCalendar) : std::nullopt);
            ADD_FAILURE() << c.text;
        } catch (const ESiteDataError& e) {
            EXPECT_THAT(e.Message(), HasSubstr(c.says)) << c.text;
            EXPECT_EQ(e.Line(), c.line) << c.text;
            EXPECT_EQ(e.Field(), c.field) << c.text;
        }
    }
}

// A table held in memory gives the points the CSV reader gives for the same table, and is
// refused for what the reader refuses.
TEST(ObservationsInMemory, SameAsTheCsvAndTheSameRefusals) {
    // Empty fields are missing, leaving LAI on days 10 and 12 and Reco on days 11 and 12: four
    // points.
    const ObservationSet read = ReadObservationCsv(
        "time,LAI,LAI_sd,reco\n10,5,0.5,\n11,,,2.5\n12,6,,3\n", "o.csv", std::nullopt);
    // Each column carries values and sds by day. An empty sd vector means no sds, and NaN values
    // are missing.
    const ObservationSet made =
        MakeObservations("frame", {10, 11, 12},
                         {{"LAI", {5, NAN, 6}, {0.5, NAN, NAN}}, {"reco", {NAN, 2.5, 3}, {}}});
    // Sorting makes the comparison ignore order. A NaN sd becomes a flag plus 0, because NaN never
    // equals NaN and equal sets would otherwise compare unequal.
    const auto key = [](const ObservationSet& set) {
        std::vector<std::tuple<double, std::string, double, bool, double>> k;
        for (const Observation& o : set.points)
            k.emplace_back(o.day, o.variable, o.value, std::isnan(o.sd),
                           std::isnan(o.sd) ? 0 : o.sd);
        std::sort(k.begin(), k.end());
        return k;
    };
    EXPECT_EQ(key(made), key(read));
    ASSERT_EQ(made.points.size(), 4u);

    struct Case {
        std::vector<double> days;
        std::vector<ObservedColumn> columns;
        const char* says;
    };
    const Case cases[] = {
        {{1}, {}, "No column"},
        {{1}, {{"GPP", {5}, {}}}, "'GPP' is not an output symbol"},
        {{1}, {{"LAI", {5}, {}}, {"lai", {5}, {}}}, "Two columns are LAI"},
        {{1.5}, {{"LAI", {5}, {}}}, "Row 1: 1.5 is not a whole model day"},
        {{1, 1}, {{"LAI", {5, 6}, {}}}, "column LAI, day 1: a second value"},
        {{1}, {{"LAI", {5}, {0}}}, "a standard deviation must be greater than 0"},
        {{1}, {{"LAI", {INFINITY}, {}}}, "not a finite number"},
        {{1, 2}, {{"LAI", {5}, {}}}, "has 1 values for 2 days"},
    };
    for (const Case& c : cases) {
        // The inner catch checks the text, including the table name frame, then rethrows so that
        // EXPECT_THROW still sees the type.
        EXPECT_THROW(
            try { MakeObservations("frame", c.days, c.columns); } catch (const ESiteDataError& e) {
                EXPECT_THAT(e.what(), HasSubstr(c.says));
                EXPECT_THAT(e.what(), HasSubstr("frame"));
                throw;
            },
            ESiteDataError)
            << c.says;
    }
}

}  // namespace
}  // namespace tesmo::testing
