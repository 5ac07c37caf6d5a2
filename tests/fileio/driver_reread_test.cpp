// Reading a driver file again from its top, as a run that repeats its drivers does: rows whose
// text is unchanged are taken from what was read before, so these tests check that every
// re-reading gives exactly what a first reading of the file as it is now gives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "file_fixture.h"
#include "fileio/driverfile.h"
#include "fileio/numtext.h"
#include "model/exceptions.h"

namespace tesmo {
namespace {

using testing::FileTest;
using testing::WriteBytes;

constexpr int kDrivers = 18;

class DriverReread : public FileTest {
  protected:
    // Rows at times 1..rows; driver i of row r holds r + i / 100 (times `scale`), written in
    // the driver file's own number format so that rows are as long as a real file's.
    std::string Text(int rows, double scale = 1, const std::string& eol = "\r\n") const {
        std::string text = "Time names" + eol + "days units" + eol;
        for (int r = 1; r <= rows; ++r) {
            text += FormatSci13(r);
            for (int i = 1; i <= kDrivers; ++i)
                text += "      " + FormatSci13(scale * (r + i / 100.0));
            text += eol;
        }
        return text;
    }

    void Open(const std::string& text) {
        WriteBytes(path, text);
        ASSERT_TRUE(OpenDriverFile(m, path, kDrivers, m.drive, false));
    }

    // Every row from the top of the file, as GetCurrentDrivers gives them (time, then values).
    std::vector<std::vector<double>> ReadFromTheTop(int rows) {
        m.PrevDriverTime = m.NextDriverTime = 0;
        std::vector<std::vector<double>> read;
        for (int r = 1; r <= rows; ++r) {
            GetCurrentDrivers(m, m.drive, r);
            std::vector<double> row{m.PrevDriverTime};
            for (int i = 1; i <= kDrivers; ++i)
                row.push_back(m.drive[i].value);
            read.push_back(row);
        }
        return read;
    }

    std::vector<std::vector<double>> Expected(int rows, double scale = 1) const {
        std::vector<std::vector<double>> expected;
        for (int r = 1; r <= rows; ++r) {
            std::vector<double> row{static_cast<double>(r)};
            for (int i = 1; i <= kDrivers; ++i)
                row.push_back(*ParseNumber(FormatSci13(scale * (r + i / 100.0))));
            expected.push_back(row);
        }
        return expected;
    }

    const std::string path = File("d.drr");
};

TEST_F(DriverReread, EveryPassGivesTheFileRowsAlsoWhereTheyCrossTheReadBuffer) {
    // 400 rows of 494 characters: three times the 64 KB read buffer, so that rows straddle it.
    const int rows = 400;
    for (const std::string eol : {"\r\n", "\n", "\r"}) {
        Open(Text(rows, 1, eol));
        const auto expected = Expected(rows);
        for (int pass = 1; pass <= 3; ++pass)
            ASSERT_EQ(ReadFromTheTop(rows), expected) << "pass " << pass;
        CloseDriverFile(m);
    }
}

TEST_F(DriverReread, AFileChangedBetweenPassesIsReadAsItIsNow) {
    const int rows = 300;
    Open(Text(rows));
    ASSERT_EQ(ReadFromTheTop(rows), Expected(rows));

    // The same length, other digits: nothing but the text tells the rows apart.
    std::string changed = Text(rows);
    const std::size_t at = changed.find("1.500100000000E+002");  // row 150, driver 1
    ASSERT_NE(at, std::string::npos);
    changed.replace(at, 19, "1.500100000001E+002");
    WriteBytes(path, changed);
    auto expected = Expected(rows);
    expected[149][1] = 150.0100000001;
    EXPECT_EQ(ReadFromTheTop(rows), expected);

    // Other lengths and values throughout.
    WriteBytes(path, Text(rows, 2));
    EXPECT_EQ(ReadFromTheTop(rows), Expected(rows, 2));
}

TEST_F(DriverReread, RowsOverTwoLinesAndBadNumbersAreReadAsTheFirstTime) {
    // Row 3 breaks its values over two lines; row 40 has a bad number.
    std::string text = Text(60);
    const std::size_t row3 = text.find("3.000000000000E+000");
    const std::size_t cut = text.find("      ", text.find("3.090000000000E+000", row3));
    text.replace(cut, 6, "\r\n    ");
    const std::size_t bad = text.find("4.005000000000E+001");
    text.replace(bad, 19, "4.005000000000X+001");
    Open(text);

    for (int pass = 1; pass <= 2; ++pass) {
        m.PrevDriverTime = m.NextDriverTime = 0;
        for (int r = 1; r <= 38; ++r)
            GetCurrentDrivers(m, m.drive, r);
        EXPECT_EQ(m.drive[9].value, 38.09) << "pass " << pass;
        try {
            GetCurrentDrivers(m, m.drive, 39);
            FAIL() << "no error on pass " << pass;
        } catch (const EInOutError& e) {
            // Header 2 lines, row 3 takes 2 lines: row 40 is on line 43.
            EXPECT_EQ(e.Line(), 43) << "pass " << pass;
            EXPECT_EQ(e.Field(), 6) << "pass " << pass;
        }
    }
}

TEST_F(DriverReread, ARowIsKnownByItsTextOnlyWhereReadingItLookedNoFurther) {
    // A lone CR ends a line only if no LF follows, so a row that ends with CR was read with a
    // look at the next row. Here an LF is put after row 10's CR between the passes: a second
    // reading must count that CR LF as one line end, as a first reading does.
    std::string text = Text(60, 1, "\r");
    const std::size_t bad = text.find("4.005000000000E+001");
    text.replace(bad, 19, "4.005000000000X+001");
    Open(text);
    auto lineOfTheBadNumber = [&] {
        m.PrevDriverTime = m.NextDriverTime = 0;
        try {
            for (int r = 1; r <= 40; ++r)
                GetCurrentDrivers(m, m.drive, r);
        } catch (const EInOutError& e) {
            return e.Line();
        }
        return 0L;
    };
    EXPECT_EQ(lineOfTheBadNumber(), 42);
    const std::size_t row11 = text.find("1.100000000000E+001");  // begins after row 10's CR
    ASSERT_NE(row11, std::string::npos);
    text.insert(row11, 1, '\n');
    WriteBytes(path, text);
    EXPECT_EQ(lineOfTheBadNumber(), 42);
}

}  // namespace
}  // namespace tesmo
