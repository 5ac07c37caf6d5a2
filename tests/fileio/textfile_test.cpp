/*
 * Tests TextFile's number reading on a file long enough that tokens cross the read buffer's edges,
 * and its line counting across CR LF, LF, CR and code 26.
 */
#include "fileio/textfile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fileio/numtext.h"
#include "model/exceptions.h"
#include "support/test_support.h"

namespace tesmo {
namespace {

using testing::TempDir;
using testing::WriteBytes;

// Tokens of every length land on the edges of the read buffer somewhere in a file this long.
TEST(TextFile, NumbersAcrossBufferEdgesReadWhole) {
    TempDir dir;
    std::vector<double> values;
    std::string text;
    const char* gaps[] = {" ", "\r\n", "\t", "\n", "\r", "   "};
    // Formatting with 15 - k % 9 significant digits (7 to 15) and six cycling gap styles gives
    // tokens of many lengths at many offsets; every seventh value is negative.
    for (int k = 0; values.size() < 60000; ++k) {
        const double v = (k % 7 == 0 ? -1 : 1) * (k * 1.25 + 0.001 * (k % 13));
        values.push_back(v);
        text += FormatGeneral(v, 15 - k % 9);
        text += gaps[k % 6];
    }
    WriteBytes(dir.File("n.txt"), text);
    TextFile f;
    f.OpenRead(dir.File("n.txt"));
    for (std::size_t k = 0; k < values.size(); ++k)
        ASSERT_EQ(f.ReadNumber(), *ParseNumber(FormatGeneral(values[k], 15 - k % 9))) << k;
    // ReadNumber returns 0 once the numbers are used up.
    EXPECT_EQ(f.ReadNumber(), 0);  // past the end
    EXPECT_TRUE(f.Eof());
}

TEST(TextFile, LineNumbersCountEveryKindOfLineEnd) {
    TempDir dir;
    // CR LF counts as one line end and a lone CR or LF as one each, so x is on the eighth line.
    // Code 26 ends the file before the 6.
    WriteBytes(dir.File("l.txt"),
               "1\r\n2\n3\r4\r\n\r\n\n\rx 5\x1a"
               "6");
    TextFile f;
    f.OpenRead(dir.File("l.txt"));
    for (double expected : {1, 2, 3, 4})
        EXPECT_EQ(f.ReadNumber(), expected);
    try {
        // The argument is the field number the error reports. The refused x is consumed, so the
        // next read gives 5.
        f.ReadNumber(3);
        ADD_FAILURE() << "no error";
    } catch (const EInOutError& e) {
        EXPECT_EQ(e.Line(), 8);
        EXPECT_EQ(e.Field(), 3);
    }
    EXPECT_EQ(f.ReadNumber(), 5);
    EXPECT_TRUE(f.Eof());  // code 26 ends the file
}

}  // namespace
}  // namespace tesmo
