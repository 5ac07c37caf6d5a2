/*
 * Feeds a run's rows to a table writer chosen by the target's extension. Begin rebuilds the
 * table's columns from the run's output columns and opens the writer. Each Row copies the driver,
 * state and process values into one reused buffer in that column order, then hands it to the
 * writer with the time. End finishes the writer unless one of its rows threw. Begin must come
 * before Row, and a second End does nothing.
 */
#include "sitedata/tablesink.h"

#include <algorithm>
#include <cctype>

#include "model/catalogue.h"
#include "model/exceptions.h"

namespace tesmo {

namespace {

// True when `text` ends with `end`. Only the text's characters are lowered, so `end` must be given
// in lower case, as ".csv" and ".nc" are.
bool EndsWithIgnoringCase(const std::string& text, std::string_view end) {
    return text.size() >= end.size() &&
           std::equal(
               end.begin(), end.end(), text.end() - static_cast<std::ptrdiff_t>(end.size()),
               [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
}

std::string WithoutTrailingBlanks(std::string_view text) {
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return std::string(text);
}

}  // namespace

bool IsTableFileName(const std::string& path) {
    return EndsWithIgnoringCase(path, ".csv") || EndsWithIgnoringCase(path, ".nc");
}

TableSink::TableSink(std::string path, TableInfo info)
    : path_(std::move(path)), info_(std::move(info)) {}

TableSink::~TableSink() = default;

void TableSink::Begin(std::span<const OutputColumn> columns) {
    // A writer left from an earlier Begin is destroyed without Finish, so its target stays as it
    // was.
    writer_.reset();
    writerFailed_ = false;
    rows_ = 0;
    info_.columns.clear();
    // Starts at 1 because the first output column is left out; the time reaches the writer
    // separately in Row.
    for (std::size_t k = 1; k < columns.size(); ++k) {
        const OutputColumn& c = columns[k];
        info_.columns.push_back(
            {std::string(c.symbol), WithoutTrailingBlanks(c.name), std::string(c.units)});
    }
    values_.assign(info_.columns.size(), 0.0);
    writer_ = OpenTableByExtension(path_, info_);
    if (!writer_) {
        throw Exception(path_ + ": a table is written as .csv or .nc, which the name must end in");
    }
}

void TableSink::Row(double time, const DriverTable& drivers, const statearray& states,
                    const ProcessTable& processes) {
    // The order of the output file's columns (OutputColumns()).
    const TModelDef& def = TheCatalogue().ModelDef;
    const int numDrivers = std::min(def.NumDrivers, kDriverCapacity);
    const int lastState = std::min(def.NumStates, kStateCapacity);
    const int lastProcess = std::min(def.NumProcesses, kProcessCapacity);
    std::size_t k = 0;
    for (int i = 1; i <= numDrivers; ++i)
        values_[k++] = drivers[i].value;
    for (int i = 1; i <= lastState; ++i)
        values_[k++] = states[i].value;
    // Process numbers continue after the states, so the first process is NumStates + 1.
    for (int i = std::max(def.NumStates, 0) + 1; i <= lastProcess; ++i)
        values_[k++] = processes[i].value;
    try {
        writer_->Row(time, values_.data());
    } catch (...) {
        // Once a row throws, End skips Finish and the target keeps its previous content.
        writerFailed_ = true;
        throw;
    }
    ++rows_;
}

void TableSink::End() {
    // Moving the writer out makes a repeated End do nothing, and the writer is destroyed when End
    // returns.
    std::unique_ptr<TableWriter> writer = std::move(writer_);
    if (writer && !writerFailed_) writer->Finish();
}

}  // namespace tesmo
