// Driver files: reading them whole into a series, the cursor that gives the drivers at a time,
// and the writer.
#include <gtest/gtest.h>

#include "file_fixture.h"
#include "fileio/drivercursor.h"
#include "fileio/driverfile.h"
#include "fileio/driverseries.h"
#include "fileio/numtext.h"
#include "model/catalogue.h"
#include "model/exceptions.h"

namespace tesmo {
namespace {

using testing::FileTest;
using testing::ReadBytes;
using testing::SplitCrlf;
using testing::WriteBytes;

constexpr int kDrivers = 18;

struct Row {
    double time;
    double scale;  // driver i holds scale * i
};

// A row's text: the time and the drivers, separated by single blanks.
std::string RowText(const Row& r) {
    std::string text = FormatGeneral(r.time);
    for (int i = 1; i <= kDrivers; ++i)
        text.append(1, ' ').append(FormatGeneral(r.scale * i));
    return text;
}

// Two header lines and one line per row.
std::string Text(const std::vector<Row>& rows, const std::string& eol = "\r\n") {
    std::string text = "Time names...." + eol + "days units..." + eol;
    for (const auto& r : rows)
        text += RowText(r) + eol;
    return text;
}

class DriverSeriesTest : public FileTest {
  protected:
    std::shared_ptr<const DriverSeries> Read(const std::string& text) {
        WriteBytes(File("d.drr"), text);
        return ReadDriverSeries(File("d.drr"));
    }

    // The rows read, as (time, scale); checks that every driver agrees with the scale.
    std::vector<std::pair<double, double>> Rows(const std::string& text) {
        const auto series = Read(text);
        std::vector<std::pair<double, double>> rows;
        for (std::size_t r = 0; r < series->Rows(); ++r) {
            const double* v = series->Values(r);
            for (int i = 2; i <= kDrivers; ++i)
                EXPECT_DOUBLE_EQ(v[i - 1], v[0] * i) << "row " << r << " driver " << i;
            rows.emplace_back(series->Time(r), v[0]);
        }
        return rows;
    }

    // The error reading `text` raises.
    EInOutError ErrorOf(const std::string& text) {
        try {
            Read(text);
        } catch (const EInOutError& e) {
            return e;
        }
        ADD_FAILURE() << "no error";
        return EInOutError("none");
    }
};

// A cursor over a series, asked as a run asks.
class Cursor {
  public:
    explicit Cursor(std::shared_ptr<const DriverSeries> series, double stopTime = 10)
        : series_(std::move(series)), cursor_(*series_), stop_(stopTime) {}

    // The drivers at `t`, as multiples of i (checks that every driver agrees).
    double At(double t) {
        cursor_.Get(table_, t, stop_);
        const double scale = table_[1].value;
        for (int i = 2; i <= kDrivers; ++i)
            EXPECT_DOUBLE_EQ(table_[i].value, scale * i) << "driver " << i << " at " << t;
        return scale;
    }
    void Restart() { cursor_.Restart(); }

  private:
    std::shared_ptr<const DriverSeries> series_;
    DriverCursor cursor_;
    double stop_;
    DriverTable table_ = TheCatalogue().drive;
};

std::shared_ptr<const DriverSeries> SeriesOf(const std::vector<Row>& rows) {
    auto series = std::make_shared<DriverSeries>(kDrivers);
    for (const Row& r : rows) {
        double values[kDrivers];
        for (int i = 1; i <= kDrivers; ++i)
            values[i - 1] = r.scale * i;
        series->AddRow(r.time, values);
    }
    return series;
}

TEST(DriverCursor, StepsRampsAndTimesOutsideTheRows) {
    struct Case {
        std::vector<Row> rows;
        std::vector<std::pair<double, double>> requests;  // time, expected scale
    };
    const Case cases[] = {
        {{{1, 1}, {5, 10}}, {{0.5, 1}, {1, 1}, {3, 1}, {4.999, 1}, {5, 10}, {19, 10}, {25, 10}}},
        {{{1, 1}, {-5, 10}}, {{0.5, 1}, {3, 5.5}, {4, 7.75}, {5, 10}, {7, 10}}},
        {{{1, 1}, {-5, 10}, {8, 3}}, {{2, 3.25}, {6, 10}, {8, 3}, {100, 3}}},
        {{{-2, 4}, {-4, 8}}, {{1, 4}, {3, 6}, {4, 8}}},  // a first row with a negative time
        // An earlier request extends the ramp's line rather than going back.
        {{{1, 1}, {-5, 10}}, {{3, 5.5}, {2, 3.25}}},
    };
    for (const auto& c : cases) {
        Cursor cursor(SeriesOf(c.rows));
        for (const auto& [t, expected] : c.requests)
            EXPECT_DOUBLE_EQ(cursor.At(t), expected) << "at " << t;
    }
}

TEST(DriverCursor, EndOfDataAlwaysEndsTheSearch) {
    for (double stop : {0.0, -3.0, 2.0}) {
        SCOPED_TRACE(stop);
        Cursor cursor(SeriesOf({{1, 1}, {2, 2}}), stop);
        EXPECT_EQ(cursor.At(5), 2);
        EXPECT_EQ(cursor.At(1e12), 2);
        EXPECT_EQ(cursor.At(1e300), 2);
    }
}

TEST(DriverCursor, RestartReadsFromTheTop) {
    Cursor cursor(SeriesOf({{1, 1}, {5, 5}, {9, 9}}), 100);
    EXPECT_EQ(cursor.At(9), 9);
    EXPECT_EQ(cursor.At(2), 9);  // no going back without a restart
    cursor.Restart();
    EXPECT_EQ(cursor.At(2), 1);
    EXPECT_EQ(cursor.At(6), 5);
}

TEST(DriverCursor, NoRowsGiveZeros) {
    Cursor cursor(SeriesOf({}), 0);
    EXPECT_EQ(cursor.At(1), 0);
    EXPECT_EQ(cursor.At(400), 0);
}

TEST(DriverCursor, CursorsOnOneSeriesAreIndependent) {
    const auto series = SeriesOf({{1, 1}, {5, 5}, {9, 9}});
    Cursor a(series, 100);
    Cursor b(series, 100);
    EXPECT_EQ(a.At(9), 9);
    EXPECT_EQ(b.At(2), 1);
    EXPECT_EQ(a.At(10), 9);
    EXPECT_EQ(b.At(5), 5);
}

TEST_F(DriverSeriesTest, ReadsEveryRowWithAnyLineEnd) {
    for (const char* eol : {"\r\n", "\n", "\r"}) {
        SCOPED_TRACE(eol[0] == '\n' ? "LF" : eol[1] ? "CR LF" : "CR");
        EXPECT_EQ(Rows(Text({{1, 1}, {-3, 3}, {5, 2}}, eol)),
                  (std::vector<std::pair<double, double>>{{1, 1}, {-3, 3}, {5, 2}}));
    }
    // The last row without a line end, tabs and trailing blanks, blank lines between rows, and
    // a character of code 26 ending the file.
    const std::string text = Text({{1, 1}}) + "\r\n  \t \r\n" + RowText({2, 2}) + " \t  \r\n" +
                             RowText({3, 3}) + "\x1a" + RowText({4, 4});
    EXPECT_EQ(Rows(text), (std::vector<std::pair<double, double>>{{1, 1}, {2, 2}, {3, 3}}));
}

TEST_F(DriverSeriesTest, AZeroRowEndsTheDataButATimeZeroRowWithAValueDoesNot) {
    EXPECT_TRUE(Read(Text({{0, 0}, {7, 1}}))->Empty());  // the rows after it are not read
    EXPECT_EQ(Rows(Text({{1, 1}, {0, 0}}) + "junk that is never read\r\n"),
              (std::vector<std::pair<double, double>>{{1, 1}}));

    std::string zeroTimeRow = "0";
    for (int i = 1; i < kDrivers; ++i)
        zeroTimeRow += " 0";
    const auto series = Read(Text({}) + zeroTimeRow + " 2.5\r\n" + RowText({7, 1}) + "\r\n");
    ASSERT_EQ(series->Rows(), 2u);
    EXPECT_EQ(series->Time(0), 0);
    EXPECT_EQ(series->Values(0)[17], 2.5);
    EXPECT_EQ(series->Time(1), 7);
}

TEST_F(DriverSeriesTest, HeaderOnlyAndEmptyFilesHaveNoRowsAndAreRefusedForARun) {
    for (const std::string& text : {std::string(), std::string("Time\r\n"), Text({})}) {
        const auto series = Read(text);
        EXPECT_TRUE(series->Empty());
        try {
            RequireDriverData(*series);
            ADD_FAILURE() << "no error";
        } catch (const EInOutError& e) {
            EXPECT_EQ(e.Message(), "Driver file has no data rows");
            EXPECT_EQ(e.FileName(), File("d.drr"));
        }
    }
    EXPECT_NO_THROW(RequireDriverData(*Read(Text({{1, 1}}))));
}

TEST_F(DriverSeriesTest, ABadRowNamesItsMessageLineAndField) {
    struct Case {
        const char* name;
        std::string row;
        const char* message;
        int field;
    };
    std::string tooFew = "5";
    for (int i = 1; i < kDrivers; ++i)
        tooFew.append(1, ' ').append(std::to_string(i));
    const Case cases[] = {
        {"a value missing", tooFew, "Missing value", 19},
        {"only the time", "5", "Missing value", 2},
        {"a value too many", RowText({5, 1}) + " 99", "Extra value", 20},
        {"a comma", "5 1 2 3 4 5 6 1,5 8", "Invalid numeric input", 8},
        {"nan", "5 1 2 nan", "Invalid numeric input", 4},
        {"inf", "inf", "Invalid numeric input", 1},
        {"70 digits", "5 " + std::string(70, '9'), "Invalid numeric input", 2},
        {"not text", "5 1 \x80\xff", "Invalid numeric input", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The bad row is the second data row, on line 4; a good one follows.
        const EInOutError e = ErrorOf(Text({{1, 1}}) + c.row + "\r\n" + RowText({9, 1}) + "\r\n");
        EXPECT_EQ(e.Message(), c.message);
        EXPECT_EQ(e.FileName(), File("d.drr"));
        EXPECT_EQ(e.Line(), 4);
        EXPECT_EQ(e.Field(), c.field);
    }
    // A file that ends inside its last row.
    const EInOutError cut = ErrorOf(Text({{1, 1}}) + "5 5 10");
    EXPECT_EQ(cut.Message(), "Missing value");
    EXPECT_EQ(cut.Line(), 4);
    EXPECT_EQ(cut.Field(), 4);
}

TEST_F(DriverSeriesTest, AMissingFileIsItsOwnError) {
    try {
        ReadDriverSeries(File("none.drr"));
        FAIL() << "no error";
    } catch (const EMissingDriverFile& e) {
        EXPECT_EQ(e.Message(), "File not found");
        EXPECT_EQ(e.FileName(), File("none.drr"));
    }
}

TEST_F(DriverSeriesTest, HugeHeaderLineIsSkipped) {
    EXPECT_EQ(Rows(std::string(10 << 20, 'x') + "\r\nunits\r\n" + RowText({1, 2}) + "\r\n"),
              (std::vector<std::pair<double, double>>{{1, 2}}));
}

TEST_F(DriverSeriesTest, WrittenLayoutReadsBack) {
    DriverTable drive = TheCatalogue().drive;
    for (int i = 1; i <= kDrivers; ++i)
        drive[i].value = -0.001 * i;
    DriverFileWriter writer(File("w.drr"));
    writer.WriteRow(42.5, drive);
    // Each row is on disk as soon as it is complete.
    EXPECT_EQ(SplitCrlf(ReadBytes(File("w.drr"))).size(), 3u);
    writer.WriteRow(365, drive);
    writer.Close();

    const std::string bytes = ReadBytes(File("w.drr"));
    const auto lines = SplitCrlf(bytes);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
    for (const auto& line : lines)
        EXPECT_EQ(line.size(), 19u * 26);
    EXPECT_EQ(lines[0].substr(0, 52), PadRight("Time", 26) + PadRight(drive[1].name, 26));
    EXPECT_EQ(lines[1].substr(0, 52), PadRight("days", 26) + PadRight(drive[1].units, 26));
    EXPECT_EQ(lines[2].substr(0, 52), "4.250000000000E+001       -1.000000000000E-003      ");
    EXPECT_EQ(lines[3].substr(0, 26), "3.650000000000E+002       ");

    const auto series = ReadDriverSeries(File("w.drr"));
    ASSERT_EQ(series->Rows(), 2u);
    EXPECT_EQ(series->Time(0), 42.5);
    EXPECT_EQ(series->Values(0)[17], -0.018);
    EXPECT_EQ(series->Time(1), 365);

    // A new driver file of the main window: one row of zeros, which reads as no data.
    DriverFileWriter fresh(File("new.drr"));
    fresh.WriteRow(0, TheCatalogue().drive);
    fresh.Close();
    EXPECT_TRUE(ReadDriverSeries(File("new.drr"))->Empty());
}

}  // namespace
}  // namespace tesmo
