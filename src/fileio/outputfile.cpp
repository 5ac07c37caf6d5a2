#include "fileio/outputfile.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>

#include "fileio/numtext.h"
#include "fileio/outputlock.h"
#include "model/catalogue.h"
#include "model/fpenv.h"

namespace tesmo {

namespace {

constexpr std::size_t kFieldWidth = 25;
constexpr std::size_t kFieldColumns = kFieldWidth + 1;  // the field and its blank

void AppendTextField(std::string& line, std::string_view text) {
    line += PadLeft(text, kFieldWidth);
    line += ' ';
}

// Fields of a row: the time, every driver, every state and at most every process.
constexpr std::size_t kMaxRowFields = 1 + kDriverCapacity + kProcessCapacity;
constexpr char kBlankField[kFieldColumns + 1] = "                          ";
static_assert(sizeof kBlankField == kFieldColumns + 1);

// A whole row is built in one buffer on the stack and handed over in one write: 227 numbers per
// row would otherwise cost 227 strings and 227 flushes.
class RowBuffer {
  public:
    // Right-justified in the next field.
    void Add(std::string_view value) {
        char* field = Next();
        const std::size_t n = std::min(value.size(), kFieldWidth);
        std::memcpy(field + kFieldWidth - n, value.data(), n);
    }

    // A finite number is 19 characters, 20 with its sign, so it is formatted in its place.
    void AddSci13(double v) {
        if (!std::isfinite(v)) {
            char buf[kSci13MaxChars];
            Add(std::string_view(buf, static_cast<std::size_t>(FormatSci13To(buf, v) - buf)));
            return;
        }
        char* field = Next();
        [[maybe_unused]] const char* end =
            FormatSci13To(field + (v < 0 ? kFieldWidth - 20 : kFieldWidth - 19), v);
        assert(end == field + kFieldWidth);
    }

    std::string_view Finish() {
        text_[used_] = '\r';
        text_[used_ + 1] = '\n';
        return std::string_view(text_, used_ + 2);
    }

  private:
    char* Next() {
        char* field = text_ + used_;
        std::memcpy(field, kBlankField, kFieldColumns);
        used_ += kFieldColumns;
        return field;
    }

    char text_[kMaxRowFields * kFieldColumns + 2];
    std::size_t used_ = 0;
};

}  // namespace

OutputFileSink::OutputFileSink(std::string fileName, bool append)
    : fileName_(std::move(fileName)), append_(append) {}

void OutputFileSink::Begin(std::span<const OutputColumn> columns) {
    // Locked for the run; appending refuses a file whose last row is incomplete.
    OpenRunOutput(file_, fileName_, append_);
    if (append_) return;
    std::string names;
    std::string units;
    for (const OutputColumn& c : columns) {
        AppendTextField(names, c.name);
        AppendTextField(units, c.units);
    }
    file_.Write(names);
    file_.WriteLineEnd();
    file_.Write(units);
    file_.WriteLineEnd();
    file_.Flush();
}

void OutputFileSink::Row(double time, const DriverTable& drivers, const statearray& states,
                         const ProcessTable& processes) {
    // The tables cannot hold more entries than their capacities.
    const TModelDef& def = TheCatalogue().ModelDef;
    const int numDrivers = std::min(def.NumDrivers, kDriverCapacity);
    const int lastState = std::min(def.NumStates, kStateCapacity);
    const int lastProcess = std::min(def.NumProcesses, kProcessCapacity);
    RowBuffer row;
    row.Add(FormatGeneral(time, 15));
    for (int i = 1; i <= numDrivers; ++i)
        row.AddSci13(drivers[i].value);
    for (int i = 1; i <= lastState; ++i)
        row.AddSci13(states[i].value);
    for (int i = std::max(def.NumStates, 0) + 1; i <= lastProcess; ++i)
        row.AddSci13(processes[i].value);
    // One flush per row: a run's rows are on disk as it goes, at one write each.
    file_.Write(row.Finish());
    file_.Flush();
}

void OutputFileSink::End() {
    file_.Close();
}

OutputFileReader::OutputFileReader(const std::string& fileName) {
    file_.OpenRead(fileName);
    file_.SkipLine();
    file_.SkipLine();
}

bool OutputFileReader::ReadRow(double& time, DriverTable& drive, int numStates, statearray& stat,
                               int numProcesses, ProcessTable& proc) {
    TextFile& f = file_;
    if (f.Eof()) return false;
    const StandardFloatingPoint environment;
    const int numDrivers = TheCatalogue().ModelDef.NumDrivers;
    int field = 1;
    time = f.ReadNumber(field++);
    for (int i = 1; i <= numDrivers; ++i)
        drive[i].value = f.ReadNumber(field++);
    for (int i = 1; i <= numStates; ++i)
        stat[i].value = f.ReadNumber(field++);
    for (int i = numStates + 1; i <= numProcesses; ++i)
        proc[i].value = f.ReadNumber(field++);
    f.SkipLine();
    return true;
}

}  // namespace tesmo
