/*
 * Formats and writes driver files. The header's names and units come from the catalogue, each
 * padded to 25 characters plus a blank. Each row holds numbers in scientific form, padded the same
 * way. DriverFileWriter writes the header when it is constructed, then appends and flushes one row
 * per WriteRow call. Each row reads the first NumDrivers() entries of the table, a count kept
 * within 0..kDriverCapacity.
 */
#include "fileio/driverfile.h"

#include <algorithm>

#include "fileio/numtext.h"
#include "model/catalogue.h"
#include "model/fpenv.h"

namespace tesmo {

namespace {

constexpr std::size_t kDriverFieldWidth = 25;

void AppendDriverTextField(std::string& line, std::string_view text) {
    line += PadRight(text, kDriverFieldWidth);
    line += ' ';
}

void AppendValueField(std::string& line, double v) {
    char buf[kSci13MaxChars];
    const char* end = FormatSci13To(buf, v);
    const auto n = static_cast<std::size_t>(end - buf);
    line.append(buf, n);
    // Brings each field to 26 characters including the blank. For example, 20 characters get 6
    // blanks. A number longer than 25 characters still gets one blank, so neighbouring fields
    // never run together.
    line.append(n < kDriverFieldWidth ? kDriverFieldWidth - n + 1 : 1, ' ');
}

int NumDrivers() {
    return std::clamp(TheCatalogue().ModelDef.NumDrivers, 0, kDriverCapacity);
}

}  // namespace

std::string DriverFileHeader() {
    const Catalogue& c = TheCatalogue();
    std::string names;
    std::string units;
    AppendDriverTextField(names, "Time");
    AppendDriverTextField(units, c.ModelDef.TimeUnit);
    for (int i = 1; i <= NumDrivers(); ++i) {
        AppendDriverTextField(names, c.drive[i].name);
        AppendDriverTextField(units, c.drive[i].units);
    }
    return names + "\r\n" + units + "\r\n";
}

void AppendDriverRow(std::string& text, double time, const double* values, int count) {
    AppendValueField(text, time);
    for (int i = 0; i < count; ++i)
        AppendValueField(text, values[i]);
    text += "\r\n";
}

DriverFileWriter::DriverFileWriter(const std::string& fileName) {
    file_.OpenWrite(fileName);
    file_.Write(DriverFileHeader());
    file_.Flush();
}

void DriverFileWriter::WriteRow(double time, const DriverTable& table) {
    const StandardFloatingPoint environment;
    const int n = NumDrivers();
    double values[kDriverCapacity];
    for (int i = 1; i <= n; ++i)
        values[i - 1] = table[i].value;
    std::string line;
    // Reserves room for n + 1 fields of 26 characters plus the CR LF.
    line.reserve(static_cast<std::size_t>(n + 1) * (kDriverFieldWidth + 1) + 2);
    AppendDriverRow(line, time, values, n);
    file_.Write(line);
    file_.Flush();
}

void DriverFileWriter::Close() {
    file_.Close();
}

}  // namespace tesmo
