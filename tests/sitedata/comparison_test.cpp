// Model against observations: the row of day d is the row at time d + 1; months and years are
// compared by their means when enough of their days are valid; the pairs survive a round trip.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include "output_fixture.h"
#include "sitedata/comparison.h"
#include "sitedata/outputreader.h"
#include "sitedata/sitedataerror.h"
#include "support/test_support.h"

namespace tesmo::testing {
namespace {

using ::testing::HasSubstr;

Observation Obs(double day, const char* variable, double value, double sd = NAN) {
    return {day, variable, value, sd, NAN, 0};
}

class Compare : public ::testing::Test {
  protected:
    // Days 1..n+1 of a run whose Ps in the row at time t is 10 t, and Rp and Rs 1 and 2 t.
    std::string Output(int rows) {
        std::vector<FixtureRow> r;
        for (int t = 1; t <= rows; ++t)
            r.push_back({static_cast<double>(t), {{"Ps", 10.0 * t}, {"Rp", 1.0}, {"Rs", 2.0 * t}}});
        const std::string path = dir.File("run.out");
        WriteBytes(path, OutputFileText(r));
        return path;
    }

    TempDir dir;
};

TEST_F(Compare, AnObservedDayMeetsTheRowThatEndsIt) {
    const std::string out = Output(10);
    ObservationSet obs;
    obs.file = "obs.csv";
    // Day 3 ends at the row of time 4 (Ps 40); day 10 has no row after it.
    obs.points = {Obs(3, "Ps", 40), Obs(5, "Ps", 58, 2), Obs(10, "Ps", 1), Obs(4, "Reco", 11.5)};
    const Comparison c = CompareWithOutput(out, obs, std::nullopt, {});
    ASSERT_EQ(c.variables.size(), 2u);
    const VariableComparison& ps = c.variables[0];
    EXPECT_EQ(ps.symbol, "Ps");
    EXPECT_EQ(ps.observations, 3);
    EXPECT_EQ(ps.withoutModel, 1);
    // Pairs (40, 40) and (60, 58): bias 1, RMSE sqrt(2).
    EXPECT_EQ(ps.fit.n, 2);
    EXPECT_DOUBLE_EQ(ps.fit.bias, 1.0);
    EXPECT_DOUBLE_EQ(ps.fit.rmse, std::sqrt(2.0));
    EXPECT_EQ(ps.fit.withSd, 1);
    // The model's line: one point per row, at the day the row ends (0 .. 9).
    ASSERT_EQ(ps.points.size(), 10u);
    EXPECT_EQ(ps.points[3].time, 3.0);
    EXPECT_EQ(ps.points[3].model, 40.0);
    EXPECT_EQ(ps.points[3].observed, 40.0);
    EXPECT_TRUE(std::isnan(ps.points[4].observed));
    // Ecosystem respiration is Rp + Rs of the row at time 5: 1 + 10.
    const VariableComparison& reco = c.variables[1];
    EXPECT_EQ(reco.symbol, "Reco");
    EXPECT_DOUBLE_EQ(reco.fit.bias, -0.5);
}

TEST_F(Compare, MonthsNeedTheirShareOfValidDays) {
    // Rows at times 1..62 cover the days 0..61; with the origin 1 January, January's 31 days
    // are days 1..31 and February's 28 are days 32..59.
    const std::string out = Output(62);
    const ModelCalendar calendar({2013, 1, 1});
    ObservationSet obs;
    for (int d = 1; d <= 31; ++d) {
        if (d % 8 != 0) obs.points.push_back(Obs(d, "Ps", 10.0 * (d + 1) + 3, 0.5));
    }
    for (int d = 32; d <= 59; d += 2)
        obs.points.push_back(Obs(d, "Ps", 10.0 * (d + 1)));
    CompareOptions options;
    options.aggregation = Aggregation::Month;
    const Comparison c = CompareWithOutput(out, obs, calendar, options);
    const VariableComparison& ps = c.variables[0];
    // January: 28 of 31 days valid (over 0.8), observed 3 above the model on each; February:
    // 14 of 28, too few.
    EXPECT_EQ(ps.periodsCompared, 1);
    EXPECT_EQ(ps.periodsShort, 1);
    ASSERT_EQ(ps.points.size(), 1u);
    EXPECT_EQ(ps.points[0].label, "2013-01");
    EXPECT_EQ(ps.points[0].time, 16.0);
    EXPECT_DOUBLE_EQ(ps.fit.bias, -3.0);
    // The sd of a mean of 28 values of sd 0.5: sqrt(28 x 0.25) / 28.
    EXPECT_DOUBLE_EQ(ps.points[0].sd, std::sqrt(28 * 0.25) / 28);
    options.minValidShare = 0.5;
    EXPECT_EQ(CompareWithOutput(out, obs, calendar, options).variables[0].periodsCompared, 2);
    options.aggregation = Aggregation::Year;
    EXPECT_EQ(CompareWithOutput(out, obs, calendar, options).variables[0].periodsShort, 1);
    EXPECT_THAT([&] { CompareWithOutput(out, obs, std::nullopt, options); },
                ::testing::ThrowsMessage<Exception>(HasSubstr("needs the calendar")));
}

TEST_F(Compare, RefusesWhatCannotBePaired) {
    std::vector<FixtureRow> rows = {{1, {}}, {2, {}}, {1, {}}};
    const std::string appended = dir.File("appended.out");
    WriteBytes(appended, OutputFileText(rows));
    ObservationSet obs;
    obs.points = {Obs(1, "LAI", 1)};
    EXPECT_THAT([&] { CompareWithOutput(appended, obs, std::nullopt, {}); },
                ::testing::ThrowsMessage<ESiteDataError>(HasSubstr("two rows at time 1")));
    obs.points = {Obs(1, "GPP", 1)};
    EXPECT_THAT([&] { CompareWithOutput(Output(3), obs, std::nullopt, {}); },
                ::testing::ThrowsMessage<ESiteDataError>(HasSubstr("no quantity GPP")));
}

TEST_F(Compare, PairsReadBackAsWritten) {
    ObservationSet obs;
    obs.points = {Obs(2, "Ps", 31, 0.25), Obs(4, "NEP", -1.5)};
    const Comparison c = CompareWithOutput(Output(5), obs, ModelCalendar({2013, 1, 1}), {});
    const std::string text = FormatComparisonPairs(c);
    EXPECT_THAT(text, HasSubstr("variable,units,time,date,model,observed,sd\r\n"
                                "Ps,g C m-2 day-1,0,2012-12-31,10,,\r\n"));
    EXPECT_THAT(text, HasSubstr("Ps,g C m-2 day-1,2,2013-01-02,30,31,0.25\r\n"));
    const Comparison back = ParseComparisonPairs(text, "pairs.csv");
    ASSERT_EQ(back.variables.size(), 2u);
    for (std::size_t v = 0; v < 2; ++v) {
        ASSERT_EQ(back.variables[v].points.size(), c.variables[v].points.size());
        for (std::size_t i = 0; i < c.variables[v].points.size(); ++i) {
            const ComparedPoint& a = c.variables[v].points[i];
            const ComparedPoint& b = back.variables[v].points[i];
            EXPECT_EQ(a.time, b.time);
            EXPECT_EQ(a.label, b.label);
            EXPECT_EQ(a.model, b.model);
            EXPECT_EQ(std::isnan(a.observed), std::isnan(b.observed));
            if (!std::isnan(a.observed)) {
                EXPECT_EQ(a.observed, b.observed);
            }
        }
    }
    EXPECT_THROW(ParseComparisonPairs("a,b\n", "x.csv"), ESiteDataError);

    // Names and units of observation files may hold commas, quotes and blanks at their ends.
    const std::string odd =
        "variable,units,time,date,model,observed,sd\r\n"
        "\"E,\"\"T\"\"\",\" mm H2O \",1,2013-01-01,2,3,\r\n";
    const std::string written = FormatComparisonPairs(ParseComparisonPairs(odd, "odd.csv"));
    EXPECT_EQ(written, odd);
}

TEST_F(Compare, OutputReaderRefusesOtherFilesAndBrokenRows) {
    struct Case {
        std::string text;
        long line;
        const char* says;
    };
    const std::string good = OutputFileText({{1, {}}});
    const std::vector<std::string> lines = SplitCrlf(good);
    const std::string head = lines[0] + "\r\n" + lines[1] + "\r\n";
    const std::string row = lines[2];
    const Case cases[] = {
        {"", 0, "empty"},
        {"Time                      CO2 Atm\r\ndays ml m-3\r\n1 2\r\n", 1, "heading 3 is ''"},
        {head + row.substr(0, 26 * 100) + "\r\n", 3, "ends after 100 of its 227 numbers"},
        {head + row + " 7\r\n", 3, "more than its 227 numbers"},
    };
    for (const Case& c : cases) {
        const std::string path = dir.File("bad.out");
        WriteBytes(path, c.text);
        try {
            ReadOutputRows(path, [](double, const double*) {});
            ADD_FAILURE() << c.says;
        } catch (const ESiteDataError& e) {
            EXPECT_THAT(e.Message(), HasSubstr(c.says));
            EXPECT_EQ(e.Line(), c.line);
        }
    }
    // Blank lines are not rows.
    const std::string path = dir.File("blank.out");
    WriteBytes(path, good + "\r\n   \r\n");
    EXPECT_EQ(ReadOutputRows(path, [](double, const double*) {}), 1);
}

}  // namespace
}  // namespace tesmo::testing
