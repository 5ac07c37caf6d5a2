/*
 * Turns the catalogue's tables into output columns and feeds two in-memory sinks with them.
 * OutputColumns builds the column list once from the model definition. A sink's Begin maps each
 * column it wants, by its position in that list, to a table and an index through PlaceOf. Each Row
 * then reads those entries with ValueAt. MemorySink keeps chosen columns of every row; LastRowSink
 * keeps every column of the latest row only.
 */
#include "fileio/outputsink.h"

#include <algorithm>

#include "model/catalogue.h"
#include "model/exceptions.h"

namespace tesmo {

namespace {

// Column 0 is the time, and each count is cut to its table's capacity. The process loop starts at
// NumStates+1, so only the process entries past the states become columns.
std::vector<OutputColumn> MakeColumns() {
    const Catalogue& c = TheCatalogue();
    const TModelDef& def = c.ModelDef;
    std::vector<OutputColumn> columns;
    columns.push_back({"Time", "Time", def.TimeUnit});
    for (int i = 1; i <= std::min(def.NumDrivers, kDriverCapacity); ++i)
        columns.push_back({c.drive[i].symbol, c.drive[i].name, c.drive[i].units});
    for (int i = 1; i <= std::min(def.NumStates, kStateCapacity); ++i)
        columns.push_back({c.stat[i].symbol, c.stat[i].name, c.stat[i].units});
    for (int i = std::max(def.NumStates, 0) + 1; i <= std::min(def.NumProcesses, kProcessCapacity);
         ++i)
        columns.push_back({c.proc[i].symbol, c.proc[i].name, c.proc[i].units});
    return columns;
}

[[noreturn]] void NoSuchColumn(std::string_view symbol) {
    throw Exception("Could not find symbol, " + std::string(symbol) + " in array.");
}

// Where the value of column k (1-based after the time) lies in the tables.
struct Place {
    int table;
    int index;
};

// With 3 drivers and 5 states, k=2 gives driver 2 and k=6 gives state 3. k=9 gives process 6, the
// first after the states, because the process index keeps the states' offset.
Place PlaceOf(std::size_t k) {
    const TModelDef& def = TheCatalogue().ModelDef;
    const int i = static_cast<int>(k);
    if (i <= def.NumDrivers) return {0, i};
    if (i <= def.NumDrivers + def.NumStates) return {1, i - def.NumDrivers};
    return {2, i - def.NumDrivers};
}

double ValueAt(Place p, const DriverTable& drivers, const statearray& states,
               const ProcessTable& processes) {
    switch (p.table) {
        case 0:
            return drivers[p.index].value;
        case 1:
            return states[p.index].value;
        default:
            return processes[p.index].value;
    }
}

}  // namespace

std::span<const OutputColumn> OutputColumns() {
    // Built on the first call and then kept, so the spans that sinks store (LastRowSink keeps one)
    // stay valid.
    static const std::vector<OutputColumn> columns = MakeColumns();
    return columns;
}

MemorySink::MemorySink(std::vector<std::string> symbols) : chosen_(std::move(symbols)) {}

void MemorySink::Begin(std::span<const OutputColumn> columns) {
    series_ = OutputSeries{};
    sources_.clear();
    if (chosen_.empty()) {
        for (std::size_t k = 1; k < columns.size(); ++k) {
            series_.symbols.emplace_back(columns[k].symbol);
            const Place p = PlaceOf(k);
            sources_.push_back({p.table, p.index});
        }
    } else {
        for (const std::string& symbol : chosen_) {
            // The search starts after the time column, so "Time" cannot be chosen and raises like
            // an unknown symbol. A symbol chosen twice gets two columns.
            const auto it = std::find_if(columns.begin() + 1, columns.end(),
                                         [&](const OutputColumn& c) { return c.symbol == symbol; });
            if (it == columns.end()) NoSuchColumn(symbol);
            const Place p = PlaceOf(static_cast<std::size_t>(it - columns.begin()));
            series_.symbols.push_back(symbol);
            sources_.push_back({p.table, p.index});
        }
    }
    series_.columns.resize(sources_.size());
}

void MemorySink::Row(double time, const DriverTable& drivers, const statearray& states,
                     const ProcessTable& processes) {
    series_.times.push_back(time);
    for (std::size_t k = 0; k < sources_.size(); ++k) {
        series_.columns[k].push_back(
            ValueAt({sources_[k].table, sources_[k].index}, drivers, states, processes));
    }
}

void LastRowSink::Begin(std::span<const OutputColumn> columns) {
    columns_ = columns;
    hasRow_ = false;
    time_ = 0.0;
    // One slot per column after the time; an empty column list gives none.
    values_.assign(columns.empty() ? 0 : columns.size() - 1, 0.0);
}

void LastRowSink::Row(double time, const DriverTable& drivers, const statearray& states,
                      const ProcessTable& processes) {
    hasRow_ = true;
    time_ = time;
    for (std::size_t k = 0; k < values_.size(); ++k)
        values_[k] = ValueAt(PlaceOf(k + 1), drivers, states, processes);
}

double LastRowSink::Value(std::string_view symbol) const {
    for (std::size_t k = 1; k < columns_.size(); ++k) {
        // values_ has no slot for the time, hence k - 1.
        if (columns_[k].symbol == symbol) return values_[k - 1];
    }
    NoSuchColumn(symbol);
}

}  // namespace tesmo
