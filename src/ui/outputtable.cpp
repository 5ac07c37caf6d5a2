#include "ui/outputtable.h"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <memory>

#include "fileio/numtext.h"
#include "fileio/outputfile.h"
#include "model/catalogue.h"
#include "model/output_columns.h"

namespace tesmo {

namespace {

// Every power of ten that a double holds exactly.
constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                             1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr int kMaxExactPow10 = 22;

// Through the text itself: exact for every value, but ten times slower than the arithmetic.
double RoundThroughText(double v, int digits) {
    char buf[64];
    const auto printed =
        std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, digits - 1);
    double out = 0.0;
    const auto read = std::from_chars(buf, printed.ptr, out);
    if (read.ec == std::errc::result_out_of_range) return std::copysign(0.0, v);
    return out;
}

}  // namespace

// For 6 digits the value is scaled into [1e5, 1e6) with one exactly rounded multiplication or
// division by an exact power of ten, so the scaled value is within 1.2e-10 of the true one. Only
// when it lies that close to a rounding tie is the decision left to the exact text route. The
// result n * 10^e is again one exactly rounded operation, which is what reading the text gives.
double RoundSignificant(double v, int digits) {
    if (!std::isfinite(v) || v == 0.0) return v;
    if (digits != 6) return RoundThroughText(v, digits);
    const double a = std::fabs(v);
    int binaryExponent = 0;
    std::frexp(a, &binaryExponent);
    // floor(log10(a)) is this estimate or one more.
    int e = static_cast<int>(std::floor((binaryExponent - 1) * 0.30102999566398120));
    for (int attempt = 0; attempt < 3; ++attempt) {
        const int k = 5 - e;
        if (k > kMaxExactPow10 || k < -kMaxExactPow10) break;
        const double scaled = k >= 0 ? a * kPow10[k] : a / kPow10[-k];
        if (scaled >= 1e6) {
            ++e;
            continue;
        }
        if (scaled < 1e5) {
            --e;
            continue;
        }
        const double whole = std::floor(scaled);
        const double fraction = scaled - whole;
        if (std::fabs(fraction - 0.5) < 1e-9) break;
        const double n = fraction > 0.5 ? whole + 1.0 : whole;
        const double r = k >= 0 ? n / kPow10[k] : n * kPow10[-k];
        return v < 0 ? -r : r;
    }
    return RoundThroughText(v, digits);
}

OutputTable::OutputTable(std::vector<std::string> names, std::vector<std::string> units)
    : names_(std::move(names)), units_(std::move(units)) {
    units_.resize(names_.size());
}

OutputTable OutputTable::ForModel(const Catalogue& m) {
    std::vector<std::string> names{"Time"};
    std::vector<std::string> units{m.ModelDef.TimeUnit};
    for (int i = 1; i <= m.ModelDef.NumDrivers; ++i) {
        names.emplace_back(m.drive[i].name);
        units.emplace_back(m.drive[i].units);
    }
    // The states take the places that their derivative entries have in the process table.
    for (int i = 1; i <= m.ModelDef.NumStates; ++i) {
        names.emplace_back(m.stat[i].name);
        units.emplace_back(m.stat[i].units);
    }
    for (int i = m.ModelDef.NumStates + 1; i <= m.ModelDef.NumProcesses; ++i) {
        names.emplace_back(m.proc[i].name);
        units.emplace_back(m.proc[i].units);
    }
    return OutputTable(std::move(names), std::move(units));
}

std::string OutputTable::Text(int row, int col) const {
    return FormatGeneral(Value(row, col), col == 0 ? kTimeDigits : kValueDigits);
}

void OutputTable::AppendRow(const double* values) {
    const std::size_t n = names_.size();
    if (n == 0) return;
    values_.push_back(RoundSignificant(values[0], kTimeDigits));
    for (std::size_t i = 1; i < n; ++i)
        values_.push_back(RoundSignificant(values[i], kValueDigits));
    ++rows_;
}

void OutputTable::Reserve(std::size_t rows) {
    values_.reserve(rows * names_.size());
}

void OutputTable::ClearRows() {
    std::vector<double>().swap(values_);
    rows_ = 0;
}

int OutputTable::FindColumn(const std::string& name) const {
    int found = -1;
    for (int col = 0; col < ColumnCount(); ++col) {
        if (names_[static_cast<std::size_t>(col)] == name) found = col;
    }
    return found;
}

void ReadOutputTable(const Catalogue& m, const std::string& fileName, OutputTable& table) {
    table.ClearRows();
    const int numDrivers = m.ModelDef.NumDrivers;
    const int numStates = m.ModelDef.NumStates;
    const int numProcesses = m.ModelDef.NumProcesses;
    const int columns = kOutputColumns;
    if (table.ColumnCount() != columns) table = OutputTable::ForModel(m);

    // One allocation for the whole file: a store that doubles as it grows would for a moment
    // need half as much again as the rows themselves.
    std::error_code ec;
    const auto bytes = std::filesystem::file_size(fileName, ec);
    if (!ec) table.Reserve(bytes / (static_cast<std::size_t>(columns) * 26 + 2) + 1);

    auto stat = std::make_unique<statearray>(m.stat);
    auto proc = std::make_unique<ProcessTable>(m.proc);
    auto drive = std::make_unique<DriverTable>(m.drive);
    std::vector<double> row(static_cast<std::size_t>(columns));
    OutputFileReader reader(fileName);
    double time = 0.0;
    while (reader.ReadRow(time, *drive, numStates, *stat, numProcesses, *proc)) {
        std::size_t k = 0;
        row[k++] = time;
        for (int i = 1; i <= numDrivers; ++i)
            row[k++] = (*drive)[i].value;
        for (int i = 1; i <= numStates; ++i)
            row[k++] = (*stat)[i].value;
        for (int i = numStates + 1; i <= numProcesses; ++i)
            row[k++] = (*proc)[i].value;
        table.AppendRow(row.data());
    }
    reader.Close();
}

}  // namespace tesmo
