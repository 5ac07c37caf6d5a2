/*
 * Builds bar charts from sensitivity index tables and carries them through the bars CSV.
 * BarChartOf puts the labels and every series in the first series' ranking. FormatBarsCsv writes
 * one row per label and series. ParseBarsCsv rebuilds labels and series from those rows and pads
 * any absent bar with NaN, so each series keeps one entry per label.
 */
#include "study/barchart.h"

#include <cmath>
#include <limits>

#include "sitedata/csvtext.h"
#include "sitedata/sitedataerror.h"
#include "study/ensembleresults.h"

namespace tesmo {

BarChart BarChartOf(const IndexTable& table) {
    BarChart chart;
    const std::vector<std::size_t> order = RankByFirstSeries(table);
    for (const std::size_t j : order)
        chart.labels.push_back(table.parameters[j]);
    for (const BarSeries& s : table.bars) {
        BarSeries ranked{s.name, {}, {}, {}};
        for (const std::size_t j : order) {
            ranked.value.push_back(s.value[j]);
            // Low and high are copied together, and only when the series has intervals; otherwise
            // both stay empty.
            if (!s.low.empty()) {
                ranked.low.push_back(s.low[j]);
                ranked.high.push_back(s.high[j]);
            }
        }
        chart.series.push_back(std::move(ranked));
    }
    return chart;
}

namespace {

void AppendNumber(std::string& line, double v) {
    // NaN and infinities are written as an empty field, which ParseBarsCsv reads back as NaN.
    if (std::isfinite(v)) line += ShortestText(v);
}

}  // namespace

std::string FormatBarsCsv(const BarChart& chart) {
    std::string text = "parameter,series,value,low,high\r\n";
    for (std::size_t j = 0; j < chart.labels.size(); ++j) {
        for (const BarSeries& s : chart.series) {
            text += QuotedCsvField(chart.labels[j]);
            text += ',';
            text += QuotedCsvField(s.name);
            text += ',';
            AppendNumber(text, s.value[j]);
            text += ',';
            if (!s.low.empty()) AppendNumber(text, s.low[j]);
            text += ',';
            if (!s.high.empty()) AppendNumber(text, s.high[j]);
            text += "\r\n";
        }
    }
    return text;
}

BarChart ParseBarsCsv(std::string_view text, const std::string& name) {
    CsvText csv(text, name);
    std::vector<std::string> fields;
    if (!csv.NextRecord(fields) ||
        fields != std::vector<std::string>{"parameter", "series", "value", "low", "high"}) {
        FailAt(name, 1, 0, "Not a bars file: the header is not parameter,series,value,low,high");
    }
    BarChart chart;
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    while (csv.NextRecord(fields)) {
        if (fields.size() != 5) csv.Fail(0, "Expected 5 fields");
        // A new label starts only when the parameter differs from the previous row's. Rows of one
        // parameter must therefore be adjacent, and a parameter that appears again later becomes a
        // second label.
        if (chart.labels.empty() || chart.labels.back() != fields[0]) {
            chart.labels.push_back(fields[0]);
        }
        const std::size_t label = chart.labels.size() - 1;
        std::size_t s = 0;
        // Series are looked up by name and appended in the order of their first appearance.
        while (s < chart.series.size() && chart.series[s].name != fields[1])
            ++s;
        if (s == chart.series.size()) chart.series.push_back(BarSeries{fields[1], {}, {}, {}});
        BarSeries& series = chart.series[s];
        // Every array grows to the current label with NaN, so a series missing from earlier labels
        // has NaN bars there.
        series.value.resize(label + 1, kNaN);
        series.low.resize(label + 1, kNaN);
        series.high.resize(label + 1, kNaN);
        // A field for which ValueField gives no value becomes NaN.
        series.value[label] = ValueField(csv, fields[2], 3, "value").value_or(kNaN);
        series.low[label] = ValueField(csv, fields[3], 4, "low").value_or(kNaN);
        series.high[label] = ValueField(csv, fields[4], 5, "high").value_or(kNaN);
    }
    // Pads each series that is absent from the last labels to the full label count.
    for (BarSeries& s : chart.series) {
        s.value.resize(chart.labels.size(), kNaN);
        s.low.resize(chart.labels.size(), kNaN);
        s.high.resize(chart.labels.size(), kNaN);
    }
    return chart;
}

}  // namespace tesmo
