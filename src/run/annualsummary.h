// Annual summary of an output file: one row per model year with the year-end cumulative totals
// of the carbon, water and nitrogen fluxes, the year's largest leaf area, its mean plant and
// soil carbon and the closure of its carbon, nitrogen and water balance. A model year ends where
// the day counter falls back, which is where the model resets its cumulative totals.
#pragma once

#include <array>
#include <limits>
#include <string>
#include <vector>

#include "run/balancecheck.h"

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

// One element's balance over a year's rows, as far as the output file tells it: the change of
// the element's pools from the year's first row to its last, less the change of the cumulative
// totals of its inputs and losses over the same rows and the deposition drivers times the time
// between rows. The step that ends on a year's first row belongs to no year: the yearly reset
// sets the totals to 0 at its end, so its fluxes are in none of them. Mass created by the clamp
// of negative pools, or put back by a periodic reset of marked states, shows in the closure.
// Deposition is exact when a row follows every step or deposition is constant between rows.
struct YearBalance {
    double closure = std::numeric_limits<double>::quiet_NaN();     // NaN: fewer than two rows
    double throughput = std::numeric_limits<double>::quiet_NaN();  // |inputs| + |losses|
    // closure / throughput, 0 when both are 0 (NaN when there is no closure).
    double Relative() const;
};

// The figures of one model year.
struct AnnualRow {
    int year = 0;       // 1-based count of model years in the file
    double from = 0.0;  // time at which the year's day counter started (end of the previous year)
    double to = 0.0;    // time of the year's last row
    long rows = 0;      // output rows that belong to the year
    std::vector<double> values;                     // one per SummaryColumn
    std::array<YearBalance, kNumElements> balance;  // by Element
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

// The summary as an aligned text table with a heading of titles and units, the balance as each
// element's closure relative to its throughput; lines end in "\n".
std::string FormatSummaryTable(const AnnualSummary& summary);

// The summary as a JSON document: {"columns": [...], "years": [...]}; each year holds its
// figures by key and "balance": {"carbon": {"closure", "throughput", "relative"}, "nitrogen",
// "water"}.
std::string FormatSummaryJson(const AnnualSummary& summary);

}  // namespace tesmo
