#include "fileio/driverfile.h"

#include <algorithm>
#include <array>
#include <cmath>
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

// Reopens the file at its start and skips the two header lines.
void Rewind(TextFile& f) {
    if (f.Path().empty()) f.FailAt(kFileNotOpen, 0);
    f.OpenRead(f.Path());
    f.SkipLine();
    f.SkipLine();
}

}  // namespace

bool OpenDriverFile(Model& m, const std::string& fileName, int numDrivers, const DriverTable& drive,
                    bool forWriting) {
    TextFile& f = m.DriverFile;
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
        Rewind(m.DriverFile);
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
    m.DriverFile.Close();
}

}  // namespace tesmo
