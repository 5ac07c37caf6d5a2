/*
 * Tests the output file a run writes and the reader that loads it back. OutputFileSink writes a
 * names line and a units line, then one row per Row call; OutputFileReader reads the rows back
 * into the driver, state and process tables. Every line has kOutputColumns fields, each a
 * right-aligned value of 25 characters and a space, and ends in CR LF. The fixture fills the
 * tables from a single base value, so every written and read value can be predicted. The tests
 * cover the column layout, time formatting, rows reaching disk as they are written, appending,
 * short or blank trailing lines, and the line and field named in a read error.
 */
#include "fileio/outputfile.h"

#include <gtest/gtest.h>

#include <cmath>

#include "file_fixture.h"
#include "fileio/numtext.h"
#include "model/exceptions.h"
#include "model/output_columns.h"
#include "support/realistic_site.h"

namespace tesmo {
namespace {

using testing::FileTest;
using testing::ReadBytes;
using testing::SplitCrlf;
using testing::WriteBytes;

constexpr int kStates = 61;
constexpr int kProcesses = 208;
constexpr std::size_t kFields = kOutputColumns;
// Each field is 25 characters plus a separating space, which gives 26 characters per column before
// the CR LF.
constexpr std::size_t kLineChars = kFields * 26;

class OutputFileTest : public FileTest {
  protected:
    // Drivers get base * i, states get negative exponentials spread over many magnitudes, and
    // processes get base / i, so every value can be recomputed from its index.
    void Fill(double base) {
        for (int i = 1; i <= m.ModelDef.NumDrivers; ++i)
            m.drive[i].value = base * i;
        for (int i = 1; i <= kStates; ++i)
            m.stat[i].value = -base * std::exp(0.5 * i - 20);
        for (int i = 1; i <= kProcesses; ++i)
            m.proc[i].value = base / i;  // 1..61 are derivatives: never written
    }

    void Create(const std::string& path) {
        // The current append flag is passed when the sink is built, before Begin receives the
        // column list.
        sink = std::make_unique<OutputFileSink>(path, append);
        sink->Begin(OutputColumns());
    }
    void WriteRow(double time) { sink->Row(time, m.drive, m.stat, m.proc); }
    void Close() { sink->End(); }

    // Reads every row of a file; returns the times.
    std::vector<double> ReadAll(const std::string& path) {
        OutputFileReader reader(path);
        std::vector<double> times;
        double t = 0;
        while (reader.ReadRow(t, m.drive, kStates, m.stat, kProcesses, m.proc))
            times.push_back(t);
        reader.Close();
        return times;
    }

    static std::string Field(const std::string& line, std::size_t k) {
        // Field k is counted from 1 and starts at (k - 1) * 26, so field 20 covers characters 494
        // to 519.
        return line.substr((k - 1) * 26, 26);
    }

    testing::EquationTables m;
    bool append = false;
    std::unique_ptr<OutputFileSink> sink;
};

TEST_F(OutputFileTest, HeaderAndRowLayout) {
    Fill(1.5);
    Create(File("a.out"));
    WriteRow(1);
    Close();

    const std::string bytes = ReadBytes(File("a.out"));
    EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
    const auto lines = SplitCrlf(bytes);
    ASSERT_EQ(lines.size(), 3u);
    for (const auto& line : lines) {
        ASSERT_EQ(line.size(), kLineChars);
        for (std::size_t k = 1; k <= kFields; ++k)
            EXPECT_EQ(line[k * 26 - 1], ' ');
    }
    EXPECT_EQ(Field(lines[0], 1), std::string(21, ' ') + "Time ");
    EXPECT_EQ(Field(lines[1], 1), std::string(21, ' ') + "days ");
    EXPECT_EQ(Field(lines[0], 2), PadLeft(m.drive[1].name, 25) + " ");
    EXPECT_EQ(Field(lines[0], 20), PadLeft(m.stat[1].name, 25) + " ");
    EXPECT_EQ(Field(lines[1], 20), PadLeft(m.stat[1].units, 25) + " ");
    EXPECT_EQ(Field(lines[0], 81), PadLeft(m.proc[62].name, 25) + " ");
    EXPECT_EQ(Field(lines[1], 227), PadLeft(m.proc[208].units, 25) + " ");

    // Time is written in the general form, so 1 appears as a plain, right-aligned 1.
    EXPECT_EQ(Field(lines[2], 1), std::string(24, ' ') + "1 ");
    // Driver 1 holds 1.5, and its 19-character scientific text gets six spaces of left padding to
    // make 25.
    EXPECT_EQ(Field(lines[2], 2), "      1.500000000000E+000 ");
    EXPECT_EQ(Field(lines[2], 20), PadLeft(FormatSci13(m.stat[1].value), 25) + " ");
    EXPECT_EQ(Field(lines[2], 81), PadLeft(FormatSci13(1.5 / 62), 25) + " ");
    // Field 227 is process 208: 1.5 / 208 = 0.0072115384615..., written to 13 significant digits.
    EXPECT_EQ(Field(lines[2], 227), "      7.211538461538E-003 ");
}

// Every driver, state and named process is in the column that OutputColumn gives its symbol.
TEST_F(OutputFileTest, EachQuantityIsInTheColumnOfItsSymbol) {
    Fill(1.5);
    Create(File("c.out"));
    WriteRow(1);
    Close();
    const auto lines = SplitCrlf(ReadBytes(File("c.out")));
    ASSERT_EQ(lines.size(), 3u);
    ASSERT_EQ(lines[2].size(), kOutputColumns * 26u);
    auto check = [&](std::string_view symbol, std::string_view name, double value) {
        // OutputColumnOf gives a column index counted from 0, while fields count from 1.
        const auto field = static_cast<std::size_t>(OutputColumnOf(symbol)) + 1;
        EXPECT_EQ(Field(lines[0], field), PadLeft(name, 25) + " ") << symbol;
        EXPECT_EQ(Field(lines[2], field), PadLeft(FormatSci13(value), 25) + " ") << symbol;
    };
    for (int i = 1; i <= m.ModelDef.NumDrivers; ++i)
        check(m.drive[i].symbol, m.drive[i].name, m.drive[i].value);
    for (int i = 1; i <= m.ModelDef.NumStates; ++i)
        check(m.stat[i].symbol, m.stat[i].name, m.stat[i].value);
    // The loop starts at kFirstNamedProcess because the processes before it have no column.
    for (int i = kFirstNamedProcess; i <= m.ModelDef.NumProcesses; ++i)
        check(m.proc[i].symbol, m.proc[i].name, m.proc[i].value);
}

// Time goes through the general form at 15 digits, so these match the NumText.GeneralFormat cases.
TEST_F(OutputFileTest, TimeFormats) {
    const std::pair<double, const char*> cases[] = {
        {0.00005, "5E-5"}, {0.0001, "0.0001"}, {365, "365"},
        {15.5, "15.5"},    {0, "0"},           {1.0 / 3, "0.333333333333333"},
        {1e15, "1E15"},
    };
    Create(File("t.out"));
    for (const auto& c : cases)
        WriteRow(c.first);
    Close();
    const auto lines = SplitCrlf(ReadBytes(File("t.out")));
    ASSERT_EQ(lines.size(), 2 + std::size(cases));
    for (std::size_t k = 0; k < std::size(cases); ++k)
        EXPECT_EQ(Field(lines[k + 2], 1), PadLeft(cases[k].second, 25) + " ");
}

TEST_F(OutputFileTest, RowsReadBackAndEachRowIsOnDiskWhenWritten) {
    Fill(2.25);
    Create(File("r.out"));
    WriteRow(1);
    // The file is read between rows, before End, so each row must already be in the file when Row
    // returns.
    EXPECT_EQ(SplitCrlf(ReadBytes(File("r.out"))).size(), 3u);
    Fill(-7);
    WriteRow(2);
    EXPECT_EQ(SplitCrlf(ReadBytes(File("r.out"))).size(), 4u);
    Close();

    // Zeroing the tables first shows which values the reader actually sets.
    Fill(0);
    EXPECT_EQ(ReadAll(File("r.out")), (std::vector<double>{1, 2}));
    // The last row read is the second one, to 13 significant digits.
    EXPECT_EQ(m.drive[18].value, -126);
    // Expected values go through FormatSci13 and ParseNumber, so they carry the same rounding as
    // the file.
    EXPECT_EQ(m.stat[1].value, *ParseNumber(FormatSci13(7 * std::exp(0.5 - 20))));
    EXPECT_EQ(m.proc[208].value, *ParseNumber(FormatSci13(-7.0 / 208)));
    EXPECT_EQ(m.proc[61].value, 0);  // derivatives are not in the file
}

TEST_F(OutputFileTest, AppendAddsRowsWithoutASecondHeader) {
    Create(File("ap.out"));
    WriteRow(1);
    WriteRow(2);
    Close();
    append = true;
    Create(File("ap.out"));
    WriteRow(1);
    Close();
    const auto lines = SplitCrlf(ReadBytes(File("ap.out")));
    // There are two header lines and three rows: the reopened file gains one row but no second
    // header.
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(Field(lines[1], 1), std::string(21, ' ') + "days ");
    EXPECT_EQ(ReadAll(File("ap.out")), (std::vector<double>{1, 2, 1}));

    try {
        // Appending needs an existing file. A missing one raises EInOutError with the path as
        // given.
        Create(File("missing.out"));
        ADD_FAILURE() << "no error";
    } catch (const EInOutError& e) {
        EXPECT_EQ(e.Message(), "File not found");
        EXPECT_EQ(e.FileName(), File("missing.out"));
    }
}

TEST_F(OutputFileTest, BlankLineAfterLastRowIsOneMoreZeroRow) {
    const std::string header = "names\r\nunits\r\n";
    std::string row = "1";
    // Field k holds k, with single spaces between fields, so the reader splits on blanks rather
    // than on 26-character columns. After reading, drive[1] is 2 and proc[208] is 227.
    for (std::size_t k = 2; k <= kFields; ++k)
        row.append(1, ' ').append(std::to_string(k));
    row += "\r\n";
    WriteBytes(File("b.out"), header + row + "\r\n");
    // The trailing empty line counts as one more row, with time 0 and every value 0.
    EXPECT_EQ(ReadAll(File("b.out")), (std::vector<double>{1, 0}));
    EXPECT_EQ(m.drive[1].value, 0);
    EXPECT_EQ(m.proc[208].value, 0);

    WriteBytes(File("b.out"), header + row);
    EXPECT_EQ(ReadAll(File("b.out")), (std::vector<double>{1}));
    EXPECT_EQ(m.drive[1].value, 2);
    EXPECT_EQ(m.proc[208].value, 227);

    // A file that ends inside a row: what is missing reads as 0.
    WriteBytes(File("b.out"), header + "5 6 7");
    // Reading "5 6 7" gives time 5, drive[1] 6 and drive[2] 7. drive[3] has no text and is set to
    // 0.
    EXPECT_EQ(ReadAll(File("b.out")), (std::vector<double>{5}));
    EXPECT_EQ(m.drive[2].value, 7);
    EXPECT_EQ(m.drive[3].value, 0);

    // Empty, single-line and header-only files give no rows.
    for (const char* text : {"", "only a header line", "names\nunits\n"}) {
        WriteBytes(File("b.out"), text);
        EXPECT_TRUE(ReadAll(File("b.out")).empty()) << text;
    }
}

TEST_F(OutputFileTest, BadFieldNamesLineAndField) {
    Fill(1);
    Create(File("bad.out"));
    WriteRow(1);
    WriteRow(2);
    Close();
    std::string bytes = ReadBytes(File("bad.out"));
    const std::size_t row2 = 2 * (kLineChars + 2) + (kLineChars + 2);
    bytes.replace(row2 + 99 * 26 + 10, 3, "1,5");  // inside field 100 of line 4
    WriteBytes(File("bad.out"), bytes);

    OutputFileReader reader(File("bad.out"));
    double t = 0;
    EXPECT_TRUE(reader.ReadRow(t, m.drive, kStates, m.stat, kProcesses, m.proc));
    try {
        reader.ReadRow(t, m.drive, kStates, m.stat, kProcesses, m.proc);
        ADD_FAILURE() << "no error";
    } catch (const EInOutError& e) {
        EXPECT_EQ(e.Message(), "Invalid numeric input");
        EXPECT_EQ(e.FileName(), File("bad.out"));
        // Both the line and the field are counted from 1.
        EXPECT_EQ(e.Line(), 4);
        EXPECT_EQ(e.Field(), 100);
    }
}

}  // namespace
}  // namespace tesmo
