/*
 * Tests the checks made when a run opens its output file. Appending is refused when the file ends
 * in a partial row, and a file already held by a run refuses a second run and is left untouched.
 * /dev/null is opened without either check, and a missing folder is named in the message. Runs
 * open the file through OutputFileSink or through OpenRunOutput with a TextFile, and refusals
 * arrive as EInOutError carrying a message constant and the file name. Refusal turns an
 * open-and-close attempt into a message and line, so each case needs one comparison.
 */
#include "fileio/outputlock.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "file_fixture.h"
#include "fileio/outputfile.h"
#include "fileio/outputsink.h"
#include "fileio/textfile.h"
#include "model/exceptions.h"

namespace tesmo {
namespace {

using testing::FileTest;
using testing::ReadBytes;
using testing::WriteBytes;

class OutputLockTest : public FileTest {
  protected:
    // Opens the file as a run does, through the output file sink.
    void OpenForRun(const std::string& path, bool append) {
        sink = std::make_unique<OutputFileSink>(path, append);
        sink->Begin(OutputColumns());
    }
    void Close() {
        sink->End();
        sink.reset();
    }

    // The message and line of the error that opening raises, or "" when it opens.
    std::pair<std::string, long> Refusal(const std::string& path, bool append) {
        try {
            OpenForRun(path, append);
            Close();
            return {"", 0};
        } catch (const EInOutError& e) {
            EXPECT_EQ(e.FileName(), path);
            // The line is part of the pair for the incomplete-row case, and the tests read it only
            // there.
            return {e.Message(), e.Line()};
        }
    }

    std::unique_ptr<OutputFileSink> sink;
};

// A row is complete once it ends in CR, LF or CR LF, so a trailing CR alone is enough. A final
// end-of-file character on its own line counts as a partial row. The reported line is the partial
// row's, counted from 1, and a refused file keeps its bytes unchanged.
TEST_F(OutputLockTest, AppendingRefusesAFileWhoseLastRowIsIncomplete) {
    struct Case {
        const char* what;
        std::string bytes;
        long line;  // of the fragment; 0: appending goes ahead
    };
    const Case cases[] = {
        {"rows ending in CR LF", "names\r\nunits\r\n1 2 3\r\n", 0},
        {"rows ending in LF", "names\nunits\n1 2 3\n", 0},
        {"rows ending in CR", "names\runits\r1 2 3\r", 0},
        {"an empty file", "", 0},
        {"a row cut short", "names\r\nunits\r\n1 2 3\r\n4 5", 4},
        {"a row cut before its LF", "names\r\nunits\r\n1 2 3\r\n4 5 6\r", 0},
        {"mixed line ends before the fragment", "names\nunits\r1 2 3\r\n4", 4},
        {"only a fragment", "nam", 1},
        {"an end-of-file mark last", "names\r\nunits\r\n\x1a", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = File("append.out");
        WriteBytes(path, c.bytes);
        const auto [message, line] = Refusal(path, true);
        if (c.line == 0) {
            EXPECT_EQ(message, "");
        } else {
            EXPECT_EQ(message, kOutputEndsInsideRow);
            EXPECT_EQ(line, c.line);
            EXPECT_EQ(ReadBytes(path), c.bytes);
        }
    }
}

// While the first sink holds the file, a second run opening it, whether writing or appending, gets
// kOutputInUse, and its TextFile stays closed with the bytes unchanged. OpenRead is still allowed,
// and after the first sink closes, a new run opens the file.
TEST_F(OutputLockTest, ASecondRunOnTheSameFileIsRefusedAndLeavesItAlone) {
    const std::string path = File("busy.out");
    OpenForRun(path, false);
    const std::string before = ReadBytes(path);

    for (const bool append : {false, true}) {
        SCOPED_TRACE(append);
        TextFile second;
        try {
            OpenRunOutput(second, path, append);
            ADD_FAILURE() << "opened";
        } catch (const EInOutError& e) {
            EXPECT_EQ(e.Message(), kOutputInUse);
            EXPECT_EQ(e.FileName(), path);
        }
        EXPECT_FALSE(second.IsOpen());
        EXPECT_EQ(ReadBytes(path), before);
    }
    // Reading it, as the output display does, is not a run.
    TextFile reader;
    reader.OpenRead(path);
    reader.Close();

    Close();
    const auto [message, line] = Refusal(path, false);
    EXPECT_EQ(message, "");
}

// Both runs open /dev/null even though the first is still open, and the append open is not checked
// for a complete last row.
TEST_F(OutputLockTest, DevicesAreNeitherLockedNorChecked) {
    TextFile first, second;
    OpenRunOutput(first, "/dev/null", false);
    OpenRunOutput(second, "/dev/null", true);
    first.Write("x");
    first.Close();
    second.Close();
}

TEST_F(OutputLockTest, AMissingFolderIsNamed) {
    const std::string folder = File("no/such");
    for (const bool append : {false, true}) {
        // The message is kOutputFolderMissing followed by the folder path, whether or not the run
        // appends.
        EXPECT_EQ(Refusal(folder + "/run.out", append).first,
                  std::string(kOutputFolderMissing) + folder);
    }
    // The folder is there and the file is not: appending needs the file.
    EXPECT_EQ(Refusal(File("missing.out"), true).first, "File not found");
}

}  // namespace
}  // namespace tesmo
