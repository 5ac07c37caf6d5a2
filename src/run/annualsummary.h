// Annual summary of an output file: one row per model year with the year-end cumulative totals
// of the carbon, water and nitrogen fluxes, the year's largest leaf area and its mean plant and
// soil carbon. A model year ends where the day counter falls back, which is where the model
// resets its cumulative totals.
#pragma once

#include <string>
#include <vector>

namespace tesmo {

// How a figure is drawn from the year's rows.
enum class SummaryKind { YearEnd, Maximum, Mean };

// One figure of the summary, in the order of AnnualRow::values.
struct SummaryColumn {
    const char* key;    // short name, also the JSON key
    const char* title;  // column heading
    const char* units;
    const char* symbol;  // the state or process whose column the figure comes from
    SummaryKind kind;
    int decimals;  // shown in the table
};

// The figures of one model year.
struct AnnualRow {
    int year = 0;       // 1-based count of model years in the file
    double from = 0.0;  // time at which the year's day counter started (end of the previous year)
    double to = 0.0;    // time of the year's last row
    long rows = 0;      // output rows that belong to the year
    std::vector<double> values;  // one per SummaryColumn
};

struct AnnualSummary {
    std::vector<SummaryColumn> columns;
    std::vector<AnnualRow> years;
};

// The figures of the summary, in table order.
const std::vector<SummaryColumn>& SummaryColumns();

// Reads the output file at `path` row by row (memory does not grow with its length) and
// summarises it by model year. Columns are found by their symbols (OutputColumnOf). Raises
// EInOutError naming the file (and the line, for a row that is short, too long or holds
// something that is not a number).
AnnualSummary SummariseOutputFile(const std::string& path);

// The summary as an aligned text table with a heading of titles and units; lines end in "\n".
std::string FormatSummaryTable(const AnnualSummary& summary);

// The summary as a JSON document: {"columns": [...], "years": [...]}.
std::string FormatSummaryJson(const AnnualSummary& summary);

}  // namespace tesmo
