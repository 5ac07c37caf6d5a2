#include "fileio/driverfile.h"

#include <algorithm>

#include "fileio/numtext.h"
#include "model/catalogue.h"
#include "model/fpenv.h"

namespace tesmo {

namespace {

constexpr std::size_t kFieldWidth = 25;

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

int NumDrivers() {
    return std::clamp(TheCatalogue().ModelDef.NumDrivers, 0, kDriverCapacity);
}

}  // namespace

DriverFileWriter::DriverFileWriter(const std::string& fileName) {
    const Catalogue& c = TheCatalogue();
    file_.OpenWrite(fileName);
    std::string names;
    std::string units;
    AppendTextField(names, "Time");
    AppendTextField(units, c.ModelDef.TimeUnit);
    for (int i = 1; i <= NumDrivers(); ++i) {
        AppendTextField(names, c.drive[i].name);
        AppendTextField(units, c.drive[i].units);
    }
    file_.Write(names);
    file_.WriteLineEnd();
    file_.Write(units);
    file_.WriteLineEnd();
    file_.Flush();
}

void DriverFileWriter::WriteRow(double time, const DriverTable& table) {
    const StandardFloatingPoint environment;
    const int n = NumDrivers();
    std::string line;
    line.reserve(static_cast<std::size_t>(n + 1) * (kFieldWidth + 1) + 2);
    AppendValueField(line, time);
    for (int i = 1; i <= n; ++i)
        AppendValueField(line, table[i].value);
    line += "\r\n";
    file_.Write(line);
    file_.Flush();
}

void DriverFileWriter::Close() {
    file_.Close();
}

}  // namespace tesmo
