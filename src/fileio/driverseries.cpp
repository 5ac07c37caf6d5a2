/*
 * Reads a driver file into a DriverSeries. The whole file is loaded, cut at the first end-of-file
 * mark and split into lines ending in CR LF, CR or LF, and the first two lines are skipped. Every
 * other non-blank line must hold exactly the time and NumDrivers() numbers. A row of all zeros
 * ends the data. Errors throw with the file, line and field.
 */
#include "fileio/driverseries.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "fileio/numtext.h"
#include "fileio/textfile.h"
#include "model/catalogue.h"
#include "model/exceptions.h"
#include "model/fpenv.h"

namespace tesmo {

namespace {

constexpr char kEndOfFileMark = 26;
constexpr long kHeaderLines = 2;

[[noreturn]] void FailAt(const std::string& fileName, const char* message, long line,
                         int field = 0) {
    EInOutError e(message);
    e.SetLocation(fileName, line, field);
    throw e;
}

std::string ReadWholeFile(const std::string& fileName) {
    std::FILE* f = std::fopen(fileName.c_str(), "rb");
    if (!f) ThrowIoError(errno, fileName);
    std::string text;
    char buffer[1 << 16];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        text.append(buffer, got);
    const bool failed = std::ferror(f) != 0;
    const int err = errno;
    std::fclose(f);
    if (failed) ThrowIoError(err, fileName);
    return text;
}

bool IsSeparator(char c) {
    // Any control byte or space counts as a separator, so tabs and runs of blanks split fields
    // alike.
    return static_cast<unsigned char>(c) <= 32;
}

}  // namespace

DriverSeries::DriverSeries(int numDrivers, std::string source)
    : n_(std::clamp(numDrivers, 0, kDriverCapacity)), source_(std::move(source)) {}

void DriverSeries::AddRow(double time, const double* values) {
    data_.push_back(time);
    data_.insert(data_.end(), values, values + n_);
    ++rows_;
}

std::shared_ptr<const DriverSeries> ReadDriverSeries(const std::string& fileName, int numDrivers) {
    // A negative count means the catalogue's number of drivers is used.
    if (numDrivers < 0) numDrivers = TheCatalogue().ModelDef.NumDrivers;
    auto series = std::make_shared<DriverSeries>(numDrivers, fileName);
    ReadDriverRows(fileName, *series);
    return series;
}

void ReadDriverRows(const std::string& fileName, DriverSeries& into) {
    std::error_code ec;
    if (!std::filesystem::exists(fileName, ec)) {
        EMissingDriverFile e(kFileNotFound);
        e.SetLocation(fileName, 0);
        throw e;
    }
    const StandardFloatingPoint environment;
    const int n = into.NumDrivers();

    std::string text = ReadWholeFile(fileName);
    if (const auto mark = text.find(kEndOfFileMark); mark != std::string::npos) text.resize(mark);

    double values[kDriverCapacity + 1];
    std::size_t pos = 0;
    for (long line = 1; pos < text.size(); ++line) {
        std::size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string::npos) end = text.size();
        const std::string_view row(text.data() + pos, end - pos);
        pos = end;
        // Steps over the line end: two bytes for CR LF, one for a lone CR or LF. So "a" followed
        // by LF then CR counts as two lines, the second blank, and later line numbers shift
        // accordingly.
        if (pos < text.size()) pos += text.compare(pos, 2, "\r\n") == 0 ? 2 : 1;
        if (line <= kHeaderLines) continue;

        // Field k is values[k - 1]: the time, then the drivers.
        int fields = 0;
        std::size_t at = 0;
        while (true) {
            while (at < row.size() && IsSeparator(row[at]))
                ++at;
            if (at == row.size()) break;
            std::size_t stop = at;
            while (stop < row.size() && !IsSeparator(row[stop]))
                ++stop;
            ++fields;
            // This is checked before parsing, so a row with one field too many fails at that
            // field; with two drivers, that is field 4.
            if (fields > n + 1) FailAt(fileName, kExtraValue, line, fields);
            const std::string_view token = row.substr(at, stop - at);
            // A token longer than kMaxNumberChars is refused without parsing and gets the
            // invalid-number error.
            const auto value = token.size() <= kMaxNumberChars ? ParseNumber(token) : std::nullopt;
            if (!value) FailAt(fileName, kInvalidNumericInput, line, fields);
            values[fields - 1] = *value;
            at = stop;
        }
        if (fields == 0) continue;  // a blank line
        // The field reported is the first one missing; with two drivers and only two fields read,
        // it is field 3.
        if (fields < n + 1) FailAt(fileName, kMissingValue, line, fields + 1);
        // A row whose time and values are all 0 ends reading, and no later line is examined.
        if (std::all_of(values, values + n + 1, [](double v) { return v == 0.0; })) break;
        into.AddRow(values[0], values + 1);
    }
}

void RequireDriverData(const DriverSeries& series) {
    if (series.Empty()) FailAt(series.Source(), kNoDriverData, 0);
}

}  // namespace tesmo
