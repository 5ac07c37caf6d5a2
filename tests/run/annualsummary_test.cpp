/*
 * Tests the annual summary built from a model output file. SummariseOutputFile reads the two
 * header lines and the rows, splits the rows into years, and gives each year its year-end totals,
 * maxima, means and element balances. FormatSummaryTable and FormatSummaryJson then render those
 * figures. The fixture writes the files itself: two header lines, then rows of fixed 26-character
 * fields ending in CRLF, in which every column is zero unless a test names it. Key finds a
 * figure's position in SummaryColumns, so each AnnualRow value is read by key. Read errors come
 * back as EInOutError carrying the file name and line.
 */
#include "run/annualsummary.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "fileio/numtext.h"
#include "model/catalogue.h"
#include "model/exceptions.h"
#include "model/output_columns.h"
#include "support/test_support.h"

namespace tesmo {
namespace {

using ::testing::HasSubstr;
using testing::TempDir;
using testing::WriteBytes;

// Writes output-file rows in which only the named states and processes are non-zero.
class AnnualSummaryTest : public ::testing::Test {
  protected:
    // Both header lines hold one field per output column, each 25 wide plus a space. Their text is
    // placeholder.
    std::string Header() const {
        std::string names, units;
        for (int k = 0; k < kOutputColumns; ++k) {
            names += PadLeft("Name", 25) + " ";
            units += PadLeft("unit", 25) + " ";
        }
        return names + "\r\n" + units + "\r\n";
    }

    // Column 0 holds the time, and each named symbol goes to the column OutputColumnOf gives it.
    // Every field is 26 characters, the padded number and a space. The bad-file test relies on
    // this width when it cuts and overwrites fields by offset.
    std::string Row(double time, const std::map<std::string, double>& values) const {
        std::vector<double> row(kOutputColumns, 0.0);
        row[0] = time;
        for (const auto& [symbol, v] : values)
            row[static_cast<std::size_t>(OutputColumnOf(symbol))] = v;
        std::string text;
        for (double v : row)
            text += PadLeft(FormatSci13(v), 25) + " ";
        return text + "\r\n";
    }

    // An unknown key adds a failure but still returns 0, so the test goes on and reads the first
    // column instead of indexing out of range.
    std::size_t Key(const char* key) const {
        const auto& c = SummaryColumns();
        for (std::size_t k = 0; k < c.size(); ++k) {
            if (std::string(c[k].key) == key) return k;
        }
        ADD_FAILURE() << key;
        return 0;
    }

    // Each test writes its output files under this directory.
    TempDir dir;
};

TEST_F(AnnualSummaryTest, SplitsYearsWhereTheDayCounterFallsBackAndTakesYearEndTotals) {
    // A first year from the run's start at time 1, then the row after the reset: the day counter
    // is already 2 there, because the same evaluation that reset it also counted the day.
    const std::string path = dir.File("run.out");
    // Year 1 is the rows at times 1 to 3, where Jday rises. At time 4, Jday falls from 3 to 2 and
    // year 2 begins. PsT is a running total, so gpp is the last row's 9, not the sum 14. lai_max
    // is the largest LAI, 4, and c_plant_mean is (100 + 200 + 300) / 3 = 200.
    WriteBytes(path, Header() + Row(1, {{"Jday", 1}, {"PsT", 0}, {"LAI", 0.5}, {"CTP", 100}}) +
                         Row(2, {{"Jday", 2}, {"PsT", 5}, {"LAI", 4.0}, {"CTP", 200}}) +
                         Row(3, {{"Jday", 3}, {"PsT", 9}, {"LAI", 1.0}, {"CTP", 300}}) +
                         Row(4, {{"Jday", 2}, {"PsT", 0.5}, {"LAI", 0.2}, {"CTP", 10}}) +
                         Row(5, {{"Jday", 3},
                                 {"PsT", 1.5},
                                 {"LAI", 0.3},
                                 {"CTP", 30},
                                 {"NminT", -0.25},
                                 {"QgT", 400}}) +
                         "\r\n");  // a trailing blank line is no row
    const AnnualSummary s = SummariseOutputFile(path);
    ASSERT_EQ(s.years.size(), 2u);

    const AnnualRow& y1 = s.years[0];
    EXPECT_EQ(y1.year, 1);
    EXPECT_EQ(y1.from, 1.0);
    EXPECT_EQ(y1.to, 3.0);
    EXPECT_EQ(y1.rows, 3);
    EXPECT_EQ(y1.values[Key("gpp")], 9.0);
    EXPECT_EQ(y1.values[Key("lai_max")], 4.0);
    EXPECT_DOUBLE_EQ(y1.values[Key("c_plant_mean")], 200.0);

    // Year 2's figures come from its own rows only. gpp 1.5 is the time-5 total, and c_plant_mean
    // is (10 + 30) / 2 = 20. NminT and QgT are zero until the last row, so they give the year-end
    // −0.25 and 400.
    const AnnualRow& y2 = s.years[1];
    EXPECT_EQ(y2.from, 3.0);  // the counter started at the end of the first year
    EXPECT_EQ(y2.to, 5.0);
    EXPECT_EQ(y2.values[Key("gpp")], 1.5);
    EXPECT_EQ(y2.values[Key("lai_max")], 0.3);
    EXPECT_DOUBLE_EQ(y2.values[Key("c_plant_mean")], 20.0);
    EXPECT_EQ(y2.values[Key("net_n_min")], -0.25);
    EXPECT_EQ(y2.values[Key("discharge")], 400.0);
}

TEST_F(AnnualSummaryTest, AnAppendedRunStartsANewYearAndEndOnlyOutputGivesOne) {
    const std::string path = dir.File("appended.out");
    // Both rows have time 366 and Jday 366, and neither falls, so they stay one year even though
    // PsT drops from 1200 to 1100.
    WriteBytes(path, Header() + Row(366, {{"Jday", 366}, {"PsT", 1200}}) +
                         Row(366, {{"Jday", 366}, {"PsT", 1100}}));
    const AnnualSummary s = SummariseOutputFile(path);
    ASSERT_EQ(s.years.size(), 1u);  // equal times and day counters: the same year

    // Here Jday rises from 365 to 400 but the time falls from 1462 to 10, as when a second run is
    // appended. That too starts a year, whose gpp is the second run's own total of 30.
    WriteBytes(path, Header() + Row(1462, {{"Jday", 365}, {"PsT", 1200}}) +
                         Row(10, {{"Jday", 400}, {"PsT", 30}}));
    const AnnualSummary t = SummariseOutputFile(path);
    ASSERT_EQ(t.years.size(), 2u);
    // Both tests' from values fit the first row's time less its day counter plus one: 4 − 2 + 1 =
    // 3 in the first test, 1462 − 365 + 1 = 1098 here.
    EXPECT_EQ(t.years[0].from, 1098.0);
    EXPECT_EQ(t.years[1].values[Key("gpp")], 30.0);
}

TEST_F(AnnualSummaryTest, BadFilesAreNamedWithTheirLine) {
    const std::string path = dir.File("bad.out");
    struct Case {
        std::string bytes;
        std::string message;
        long line;
    };
    std::string shortRow = Row(2, {{"Jday", 2}});
    shortRow.erase(shortRow.size() - 2 - 26);  // drop the last field
    std::string word = Row(2, {{"Jday", 2}});
    word.replace(26 * 3 + 10, 3, "abc");
    // Numbers of 64 characters are the longest that any reader takes.
    const std::string rest = Row(2, {{"Jday", 2}}).substr(26);
    // The time field becomes a 64-character number, 63 zeros and a 2, which still reads. tooLong
    // has 65 characters and must fail on its own line, 4.
    const std::string longest = std::string(63, '0') + "2 " + rest;
    const std::string tooLong = std::string(64, '0') + "2 " + rest;
    const std::vector<Case> cases = {
        {"", "The output file is empty", 1},
        {"names only\r\n", "The output file has no units line", 2},
        {Header() + Row(1, {{"Jday", 1}}) + shortRow, "Expected 227 values in a row, found 226", 4},
        {Header() + word, "Invalid numeric input", 3},
        {Header() + longest + tooLong, "Invalid numeric input", 4},
    };
    for (const Case& c : cases) {
        WriteBytes(path, c.bytes);
        try {
            SummariseOutputFile(path);
            // Reaching here means nothing was thrown; the message names the case.
            ADD_FAILURE() << c.message;
        } catch (const EInOutError& e) {
            EXPECT_EQ(e.Message(), c.message);
            EXPECT_EQ(e.FileName(), path);
            EXPECT_EQ(e.Line(), c.line) << c.message;
        }
    }
    // A file that does not exist fails with the same exception type.
    EXPECT_THROW(SummariseOutputFile(dir.File("missing.out")), EInOutError);
}

TEST_F(AnnualSummaryTest, ClosesEachYearsBalanceOverItsRows) {
    // Year 1 (times 1 to 3) conserves mass: carbon from photosynthesis less respiration,
    // nitrogen from deposition (the drivers of each row over the time since the row before:
    // 2 x 0.25 + 1 x 0.5) and fixation less leaching, water from precipitation less
    // interception, evapotranspiration and discharge. Year 2 gains 0.5 g C from nowhere; its
    // first row's totals are its own start, whatever they hold. Year 3 has one row.
    const std::string path = dir.File("run.out");
    // Year 1 carbon goes from Cl 100 to Cl 95 plus Ch 10, a change of 5, which equals PsT 8 less
    // RPT 2 and RST 1; throughput is 8 + 2 + 1 = 11. Nitrogen goes from 10 to 11: deposition 1
    // plus fixation 0.5 less leaching 0.5, throughput 2. The first row's DNH4 of 9 counts for
    // nothing, as no time precedes it. Water: 210 − 200 = 20 − 2 − 6 − 2, throughput 30.
    WriteBytes(
        path,
        Header() + Row(1, {{"Jday", 1}, {"Cl", 100}, {"Nnh4", 10}, {"Wr", 200}, {"DNH4", 9}}) +
            Row(3, {{"Jday", 3},
                    {"Cl", 95},
                    {"Ch", 10},
                    {"PsT", 8},
                    {"RPT", 2},
                    {"RST", 1},
                    {"Nnh4", 10.25},
                    {"Nno3", 0.25},
                    {"DNH4", 0.125},
                    {"DNO3", 0.125},
                    {"Wr", 205},
                    {"Ws", 5},
                    {"PptT", 20},
                    {"PptIT", 2},
                    {"EtT", 6},
                    {"QgT", 2}}) +
            Row(4, {{"Jday", 4},
                    {"Cl", 95},
                    {"Ch", 10},
                    {"PsT", 8},
                    {"RPT", 2},
                    {"RST", 1},
                    {"Nnh4", 11},
                    {"Nno3", 0},
                    {"DNO3", 0.5},
                    {"UnfixT", 0.5},
                    {"QnT", 0.5},
                    {"Wr", 210},
                    {"PptT", 20},
                    {"PptIT", 2},
                    {"EtT", 6},
                    {"QgT", 2}}) +
            Row(5, {{"Jday", 2}, {"Cl", 300}, {"PsT", 1}}) +
            Row(6, {{"Jday", 3}, {"Cl", 302.5}, {"PsT", 3}}) + Row(7, {{"Jday", 1}, {"Cl", 1}}));
    const AnnualSummary s = SummariseOutputFile(path);
    ASSERT_EQ(s.years.size(), 3u);
    const auto& y1 = s.years[0].balance;
    const auto& y2 = s.years[1].balance;
    EXPECT_EQ(y1[0].closure, 0);
    EXPECT_EQ(y1[0].throughput, 11);
    EXPECT_EQ(y1[1].closure, 0);
    EXPECT_EQ(y1[1].throughput, 2);
    EXPECT_EQ(y1[2].closure, 0);
    EXPECT_EQ(y1[2].throughput, 30);
    // Year 2 starts from its own first row, Cl 300 and PsT 1. Storage rises 2.5 against a PsT rise
    // of 2, so closure is 0.5 and relative is 0.5 / 2 = 0.25.
    EXPECT_EQ(y2[0].closure, 0.5);
    EXPECT_EQ(y2[0].Relative(), 0.25);
    // Nitrogen moves nothing in year 2, and Relative() gives 0 there, not the NaN of 0/0.
    EXPECT_EQ(y2[1].closure, 0);
    EXPECT_EQ(y2[1].Relative(), 0);
    // A one-row year has no interval to balance, so every element's closure and relative are NaN.
    // The table shows them as - and the JSON as null.
    for (const YearBalance& b : s.years[2].balance)
        EXPECT_TRUE(std::isnan(b.closure) && std::isnan(b.Relative()));

    const std::string table = FormatSummaryTable(s);
    EXPECT_THAT(table, HasSubstr("C closure  N closure  W closure"));
    EXPECT_THAT(table, HasSubstr("rel.       rel.       rel."));
    EXPECT_THAT(table, HasSubstr("0.25          0          0\n"));
    EXPECT_THAT(table, HasSubstr("-          -          -\n"));
    const std::string json = FormatSummaryJson(s);
    EXPECT_THAT(json, HasSubstr("\"balance\": {\"carbon\": {\"closure\": 0.5, \"throughput\": "
                                "2, \"relative\": 0.25}, \"nitrogen\": {\"closure\": 0,"));
    EXPECT_THAT(json, HasSubstr("\"water\": {\"closure\": null, \"throughput\": null, "
                                "\"relative\": null}}}"));
}

TEST_F(AnnualSummaryTest, MeansOfValuesNearTheLargestDoubleStayFinite) {
    const std::string path = dir.File("huge.out");
    // Four values of 1.7e308 sum past the largest double, so a plain running sum would reach
    // infinity. The mean must still come out as 1.7e308. The alternating CTS values must give
    // about 0, not NaN.
    const double big = 1.7e308;
    WriteBytes(path, Header() + Row(1, {{"Jday", 1}, {"CTP", big}, {"CTS", big}}) +
                         Row(2, {{"Jday", 2}, {"CTP", big}, {"CTS", -big}}) +
                         Row(3, {{"Jday", 3}, {"CTP", big}, {"CTS", big}}) +
                         Row(4, {{"Jday", 4}, {"CTP", big}, {"CTS", -big}}));
    const AnnualSummary s = SummariseOutputFile(path);
    ASSERT_EQ(s.years.size(), 1u);
    EXPECT_DOUBLE_EQ(s.years[0].values[Key("c_plant_mean")], big);
    EXPECT_NEAR(s.years[0].values[Key("c_soil_mean")], 0.0, big * 1e-15);
}

TEST_F(AnnualSummaryTest, JsonWritesNonFiniteFiguresAsNull) {
    // The year is built by hand, bypassing the file reader, so that infinities and NaN reach from
    // and the figures.
    AnnualRow year;
    year.year = 1;
    year.from = -HUGE_VAL;
    year.to = 2;
    year.rows = 2;
    year.values.assign(SummaryColumns().size(), 1.5);
    year.values[Key("gpp")] = HUGE_VAL;
    year.values[Key("nep")] = std::nan("");
    // JSON has no literal for infinity or NaN, so each non-finite value must be written as null.
    const std::string json = FormatSummaryJson(AnnualSummary{SummaryColumns(), {year}});
    EXPECT_THAT(json, HasSubstr("\"from\": null, \"to\": 2"));
    EXPECT_THAT(json, HasSubstr("\"gpp\": null, \"npp\": 1.5, \"nep\": null"));
    EXPECT_THAT(json, ::testing::Not(HasSubstr("inf")));
    EXPECT_THAT(json, ::testing::Not(HasSubstr("nan")));
}

TEST_F(AnnualSummaryTest, TableIsAlignedAndJsonCarriesEveryFigure) {
    const std::string path = dir.File("run.out");
    WriteBytes(path, Header() + Row(1, {{"Jday", 1}}) +
                         Row(2, {{"Jday", 2}, {"PsT", 1234.56}, {"NepT", -12.34}}));
    const AnnualSummary s = SummariseOutputFile(path);

    const std::string table = FormatSummaryTable(s);
    std::vector<std::string> lines;
    // Only '\n'-terminated pieces are collected, so a table ending in a newline splits into
    // exactly its lines.
    for (std::size_t a = 0, b; (b = table.find('\n', a)) != std::string::npos; a = b + 1) {
        lines.push_back(table.substr(a, b - a));
    }
    ASSERT_EQ(lines.size(), 3u);  // titles, units, one year
    // Equal lengths of the title, unit and year lines show that every column is padded to one
    // width.
    EXPECT_EQ(lines[0].size(), lines[2].size());
    EXPECT_EQ(lines[1].size(), lines[2].size());
    // The table shows these figures with one decimal, 1234.6 and −12.3, while the JSON keeps all
    // digits.
    EXPECT_THAT(lines[2], HasSubstr("1234.6"));
    EXPECT_THAT(lines[2], HasSubstr("-12.3"));

    const std::string json = FormatSummaryJson(s);
    EXPECT_THAT(json, HasSubstr("\"gpp\": 1234.56"));
    EXPECT_THAT(json, HasSubstr("\"nep\": -12.34"));
    EXPECT_THAT(json, HasSubstr("\"from\": 1, \"to\": 2, \"rows\": 2"));
    // An empty summary still yields a years array, with no entries.
    EXPECT_THAT(FormatSummaryJson(AnnualSummary{SummaryColumns(), {}}), HasSubstr("\"years\": []"));
}

}  // namespace
}  // namespace tesmo
