// The figures of a bar chart of sensitivity indices, as values and as the small CSV file with
// which `tesmo-cli` hands them to `tesmo-plot` (which has the chart; tesmo-cli has no Qt):
//   parameter,series,value,low,high
// one row per bar, parameters in the order to draw, series in the order of their first row;
// low and high empty where a bar has no interval.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "study/sensitivitystudy.h"

namespace tesmo {

struct BarChart {
    std::vector<std::string> labels;  // one per group of bars (parameters), in drawing order
    std::vector<BarSeries> series;    // each with one value per label
};

// The bars of a table, parameters ranked by its first series.
BarChart BarChartOf(const IndexTable& table);

std::string FormatBarsCsv(const BarChart& chart);
// ESiteDataError naming `name`, line and field for a file that is not of this form.
BarChart ParseBarsCsv(std::string_view text, const std::string& name);

}  // namespace tesmo
