/*
 * Tests the reader and writer of parameter files. Each file has a header line with the model's
 * name and version, then one fixed-width line per state and per parameter in table order, then a
 * residual line. The ParamFileTest fixture fills the model's tables, writes them with
 * WriteParamFile and reads them back with ReadParamFile into the same tables. So tests first set
 * every value to a marker such as 7 and can then see whether a read stored anything. Damaged files
 * are built by editing the lines of a valid file, and failed writes are forced through a file-size
 * limit, permissions, folders and links.
 */
#include "fileio/paramfile.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <filesystem>

#include "file_fixture.h"
#include "fileio/numtext.h"
#include "model/exceptions.h"
#include "model/symbols.h"
#include "support/realistic_site.h"

namespace tesmo {
namespace {

using testing::FileTest;
using testing::ReadBytes;
using testing::SplitCrlf;
using testing::WriteBytes;

// 61 states and 112 parameters, plus the header and residual lines, give the 175 lines that the
// layout and damage tests expect.
constexpr int kParamFileStates = 61;
constexpr int kParams = 112;
constexpr const char* kIncompatible =
    "The parameter file selected is not compatible with this model. No parameters read.";

// A catalogue text as a parameter file holds it: cut to 25 characters, without trailing blanks.
std::string AsWrittenForTest(std::string_view text) {
    // Example: a 27-character units text keeps its first 25 characters, and a 9-character name
    // padded to 25 gives back its 9 characters.
    std::string cut(text.substr(0, 25));
    while (!cut.empty() && cut.back() == ' ')
        cut.pop_back();
    return cut;
}

// What a value is after a trip through the file's 15-digit field.
double Kept(double v) {
    // The formatted text keeps 15 significant digits and has a blank in the sign position when
    // there is no minus sign, so that blank is dropped before parsing. The result is the exact
    // double a read should store.
    const std::string text = FormatParValue(v);
    return *ParseNumber(text[0] == ' ' ? text.substr(1) : text);
}

// Each test gets its own folder through File(). The tables in m, indexed from 1, are what every
// Write and Read uses.
class ParamFileTest : public FileTest {
  protected:
    testing::EquationTables m;

    // Distinct values of many magnitudes and both signs, with more digits than a file keeps.
    void FillValues() {
        // Example: state 1 is about -8.1e-6 and state 61 about -3.5e4, parameter 1 about 1.3e-6
        // and parameter 112 about -1.2e8. Signs alternate, and the factors 1/3 and pi leave more
        // than 15 significant digits.
        for (int i = 1; i <= kParamFileStates; ++i)
            m.stat[i].value = std::pow(-1.0, i) * std::exp(0.37 * i - 11) / 3;
        for (int j = 1; j <= kParams; ++j)
            m.par[j].value = std::pow(-1.0, j + 1) * std::exp(0.29 * j - 15) * M_PI;
    }

    // Several tests expect the default residual 12.5 to read back from files written here or by
    // Body.
    void Write(const std::string& path, double residual = 12.5) {
        WriteParamFile(path, kParams, m.par, kParamFileStates, m.stat, residual);
    }

    // Reads into the model's own tables, as the main window does.
    double Read(const std::string& path) {
        // -1 marks a residual that the read left unset.
        double residual = -1;
        EXPECT_TRUE(ReadParamFile(path, kParams, m.par, kParamFileStates, m.stat, residual));
        return residual;
    }

    void SetAll(double v) {
        for (int i = 1; i <= kParamFileStates; ++i)
            m.stat[i].value = v;
        for (int j = 1; j <= kParams; ++j)
            m.par[j].value = v;
    }

    // The lines of a valid file after its header.
    std::string Body() {
        // Writes a complete valid file and returns everything after the header's CR LF, so a test
        // can put any header in front of it or split it into lines.
        FillValues();
        Write(File("body.par"));
        const std::string bytes = ReadBytes(File("body.par"));
        return bytes.substr(bytes.find("\r\n") + 2);
    }

    std::string Header() const {
        // Mirrors the writer's header: name and version each padded to 25 and joined by one blank,
        // so the version starts in column 27.
        return PadRight("Kelvra Tesmo", 25) + " " + PadRight("6.4.4.1", 25) + "\r\n";
    }

    std::string DataLine(std::string_view name, const std::string& value) const {
        // The value text goes straight after the 25-character name field, so callers pass it with
        // its own leading blank or sign.
        return PadRight(name, 25) + value + " " + PadRight("units", 25) + "\r\n";
    }
};

TEST_F(ParamFileTest, RoundTripKeepsFifteenDigits) {
    FillValues();
    // Copies taken before writing, to compare against once SetAll(0) has cleared the tables.
    statearray before = m.stat;
    ParameterTable parBefore = m.par;
    Write(File("a.par"), 0.123456789012345678);

    SetAll(0);
    EXPECT_EQ(Read(File("a.par")), Kept(0.123456789012345678));
    // Each value must equal its 15-digit rounding exactly and lie within 5e-15 of the original,
    // relative to its size. That is half a unit in the 15th significant digit.
    for (int i = 1; i <= kParamFileStates; ++i) {
        EXPECT_EQ(m.stat[i].value, Kept(before[i].value)) << i;
        EXPECT_NEAR(m.stat[i].value, before[i].value, std::abs(before[i].value) * 5e-15) << i;
        EXPECT_EQ(m.stat[i].name, before[i].name);
    }
    for (int j = 1; j <= kParams; ++j)
        EXPECT_NEAR(m.par[j].value, parBefore[j].value, std::abs(parBefore[j].value) * 5e-15);

    // What was read writes back byte for byte.
    Write(File("b.par"), 0.123456789012345678);
    // The values read are already rounded to 15 digits, so formatting them again gives the same
    // text and the two files match.
    EXPECT_EQ(ReadBytes(File("a.par")), ReadBytes(File("b.par")));
}

TEST_F(ParamFileTest, LayoutOfHeaderDataAndResidualLines) {
    // All ones, so every line not changed below carries 1.00000000000000E+0000.
    SetAll(1);
    const int deltad = GetArrayIndex(vtParameter, "Deltad");
    const int epsilonW = GetArrayIndex(vtParameter, "epsilonW");
    const int bIf = GetArrayIndex(vtParameter, "bIf");
    m.par[deltad].value = 42.5;
    m.par[epsilonW].value = -0.5;
    Write(File("a.par"), 0);

    const std::string bytes = ReadBytes(File("a.par"));
    const auto lines = SplitCrlf(bytes);
    // 1 header line + 61 states + 112 parameters + 1 residual line.
    ASSERT_EQ(lines.size(), 175u);
    EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
    // Counting LF bytes as well as CR LF pairs rules out stray bare line ends.
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\n'), 175);

    EXPECT_EQ(lines[0], "Kelvra Tesmo" + std::string(13, ' ') + " 6.4.4.1" + std::string(18, ' '));
    // A data line is the 25-character name field, a 23-character value field whose first character
    // is the sign or a blank, one blank and the 25-character units field: 74 characters.
    EXPECT_EQ(lines[1], PadRight("C: foliar", 25) + " 1.00000000000000E+0000 " +
                            PadRight("g C m-2 ground", 25));
    // lines[61 + j] holds parameter j, because index 0 is the header and 1 to 61 are the states.
    // The entry found as Deltad is written under the text latitude, with units degrees.
    EXPECT_EQ(lines[kParamFileStates + deltad], "latitude" + std::string(17, ' ') +
                                                    " 4.25000000000000E+0001 degrees" +
                                                    std::string(18, ' '));
    // A 26-character name is cut and a negative value's sign follows it directly.
    EXPECT_EQ(lines[kParamFileStates + epsilonW].substr(0, 48),
              "Sapwood growth sensitivit-5.00000000000000E-0001");
    // A 27-character units text is cut to 25.
    EXPECT_EQ(lines[kParamFileStates + bIf].substr(49), "mmH2O m2 gnd m-2 leaf day");
    // The residual line is left out because it has no units field.
    for (std::size_t k = 1; k + 1 < lines.size(); ++k)
        EXPECT_EQ(lines[k].size(), 74u) << k;
    // The residual label padded to 25 characters, then the value field, and no units.
    EXPECT_EQ(lines.back(), "Total Residual " + std::string(10, ' ') + " 0.00000000000000E+0000");

    // The sign glued to the name still reads back; the written residual 0 reads as 999 and is
    // then written as such.
    SetAll(0);
    // A stored residual of 0 comes back as 999, and writing that 999 keeps it in the file.
    EXPECT_EQ(Read(File("a.par")), 999);
    EXPECT_EQ(m.par[epsilonW].value, -0.5);
    EXPECT_EQ(m.par[deltad].value, 42.5);
    Write(File("b.par"), 999);
    // substr(25) skips the label field, leaving only the value field.
    EXPECT_EQ(SplitCrlf(ReadBytes(File("b.par"))).back().substr(25), " 9.99000000000000E+0002");
}

TEST_F(ParamFileTest, HeaderNameIsMatchedLooselyAndVersionExactly) {
    // Each header is put in front of the same valid body; accepted says whether the read must
    // succeed.
    struct Case {
        std::string header;
        bool accepted;
    };
    const std::string body = Body();
    // The name is compared without regard to case or blanks. The version must begin in column 27
    // and match as a whole word: words after a blank are allowed, but a version with one more
    // digit is refused.
    const Case cases[] = {
        {PadRight("KELVRA TESMO", 26) + "6.4.4.1", true},
        {PadRight("KelvraTesmo", 26) + "6.4.4.1", true},
        {PadRight(" Kelvra   Tes mo", 26) + "6.4.4.1", true},
        {PadRight("Kelvra Tesmo", 26) + "6.4.4.1 written by hand", true},
        {PadRight("Kelvra Tesmo", 26) + "6.4.4.1", true},
        {PadRight("Kelvra Tesmo", 27) + "6.4.4.1", false},  // version in column 28
        {PadRight("Kelvra Tesmo", 26) + "6.4.4.2", false},
        {PadRight("Kelvra Tesmo", 26) + "6.4.4.10", false},
        {PadRight("Other Model", 26) + "6.4.4.1", false},
        {"Kelvra Tesmo", false},
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.header);
        WriteBytes(File("h.par"), c.header + "\r\n" + body);
        // A value of 7 in every entry shows, after a refused read, that nothing was stored.
        SetAll(7);
        double residual = -1;
        if (c.accepted) {
            EXPECT_TRUE(
                ReadParamFile(File("h.par"), kParams, m.par, kParamFileStates, m.stat, residual));
            EXPECT_EQ(residual, 12.5);
            // Every value in the body differs from 7, so this confirms the body was stored.
            EXPECT_NE(m.stat[1].value, 7);
        } else {
            try {
                ReadParamFile(File("h.par"), kParams, m.par, kParamFileStates, m.stat, residual);
                ADD_FAILURE() << "accepted";
            } catch (const EInvalidParFile& e) {
                // Every refused header raises EInvalidParFile with this message and the file's
                // path.
                EXPECT_EQ(e.Message(), kIncompatible);
                EXPECT_EQ(e.FileName(), File("h.par"));
            }
            EXPECT_EQ(m.stat[1].value, 7);
            EXPECT_EQ(m.par[kParams].value, 7);
            EXPECT_EQ(residual, -1);
        }
    }
}

// The lines of a valid file (header first), to be damaged one way or another.
std::vector<std::string> LinesOf(const std::string& text) {
    // Each line keeps its CR LF so that Joined restores the exact bytes. Text after the last CR LF
    // is dropped.
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start + 2));
    return lines;
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines)
        text += line;
    return text;
}

TEST_F(ParamFileTest, DamagedFileIsRefusedWithItsLineAndStoresNothing) {
    // good[k] is line k + 1 of the file, which is why each expected line number below is one more
    // than the index edited.
    const std::vector<std::string> good = LinesOf(Header() + Body());
    ASSERT_EQ(good.size(), 175u);
    // Each edit works on a copy of good, so every case starts from the same valid file.
    auto without = [&](std::size_t k, std::size_t count = 1) {
        auto lines = good;
        const auto at = lines.begin() + static_cast<std::ptrdiff_t>(k);
        lines.erase(at, at + static_cast<std::ptrdiff_t>(count));
        return Joined(lines);
    };
    auto doubled = [&](std::size_t k) {
        auto lines = good;
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(k), good[k]);
        return Joined(lines);
    };
    auto swapped = [&](std::size_t k) {
        auto lines = good;
        std::swap(lines[k], lines[k + 1]);
        return Joined(lines);
    };
    auto replaced = [&](std::size_t k, const std::string& line) {
        auto lines = good;
        lines[k] = line;
        return Joined(lines);
    };
    // Names in messages appear as the file holds them: cut to 25 characters, without trailing
    // blanks.
    auto name = [](std::string_view text) { return AsWrittenForTest(text); };
    const std::string state5 = name(m.stat[5].name);
    const std::string state6 = name(m.stat[6].name);
    const std::string state7 = name(m.stat[7].name);
    struct Case {
        const char* what;
        std::string text;
        std::string message;  // the start of it
        long line;
        int field;
    };
    // Example: without(6) removes good[6], state 6 on the seventh line, so that line now holds
    // state 7 and the message names both. A misplaced or missing line gives field 0, a missing
    // value field 1. Code 26 ends the file where it stands, so in that case the third line counts
    // as missing.
    const Case cases[] = {
        {"cut after the header", Joined({good[0]}), "File ends early", 2, 0},
        {"cut after a state", Joined({good[0], good[1], good[2]}), "File ends early", 4, 0},
        {"cut after a value, before its line end",
         Joined({good[0], good[1]}) + good[2].substr(0, 48), "File ends early", 4, 0},
        {"no residual line", without(174), "File ends early", 175, 0},
        {"code 26 before the end", Joined({good[0], good[1]}) + "\x1a" + good[2], "File ends early",
         3, 0},
        {"a state deleted", without(6),
         "expected '" + state6 + "' at line 7, found '" + state7 + "'", 7, 0},
        {"a state doubled", doubled(5),
         "expected '" + state6 + "' at line 7, found '" + state5 + "'", 7, 0},
        {"two states swapped", swapped(5),
         "expected '" + state5 + "' at line 6, found '" + state6 + "'", 6, 0},
        {"two states deleted", without(6, 2),
         "expected '" + state6 + "' at line 7, found '" + name(m.stat[8].name) + "'", 7, 0},
        {"the first parameter deleted", without(kParamFileStates + 1),
         "expected '" + name(m.par[1].name) + "' at line 63", 63, 0},
        {"the last state doubled into the parameters", doubled(kParamFileStates),
         "expected '" + name(m.par[1].name) + "' at line 63", 63, 0},
        {"the last parameter deleted", without(kParamFileStates + kParams),
         "expected '" + name(m.par[kParams].name) + "' at line 174, found 'Total Residual'", 174,
         0},
        {"the last parameter doubled", doubled(kParamFileStates + kParams),
         "expected 'Total Residual' at line 175", 175, 0},
        {"a value missing", replaced(3, PadRight(m.stat[3].name, 25) + "\r\n"), "Missing value", 4,
         1},
        {"a value moved to the next line",
         replaced(3, PadRight(m.stat[3].name, 25) + "\r\n 1.5 g\r\n"), "Missing value", 4, 1},
        {"a blank line inserted", replaced(3, "\r\n" + good[3]), "Missing value", 4, 1},
        {"a residual without value", replaced(174, "Total Residual\r\n"), "Missing value", 175, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteBytes(File("bad.par"), c.text);
        SetAll(7);
        double residual = -1;
        try {
            ReadParamFile(File("bad.par"), kParams, m.par, kParamFileStates, m.stat, residual);
            ADD_FAILURE() << "accepted";
        } catch (const Exception& e) {
            // Only the start of the message is fixed, so whatever the reader adds after it may
            // vary.
            EXPECT_EQ(e.Message().substr(0, c.message.size()), c.message) << e.Message();
            EXPECT_EQ(e.FileName(), File("bad.par"));
            EXPECT_EQ(e.Line(), c.line);
            EXPECT_EQ(e.Field(), c.field);
            // Only the faults whose message starts with "expected" are EInvalidParFile; early ends
            // and missing values are raised as other Exception types.
            EXPECT_EQ(dynamic_cast<const EInvalidParFile*>(&e) != nullptr,
                      c.message.rfind("expected", 0) == 0);
        }
        // The tables and residual keep their markers even when the fault lies near the end of the
        // file.
        EXPECT_EQ(m.stat[1].value, 7);
        EXPECT_EQ(m.par[1].value, 7);
        EXPECT_EQ(residual, -1);
    }
}

TEST_F(ParamFileTest, OtherNamesAndUnitsAreNotedAndTheValuesTakenByPosition) {
    // Edits the first five data lines and the residual line of a valid file; each is read, with at
    // most a note.
    std::vector<std::string> lines = LinesOf(Header() + Body());
    // Another name; other units; a value typed into the name field; a far-away entry's name;
    // trailing blanks and tabs; text after the residual.
    lines[1] = PadRight("leaf carbon", 25) + " 1.5 " + PadRight(m.stat[1].units, 25) + "\r\n";
    lines[2] = PadRight(m.stat[2].name, 25) + " 2.5 kg/ha\r\n";
    // 23 x's and "12" fill the 25-character name field, so 34.5 is read as the value and the units
    // are empty; both mismatches are noted.
    lines[3] = std::string(23, 'x') + "1234.5\r\n";
    // The name of state 40, far from this line, is only noted. A neighbouring entry's name, as in
    // the damaged-file test, is refused.
    lines[4] = PadRight(m.stat[40].name, 25) + " 4.5 " + PadRight(m.stat[4].units, 25) + "\r\n";
    // Blanks and tabs around the value and after the units give no note; the expected list has
    // nothing for this line.
    lines[5] =
        PadRight(m.stat[5].name, 25) + " 5.5 \t " + PadRight(m.stat[5].units, 25) + "  \t \r\n";
    // Text after the residual value is ignored without a note.
    lines[174] = "Total Residual            12.5 fitted by hand\r\n";
    WriteBytes(File("other.par"), Joined(lines));
    SetAll(7);
    double residual = -1;
    // This form of the call also returns notes, in file order, for each name or units text that
    // differs from the table.
    std::vector<ParamFileNote> notes;
    ASSERT_TRUE(ReadParamFile(File("other.par"), kParams, m.par, kParamFileStates, m.stat, residual,
                              notes));
    EXPECT_EQ(m.stat[1].value, 1.5);
    EXPECT_EQ(m.stat[2].value, 2.5);
    EXPECT_EQ(m.stat[3].value, 34.5);
    EXPECT_EQ(m.stat[4].value, 4.5);
    EXPECT_EQ(m.stat[5].value, 5.5);
    EXPECT_EQ(residual, 12.5);
    std::vector<std::string> described;
    for (const auto& note : notes)
        described.push_back(DescribeParamFileNote(note));
    const std::string units3(AsWrittenForTest(m.stat[3].units));
    // Names and units are checked separately, so the fourth line of the file gives two of the five
    // notes.
    EXPECT_EQ(described,
              (std::vector<std::string>{
                  "line 2: name 'leaf carbon', expected '" + AsWrittenForTest(m.stat[1].name) + "'",
                  "line 3: units 'kg/ha', expected '" + AsWrittenForTest(m.stat[2].units) + "'",
                  "line 4: name '" + std::string(23, 'x') + "12', expected '" +
                      AsWrittenForTest(m.stat[3].name) + "'",
                  "line 4: units '', expected '" + units3 + "'",
                  "line 5: name '" + AsWrittenForTest(m.stat[40].name) + "', expected '" +
                      AsWrittenForTest(m.stat[4].name) + "'",
              }));
}

TEST_F(ParamFileTest, AnyLineEndReads) {
    // The same valid file in three line-end styles: CR LF, LF only (CRs dropped) and CR only (each
    // LF turned into CR). It is also tried as CR LF followed by blank lines, or by code 26.
    const std::string crlf = Header() + Body();
    std::string lf, cr;
    for (std::size_t k = 0; k < crlf.size(); ++k) {
        if (crlf[k] == '\r') continue;
        lf += crlf[k];
    }
    for (char c : lf)
        cr += c == '\n' ? '\r' : c;
    // Files written by the program read without a note, whatever their line ends.
    for (const std::string& text : {crlf, lf, cr, crlf + "\r\n\r\n", crlf + "\x1a"}) {
        WriteBytes(File("e.par"), text);
        SetAll(0);
        double residual = 0;
        std::vector<ParamFileNote> notes;
        EXPECT_TRUE(ReadParamFile(File("e.par"), kParams, m.par, kParamFileStates, m.stat, residual,
                                  notes));
        EXPECT_EQ(residual, 12.5);
        // The streamed notes.front() is evaluated only when the expectation fails, that is when
        // notes is not empty.
        EXPECT_TRUE(notes.empty()) << DescribeParamFileNote(notes.front());
        // State 5 has an odd index, so its value is negative and its minus sign sits right after
        // the name in every line-end style.
        EXPECT_EQ(m.stat[5].value, Kept(-std::exp(0.37 * 5 - 11) / 3));
        EXPECT_NE(m.par[kParams].value, 0);
    }
}

TEST_F(ParamFileTest, BadValueIsRefusedWithItsLineAndStoresNothing) {
    // Each token goes into the third data line, the file's fourth line. The file has only four
    // data lines, so a read that got past the bad value would fail later with another error.
    const std::string bad[] = {
        "1,5",
        "inf",
        "nan",
        "0x10",
        "1e400",
        std::string(70, '1'),
        "\x01\xff\xfe\x80",
        std::string(10 << 20, '7'),  // a 10 MB "number"
    };
    for (const auto& token : bad) {
        // Only the first 20 characters go into the trace, so the 10 MB token is not printed whole.
        SCOPED_TRACE(token.substr(0, 20));
        const std::string text = Header() + DataLine("a", " 1") + DataLine("b", " 2") +
                                 DataLine("c", " " + token) + DataLine("d", " 4");
        WriteBytes(File("bad.par"), text);
        SetAll(7);
        double residual = -1;
        try {
            ReadParamFile(File("bad.par"), kParams, m.par, kParamFileStates, m.stat, residual);
            ADD_FAILURE() << "no error";
        } catch (const EInOutError& e) {
            EXPECT_EQ(e.Message(), "Invalid numeric input");
            EXPECT_EQ(e.FileName(), File("bad.par"));
            // The fault is reported at the token's line, with field 1 for the value field.
            EXPECT_EQ(e.Line(), 4);
            EXPECT_EQ(e.Field(), 1);
        }
        EXPECT_EQ(m.stat[1].value, 7);
        EXPECT_EQ(m.stat[2].value, 7);
        EXPECT_EQ(m.stat[3].value, 7);
        EXPECT_EQ(residual, -1);
    }
}

TEST_F(ParamFileTest, MissingFileIsReportedWithItsName) {
    SetAll(7);
    double residual = -1;
    try {
        ReadParamFile(File("none.par"), kParams, m.par, kParamFileStates, m.stat, residual);
        ADD_FAILURE() << "no error";
    } catch (const EInOutError& e) {
        EXPECT_EQ(e.Message(), "File not found");
        EXPECT_EQ(e.FileName(), File("none.par"));
    }
    EXPECT_EQ(m.stat[1].value, 7);
}

std::vector<std::string> FilesIn(const std::filesystem::path& folder) {
    // Sorted, so the listing compares equal whatever order the directory gives.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Lets writes fail past `bytes` in this process, as a full disk would, for one scope.
class FileSizeLimit {
  public:
    // SIGXFSZ is ignored first, so a write past the limit fails with an error instead of ending
    // the process. Only the soft limit changes; the hard limit stays as found.
    explicit FileSizeLimit(rlim_t bytes) {
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &old_);
        rlimit limit = old_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    // The limit is restored before the signal handler, so no write in between can raise SIGXFSZ
    // with its default action back.
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }

  private:
    // Both limits as found, and the SIGXFSZ handling in place before this object.
    rlimit old_{};
    void (*oldHandler_)(int) = nullptr;
};

TEST_F(ParamFileTest, FailedWriteKeepsThePreviousFile) {
    FillValues();
    Write(File("keep.par"));
    const std::string before = ReadBytes(File("keep.par"));
    SetAll(1);
    {
        // The file is about 13 KB (175 lines of up to 76 bytes), so a 4096-byte limit makes the
        // write fail partway.
        FileSizeLimit limit(4096);
        try {
            Write(File("keep.par"));
            ADD_FAILURE() << "no error";
        } catch (const EInOutError& e) {
            EXPECT_EQ(e.Message(), "Disk full");
            EXPECT_EQ(e.FileName(), File("keep.par"));
        }
    }
    // The previous contents survive, and no partial or extra file is left beside them.
    EXPECT_EQ(ReadBytes(File("keep.par")), before);
    EXPECT_EQ(FilesIn(dir.Path()), std::vector<std::string>{"keep.par"});

    // A folder in the target's place, or a missing folder: an error naming the target.
    std::filesystem::create_directory(File("taken.par"));
    for (const char* name : {"taken.par", "no/such/folder.par"}) {
        try {
            Write(File(name));
            ADD_FAILURE() << "no error";
        } catch (const EInOutError& e) {
            EXPECT_EQ(e.FileName(), File(name));
        }
    }
    EXPECT_EQ(FilesIn(dir.Path()), (std::vector<std::string>{"keep.par", "taken.par"}));
}

TEST_F(ParamFileTest, SiteValuesRoundTripWithoutTheirMarks) {
    SiteValues site;
    for (int i = 1; i <= kParamFileStates; ++i)
        site.stat[i].value = i + 0.25;
    for (int j = 1; j <= kParams; ++j)
        site.par[j].value = -j - 0.5;
    // Sets a hold mark on one state to show that marks are not written.
    site.stat[3].HoldConstant = true;
    site.residual = 4.5;
    WriteSiteValues(File("s.par"), site);
    const SiteValues back = ReadSiteValues(File("s.par"));
    for (int i = 1; i <= kParamFileStates; ++i)
        EXPECT_EQ(back.stat[i].value, i + 0.25);
    for (int j = 1; j <= kParams; ++j)
        EXPECT_EQ(back.par[j].value, -j - 0.5);
    EXPECT_EQ(back.stat[1].name, site.stat[1].name);
    EXPECT_FALSE(back.stat[3].HoldConstant);  // marks are not in the file
    EXPECT_EQ(back.residual, 4.5);
}

TEST_F(ParamFileTest, ReadOnlyFileIsNotReplaced) {
    // The superuser bypasses permission checks, so the write would succeed and the test would not
    // apply.
    if (geteuid() == 0) GTEST_SKIP() << "the superuser may write to any file";
    WriteBytes(File("ro.par"), "old");
    // Read-only for the owner, so opening it for writing is denied.
    std::filesystem::permissions(File("ro.par"), std::filesystem::perms::owner_read);
    try {
        Write(File("ro.par"));
        ADD_FAILURE() << "no error";
    } catch (const EInOutError& e) {
        EXPECT_EQ(e.Message(), "Access denied");
    }
    EXPECT_EQ(ReadBytes(File("ro.par")), "old");
}

TEST_F(ParamFileTest, ReplacingKeepsPermissionsAndLinks) {
    namespace fs = std::filesystem;
    WriteBytes(File("real.par"), "old");
    fs::permissions(File("real.par"),
                    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    // The link target is relative to the link's own folder, so it points at real.par beside it.
    fs::create_symlink("real.par", File("link.par"));
    FillValues();
    // Writing through the link must replace the target's contents, leave link.par a link and keep
    // real.par's mode.
    Write(File("link.par"));
    EXPECT_TRUE(fs::is_symlink(File("link.par")));
    EXPECT_EQ(SplitCrlf(ReadBytes(File("real.par"))).size(), 175u);
    EXPECT_EQ(fs::status(File("real.par")).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

}  // namespace
}  // namespace tesmo
