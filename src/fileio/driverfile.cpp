#include "fileio/driverfile.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "fileio/numtext.h"
#include "model/exceptions.h"
#include "model/model.h"

namespace tesmo {

namespace {

constexpr std::size_t kFieldWidth = 25;
constexpr const char* kMissingDriverFile = "Cannot read driver file. File does not exist.";

void AppendTextField(std::string& line, std::string_view text) {
    line += PadRight(text, kFieldWidth);
    line += ' ';
}

void AppendValueField(std::string& line, double v) {
    char buf[kSci13MaxChars];
    const char* end = FormatSci13To(buf, v);
    const auto n = static_cast<std::size_t>(end - buf);
    line.append(buf, n);
    line.append(n < kFieldWidth ? kFieldWidth - n + 1 : 1, ' ');
}

int ClampedCount(int n) {
    return std::clamp(n, 0, kDriverCapacity);
}

// Reopens the file at its start and skips the two header lines; the remembered rows are
// expected again from the first.
void Rewind(Model& m) {
    TextFile& f = m.DriverFile;
    if (f.Path().empty()) f.FailAt(kFileNotOpen, 0);
    f.OpenRead(f.Path());
    f.SkipLine();
    f.SkipLine();
    m.DriverRows.next = 0;
}

// Takes the row expected next from the memo when the file's text ahead is that row's text.
bool TakeRememberedRow(TextFile& f, DriverRowMemo& memo, int n, double& time, DriverTable& table) {
    const std::size_t row = memo.next;
    if (row >= memo.ends.size()) return false;
    const std::size_t begin = row == 0 ? 0 : memo.ends[row - 1];
    const std::size_t length = memo.ends[row] - begin;
    const std::string_view ahead = f.Buffered();
    if (length == 0 || ahead.size() < length ||
        std::memcmp(ahead.data(), memo.text.data() + begin, length) != 0) {
        return false;
    }
    f.SkipBuffered(length, memo.lineEnds[row]);
    const double* numbers = memo.numbers.data() + row * static_cast<std::size_t>(n + 1);
    time = numbers[0];
    for (int i = 1; i <= n; ++i)
        table[i].value = numbers[i];
    ++memo.next;
    return true;
}

// Keeps a row just read from `text` (the buffered text before it was read; `refills` and
// `line` from then, too). Only a row read whole from the buffer, ending with its line end, can
// be recognised by its text alone: reading it looked at nothing beyond.
void RememberRow(const TextFile& f, DriverRowMemo& memo, std::string_view text,
                 unsigned long refills, long line, int n, double time,
                 const std::array<double, kDriverCapacity + 1>& values) {
    const std::size_t length = text.size() - f.Buffered().size();
    const bool keep = f.Refills() == refills && length > 0 && length <= text.size() &&
                      text[length - 1] == '\n' &&
                      memo.text.size() + length <= DriverRowMemo::kMaxText;
    const std::size_t row = memo.next;
    ++memo.next;
    if (!keep && row < memo.ends.size() && memo.ends[row] == (row == 0 ? 0 : memo.ends[row - 1])) {
        return;  // a row that could not be kept the last time either
    }
    // From here on the file differs from what was read before, or it is read for the first time.
    memo.ends.resize(row);
    memo.lineEnds.resize(row);
    memo.numbers.resize(row * static_cast<std::size_t>(n + 1));
    memo.text.resize(row == 0 ? 0 : memo.ends[row - 1]);
    if (keep) memo.text.append(text.substr(0, length));
    memo.ends.push_back(memo.text.size());
    memo.lineEnds.push_back(f.LineNumber() - line);
    memo.numbers.push_back(time);
    memo.numbers.insert(memo.numbers.end(), values.begin() + 1, values.begin() + 1 + n);
}

}  // namespace

bool OpenDriverFile(Model& m, const std::string& fileName, int numDrivers, const DriverTable& drive,
                    bool forWriting) {
    TextFile& f = m.DriverFile;
    m.DriverRows.Clear();
    if (!forWriting) {
        std::error_code ec;
        if (!std::filesystem::exists(fileName, ec)) {
            f.Assign(fileName);
            m.Messages().ShowMessage(MsgKind::Error, kMissingDriverFile, MsgButtons::Ok);
            return false;
        }
        f.OpenRead(fileName);
        f.SkipLine();
        f.SkipLine();
        return true;
    }
    f.OpenWrite(fileName);
    const int n = ClampedCount(numDrivers);
    std::string names;
    std::string units;
    AppendTextField(names, "Time");
    AppendTextField(units, m.ModelDef.TimeUnit);
    for (int i = 1; i <= n; ++i) {
        AppendTextField(names, drive[i].name);
        AppendTextField(units, drive[i].units);
    }
    f.Write(names);
    f.WriteLineEnd();
    f.Write(units);
    f.WriteLineEnd();
    f.Flush();
    return true;
}

void GetCurrentDrivers(Model& m, DriverTable& table, double time) {
    const int n = ClampedCount(m.ModelDef.NumDrivers);
    auto takeValues = [&](const DriverTable& row) {
        for (int i = 1; i <= n; ++i)
            table[i].value = row[i].value;
    };

    if (m.PrevDriverTime == 0.0 && m.NextDriverTime == 0.0) {
        Rewind(m);
        ReadDriverLine(m, m.NextDriverTime, n, m.NextDriverRow);
        m.PrevDriverTime = m.NextDriverTime;
        m.PrevDriverRow = m.NextDriverRow;
        takeValues(m.NextDriverRow);
    }

    while (std::fabs(m.NextDriverTime) <= time) {
        m.PrevDriverTime = m.NextDriverTime;
        takeValues(m.NextDriverRow);
        m.PrevDriverRow = m.NextDriverRow;
        if (!ReadDriverLine(m, m.NextDriverTime, n, m.NextDriverRow)) {
            // The last row holds from here on. The time put in its place may itself lie at or
            // before the requested time (a stop time of 0, a drive time running ahead), so the
            // search ends here rather than on the time test.
            m.NextDriverTime = 2 * m.StopTime;
            break;
        }
    }

    const double prev = std::fabs(m.PrevDriverTime);
    const double next = std::fabs(m.NextDriverTime);
    if (m.NextDriverTime < 0 && next != prev) {
        const double f = (time - prev) / (next - prev);
        for (int i = 1; i <= n; ++i) {
            const double a = m.PrevDriverRow[i].value;
            table[i].value = a + (m.NextDriverRow[i].value - a) * f;
        }
    }
}

bool ReadDriverLine(Model& m, double& time, int numDrivers, DriverTable& table) {
    TextFile& f = m.DriverFile;
    if (f.Eof()) return false;
    const int n = ClampedCount(numDrivers);
    DriverRowMemo& memo = m.DriverRows;
    if (memo.numDrivers != n) {
        memo.Clear();
        memo.numDrivers = n;
    }
    if (TakeRememberedRow(f, memo, n, time, table)) return true;

    const std::string_view text = f.Buffered();
    const unsigned long refills = f.Refills();
    const long line = f.LineNumber();
    // Read into a scratch row first, so that a bad number leaves the caller's row as it was.
    std::array<double, kDriverCapacity + 1> values{};
    const double t = f.ReadNumber(1);
    bool allZero = t == 0.0;
    for (int i = 1; i <= n; ++i) {
        values[static_cast<std::size_t>(i)] = f.ReadNumber(i + 1);
        allZero = allZero && values[static_cast<std::size_t>(i)] == 0.0;
    }
    f.SkipLine();
    if (allZero) {
        // A row of zeros ends the data, so that trailing blank lines end it quietly too.
        while (!f.Eof())
            f.SkipLine();
        return false;
    }
    time = t;
    for (int i = 1; i <= n; ++i)
        table[i].value = values[static_cast<std::size_t>(i)];
    RememberRow(f, memo, text, refills, line, n, t, values);
    return true;
}

bool WriteDriverFile(Model& m, double time, int numDrivers, const DriverTable& table) {
    const int n = ClampedCount(numDrivers);
    std::string line;
    line.reserve(static_cast<std::size_t>(n + 1) * (kFieldWidth + 1) + 2);
    AppendValueField(line, time);
    for (int i = 1; i <= n; ++i)
        AppendValueField(line, table[i].value);
    line += "\r\n";
    m.DriverFile.Write(line);
    m.DriverFile.Flush();
    return true;
}

void CloseDriverFile(Model& m) {
    m.DriverRows.Clear();
    m.DriverFile.Close();
}

}  // namespace tesmo
