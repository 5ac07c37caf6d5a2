/*
 * Tests the driver file routines that work through the model state `m`: opening, reading a line,
 * giving the drivers at a time, writing and closing. Every test file gives driver i of a row the
 * value scale × i, so At reduces a row to one number and checks each driver against it.
 * GetCurrentDrivers keeps its place in m.PrevDriverTime and m.NextDriverTime and the pending row
 * in m.NextDriverRow. Zeroing the two times makes the next request read from the top.
 */
#include "fileio/driverfile.h"

#include <gtest/gtest.h>

#include "file_fixture.h"
#include "fileio/numtext.h"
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

class DriverFileTest : public FileTest {
  protected:
    // Two header lines and one row per entry, numbers separated by single blanks.
    std::string Text(const std::vector<Row>& rows, const std::string& eol = "\r\n") {
        std::string text = "Time names...." + eol + "days units..." + eol;
        for (const auto& r : rows) {
            text += FormatGeneral(r.time);
            for (int i = 1; i <= kDrivers; ++i)
                text.append(1, ' ').append(FormatGeneral(r.scale * i));
            text += eol;
        }
        return text;
    }

    void Open(const std::string& text) {
        WriteBytes(File("d.drr"), text);
        ASSERT_TRUE(OpenDriverFile(m, File("d.drr"), kDrivers, m.drive, false));
        // Zeroing both times makes the first request after an open start at the file's first row.
        m.PrevDriverTime = m.NextDriverTime = 0;
    }

    // The drivers at `t`, as multiples of i (checks that every driver agrees).
    double At(double t) {
        GetCurrentDrivers(m, m.drive, t);
        // Driver 1 holds 1 × scale, so its value is the scale itself.
        const double scale = m.drive[1].value;
        for (int i = 2; i <= kDrivers; ++i)
            EXPECT_DOUBLE_EQ(m.drive[i].value, scale * i) << "driver " << i << " at " << t;
        return scale;
    }
};

// A negative row time marks a ramp, reached at the absolute time: values move linearly from the
// previous row's to that row's. In {1,1},{-5,10}, the value at t = 3 is 1 + (3 − 1)/(5 − 1) × 9 =
// 5.5. Positive times are steps, and the first row covers earlier times. The last row holds even
// past StopTime 10.
TEST_F(DriverFileTest, StepsRampsAndTimesOutsideTheRows) {
    struct Case {
        std::vector<Row> rows;
        std::vector<std::pair<double, double>> requests;  // time, expected scale
    };
    const Case cases[] = {
        {{{1, 1}, {5, 10}}, {{0.5, 1}, {1, 1}, {3, 1}, {4.999, 1}, {5, 10}, {19, 10}, {25, 10}}},
        {{{1, 1}, {-5, 10}}, {{0.5, 1}, {3, 5.5}, {4, 7.75}, {5, 10}, {7, 10}}},
        {{{1, 1}, {-5, 10}, {8, 3}}, {{2, 3.25}, {6, 10}, {8, 3}, {100, 3}}},
        {{{-2, 4}, {-4, 8}}, {{1, 4}, {3, 6}, {4, 8}}},  // a first row with a negative time
    };
    m.StopTime = 10;
    for (const auto& c : cases) {
        Open(Text(c.rows));
        for (const auto& [t, expected] : c.requests)
            EXPECT_DOUBLE_EQ(At(t), expected) << "at " << t;
        CloseDriverFile(m);
    }
}

TEST_F(DriverFileTest, EndOfDataAlwaysEndsTheSearch) {
    // Whatever StopTime is, even 0 or negative, running out of rows ends the search, and the last
    // row holds up to t = 1e300.
    for (double stop : {0.0, -3.0, 2.0}) {
        SCOPED_TRACE(stop);
        m.StopTime = stop;
        Open(Text({{1, 1}, {2, 2}}));
        EXPECT_EQ(At(5), 2);
        EXPECT_EQ(At(1e12), 2);
        EXPECT_EQ(At(1e300), 2);
        CloseDriverFile(m);
    }
}

TEST_F(DriverFileTest, RewindAfterResetReadsFromTheTop) {
    m.StopTime = 100;
    Open(Text({{1, 1}, {5, 5}, {9, 9}}));
    EXPECT_EQ(At(9), 9);
    EXPECT_EQ(At(2), 9);  // no going back without a reset
    // Zeroing both driver times is the reset that lets a smaller time be read from the top again.
    m.PrevDriverTime = m.NextDriverTime = 0;
    EXPECT_EQ(At(2), 1);
    EXPECT_EQ(At(6), 5);
}

// NextDriverRow is loaded with 3 × i beforehand. The new file holds only a row of zeros at time 0,
// which reads as no data, so requests at 1 and 400 still return scale 3.
TEST_F(DriverFileTest, NewFileOfZerosReadsAsNoData) {
    for (int i = 1; i <= kDrivers; ++i) {
        m.drive[i].value = 0;
        m.NextDriverRow[i].value = 3 * i;
    }
    ASSERT_TRUE(OpenDriverFile(m, File("new.drr"), kDrivers, m.drive, true));
    EXPECT_TRUE(WriteDriverFile(m, 0, kDrivers, m.drive));
    CloseDriverFile(m);

    ASSERT_TRUE(OpenDriverFile(m, File("new.drr"), kDrivers, m.drive, false));
    double t = -1;
    EXPECT_FALSE(ReadDriverLine(m, t, kDrivers, m.drive));
    EXPECT_EQ(t, -1);
    m.StopTime = 0;
    m.PrevDriverTime = m.NextDriverTime = 0;
    EXPECT_EQ(At(1), 3);  // the values the row buffer held
    EXPECT_EQ(At(400), 3);
}

TEST_F(DriverFileTest, ZeroRowEndsDataButATimeZeroRowWithAValueDoesNot) {
    double t = -1;
    DriverTable row{};
    Open(Text({{0, 0}, {7, 1}}));
    EXPECT_FALSE(ReadDriverLine(m, t, kDrivers, row));  // the rows after it are skipped
    EXPECT_TRUE(m.DriverFile.Eof());
    EXPECT_EQ(t, -1);

    std::string zeroTimeRow = "0";
    for (int i = 1; i < kDrivers; ++i)
        zeroTimeRow += " 0";
    // Text({}) is just the two header lines, so cutting its length off a one-row text leaves that
    // row's line. A blank line and a line of blanks then follow.
    Open(Text({}) + zeroTimeRow + " 2.5\r\n" + Text({{7, 1}}).substr(Text({}).size()) +
         "\r\n  \r\n");
    ASSERT_TRUE(ReadDriverLine(m, t, kDrivers, row));
    EXPECT_EQ(t, 0);
    EXPECT_EQ(row[18].value, 2.5);
    ASSERT_TRUE(ReadDriverLine(m, t, kDrivers, row));
    EXPECT_EQ(t, 7);
    EXPECT_FALSE(ReadDriverLine(m, t, kDrivers, row));  // trailing blank lines end quietly
    EXPECT_EQ(t, 7);
    EXPECT_EQ(row[18].value, 18);
}

TEST_F(DriverFileTest, WrittenLayout) {
    for (int i = 1; i <= kDrivers; ++i)
        m.drive[i].value = -0.001 * i;
    ASSERT_TRUE(OpenDriverFile(m, File("w.drr"), kDrivers, m.drive, true));
    WriteDriverFile(m, 42.5, kDrivers, m.drive);
    // Each row is on disk as soon as it is complete.
    EXPECT_EQ(SplitCrlf(ReadBytes(File("w.drr"))).size(), 3u);
    WriteDriverFile(m, 365, kDrivers, m.drive);
    CloseDriverFile(m);

    const std::string bytes = ReadBytes(File("w.drr"));
    const auto lines = SplitCrlf(bytes);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
    // Every line, headers included, is 19 fields of 26 characters: the time plus 18 drivers, 494
    // characters in all. A 19-character number such as 4.250000000000E+001 is padded with 7
    // blanks.
    for (const auto& line : lines)
        EXPECT_EQ(line.size(), 19u * 26);
    EXPECT_EQ(lines[0].substr(0, 52), PadRight("Time", 26) + PadRight(m.drive[1].name, 26));
    EXPECT_EQ(lines[1].substr(0, 52), PadRight("days", 26) + PadRight(m.drive[1].units, 26));
    EXPECT_EQ(lines[2].substr(0, 52), "4.250000000000E+001       -1.000000000000E-003      ");
    EXPECT_EQ(lines[3].substr(0, 26), "3.650000000000E+002       ");

    // And it reads back.
    ASSERT_TRUE(OpenDriverFile(m, File("w.drr"), kDrivers, m.drive, false));
    double t = 0;
    DriverTable row{};
    ASSERT_TRUE(ReadDriverLine(m, t, kDrivers, row));
    EXPECT_EQ(t, 42.5);
    EXPECT_EQ(row[18].value, -0.018);
}

TEST_F(DriverFileTest, AnyLineEndAndShortLastRow) {
    m.StopTime = 100;
    for (const char* eol : {"\r\n", "\n", "\r"}) {
        std::string text = Text({{1, 1}, {3, 3}}, eol) + "5 5 10";  // ends inside a row
        Open(text);
        EXPECT_EQ(At(2), 1);
        EXPECT_EQ(At(4), 3);
        // At is not used here, because the short row breaks the multiple-of-i pattern: driver 1 is
        // 5, driver 2 is 10 and the rest are missing.
        GetCurrentDrivers(m, m.drive, 6);
        EXPECT_EQ(m.drive[2].value, 10);
        EXPECT_EQ(m.drive[3].value, 0);  // missing values read as 0
    }
}

TEST_F(DriverFileTest, BadNumberNamesLineAndFieldAndKeepsThePreviousRow) {
    const std::string bad[] = {"1,5", "nan", "inf", std::string(70, '9'), "\x80\xff"};
    m.StopTime = 100;
    for (const auto& token : bad) {
        SCOPED_TRACE(token);
        std::string text = Text({{1, 1}}) + "5 1 2 3 4 5 6 " + token + " 8\r\n";
        Open(text);
        try {
            At(6);
            ADD_FAILURE() << "no error";
        } catch (const EInOutError& e) {
            EXPECT_EQ(e.Message(), "Invalid numeric input");
            EXPECT_EQ(e.FileName(), File("d.drr"));
            EXPECT_EQ(e.Line(), 4);
            EXPECT_EQ(e.Field(), 8);
        }
        // After the error, the row at time 1 is still the pending one, with its time and driver 18
        // = 18 untouched.
        EXPECT_EQ(m.NextDriverTime, 1);
        EXPECT_EQ(m.NextDriverRow[18].value, 18);
    }
}

TEST_F(DriverFileTest, HugeHeaderLineAndJunkAreHandled) {
    m.StopTime = 10;
    // 10 << 20 makes a header line of 10,485,760 characters. It is skipped, and the data row at
    // time 1 with scale 2 is still read.
    Open(std::string(10 << 20, 'x') + "\r\nunits\r\n" + Text({{1, 2}}).substr(Text({}).size()));
    EXPECT_EQ(At(3), 2);
}

// A failed open shows one error message and returns false. Each later read then throws an error
// that names the file.
TEST_F(DriverFileTest, MissingFileIsToldThenFailsOnUse) {
    EXPECT_FALSE(OpenDriverFile(m, File("none.drr"), kDrivers, m.drive, false));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "Cannot read driver file. File does not exist.");
    EXPECT_EQ(messages.shown[0].kind, MsgKind::Error);
    EXPECT_EQ(messages.shown[0].buttons, MsgButtons::Ok);
    EXPECT_FALSE(m.DriverFile.IsOpen());

    double t = 0;
    try {
        ReadDriverLine(m, t, kDrivers, m.drive);
        ADD_FAILURE() << "no error";
    } catch (const EInOutError& e) {
        EXPECT_EQ(e.Message(), "File not open");
        EXPECT_EQ(e.FileName(), File("none.drr"));
    }
    m.PrevDriverTime = m.NextDriverTime = 0;
    try {
        GetCurrentDrivers(m, m.drive, 1);
        ADD_FAILURE() << "no error";
    } catch (const EInOutError& e) {
        EXPECT_EQ(e.Message(), "File not found");
        EXPECT_EQ(e.FileName(), File("none.drr"));
    }
}

}  // namespace
}  // namespace tesmo
