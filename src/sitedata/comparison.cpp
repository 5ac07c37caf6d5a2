/*
 * Pairs a model run's output with observations and writes or reads the pairs as CSV.
 * CompareWithOutput takes each observed variable once, in the order first seen, and reads every
 * output row once, keeping each quantity's value and the row's time. It then orders the rows by
 * time, rejecting repeated times, and passes each quantity to CompareQuantity through an index
 * map. FormatComparisonPairs writes one CSV row per point. ParseComparisonPairs reads that layout
 * back, so the two must keep the same seven columns.
 */
#include "sitedata/comparison.h"

#include <algorithm>
#include <charconv>
#include <numeric>
#include <set>

#include "fileio/numtext.h"
#include "sitedata/csvtext.h"
#include "sitedata/outputcolumns.h"
#include "sitedata/outputreader.h"
#include "sitedata/sitedataerror.h"

namespace tesmo {

namespace {

// Writes the shortest text that reads back as the same double. A NaN writes nothing, so a missing
// observed or sd becomes an empty field, which ParseComparisonPairs reads back as NaN.
void AppendNumber(std::string& text, double v) {
    if (std::isnan(v)) return;
    char buffer[32];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
    text.append(buffer, end);
}

// Quoted when it holds a comma or a quote, or a blank at either end, which a reader drops from
// an unquoted field.
std::string CsvQuoted(const std::string& text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    const bool edgeBlank = !text.empty() && (blank(text.front()) || blank(text.back()));
    if (!edgeBlank && text.find_first_of(",\"") == std::string::npos) return text;
    std::string q = "\"";
    for (const char c : text) {
        // Each quote is doubled inside the quotes: a"b becomes "a""b".
        if (c == '"') q += '"';
        q += c;
    }
    return q + "\"";
}

}  // namespace

VariableComparison CompareQuantity(const ObservedQuantity& observed, std::span<const double> times,
                                   const std::function<double(std::size_t row)>& valueAt,
                                   const std::optional<ModelCalendar>& calendar) {
    VariableComparison v;
    v.symbol = observed.Quantity().symbol;
    v.name = observed.Quantity().name;
    v.units = observed.Quantity().units;
    v.observations = observed.Observations();
    // The pairs come back as parallel arrays (time, label, model, observed, sd), one entry per
    // compared day or period.
    const PairedValues pairs = observed.Pair(times, valueAt);
    v.withoutModel = pairs.withoutModel;
    v.periodsCompared = pairs.periodsCompared;
    v.periodsShort = pairs.periodsShort;
    v.fit = ComputeFitStatistics(pairs.model, pairs.observed, pairs.sd);

    // By month or year, only the compared periods become points, and each label is looked up
    // through the pair's index into Labels().
    if (observed.Options().aggregation != Aggregation::Day) {
        for (std::size_t i = 0; i < pairs.time.size(); ++i) {
            v.points.push_back({pairs.time[i], observed.Labels()[pairs.label[i]], pairs.model[i],
                                pairs.observed[i], pairs.sd[i]});
        }
        return v;
    }
    // One point per model day (the day a row's values belong to), observed where known; the
    // pairs are in day order, like the rows.
    std::size_t next = 0;
    for (std::size_t row = 0; row < times.size(); ++row) {
        // An observation of day d matches the row at time d + 1, so row time 11 gives day 10, and
        // the first row, at the start time, gives the day before the run.
        const double day = times[row] - 1;
        ComparedPoint p{day, DayLabel(calendar, day), valueAt(row)};
        // This single forward walk works only because the pairs and the rows are both in day
        // order. A row whose day has no pair keeps the NaN observed and sd and draws only the
        // model's line.
        if (next < pairs.time.size() && pairs.time[next] == day) {
            p.observed = pairs.observed[next];
            p.sd = pairs.sd[next];
            ++next;
        }
        v.points.push_back(std::move(p));
    }
    return v;
}

Comparison CompareWithOutput(const std::string& outputPath, const ObservationSet& observations,
                             const std::optional<ModelCalendar>& calendar,
                             const CompareOptions& options) {
    // The quantities in the order first observed, each checked before the output is read.
    std::vector<ObservedQuantity> quantities;
    std::set<std::string> seen;
    for (const Observation& o : observations.points) {
        // insert reports true only the first time a variable is seen, so each quantity is built
        // once, and its checks run before the output file is opened.
        if (seen.insert(o.variable).second) {
            quantities.emplace_back(observations, o.variable, calendar, options);
        }
    }

    // The model's value of each quantity in each row, and the rows' times.
    std::vector<std::vector<double>> model(quantities.size());
    std::vector<double> times;
    // The callback runs once per output row. Each quantity takes its value from the row's values,
    // so model[q][row] lines up with times[row] in file order.
    ReadOutputRows(outputPath, [&](double time, const double* values) {
        for (std::size_t q = 0; q < quantities.size(); ++q)
            model[q].push_back(quantities[q].Quantity().ValueIn(values));
        times.push_back(time);
    });
    // order lists row indices by increasing time. The stable sort keeps rows of equal time in file
    // order, and those rows then sit next to each other, so one neighbour check below finds any
    // repeat.
    std::vector<std::size_t> order(times.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return times[a] < times[b]; });
    std::vector<double> sorted(times.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        sorted[i] = times[order[i]];
        if (i > 0 && sorted[i] == sorted[i - 1]) {
            FailAt(outputPath, 0, 0,
                   "The output file has two rows at time " + FormatGeneral(sorted[i]) +
                       " (runs appended to one file?); compare one run at a time");
        }
    }

    Comparison comparison;
    for (std::size_t q = 0; q < quantities.size(); ++q) {
        // The lambda turns a sorted row number into the file row through order, so CompareQuantity
        // sees times and values in one consistent increasing order.
        comparison.variables.push_back(CompareQuantity(
            quantities[q], sorted, [&](std::size_t row) { return model[q][order[row]]; },
            calendar));
    }
    return comparison;
}

std::string FormatComparisonPairs(const Comparison& comparison) {
    // The same headings, in the same order, that ParseComparisonPairs requires in its first
    // record.
    std::string text = "variable,units,time,date,model,observed,sd\r\n";
    for (const VariableComparison& v : comparison.variables) {
        for (const ComparedPoint& p : v.points) {
            text += CsvQuoted(v.symbol) + ',' + CsvQuoted(v.units) + ',';
            AppendNumber(text, p.time);
            text += ',' + CsvQuoted(p.label) + ',';
            AppendNumber(text, p.model);
            text += ',';
            AppendNumber(text, p.observed);
            text += ',';
            AppendNumber(text, p.sd);
            text += "\r\n";
        }
    }
    return text;
}

Comparison ParseComparisonPairs(std::string_view text, const std::string& name) {
    CsvText csv(text, name);
    std::vector<std::string> fields;
    static const std::vector<std::string> kHeadings = {"variable", "units",    "time", "date",
                                                       "model",    "observed", "sd"};
    // CsvText drops blanks around unquoted fields, so " variable " still matches, but the seven
    // headings must be exact and in this order.
    if (!csv.NextRecord(fields) || fields != kHeadings) {
        FailAt(name, 1, 0,
               "Not a file of compared pairs: the header row must be " +
                   std::string("variable,units,time,date,model,observed,sd"));
    }
    Comparison comparison;
    while (csv.NextRecord(fields)) {
        // Every row must have exactly the seven header fields. A short row fails here before any
        // field is indexed.
        if (fields.size() != kHeadings.size()) {
            csv.Fail(0, "The row has " + std::to_string(fields.size()) + " fields, not 7");
        }
        // field is 1-based, as in the messages. An empty optional field (observed, sd) reads as
        // NaN, the value FormatComparisonPairs writes as empty.
        auto number = [&](int field, bool required) {
            const std::string& t = fields[static_cast<std::size_t>(field - 1)];
            if (t.empty() && !required) return static_cast<double>(NAN);
            const std::optional<double> v = ParseNumber(t);
            // Fail does not return, so *v is only reached when the text parsed.
            if (!v) csv.Fail(field, Quoted(t) + " is not a number");
            return *v;
        };
        // A new variable begins whenever the symbol differs from the previous row's. A symbol that
        // comes back after another one becomes a second variable. The name is not in the file and
        // stays empty.
        if (comparison.variables.empty() || comparison.variables.back().symbol != fields[0]) {
            VariableComparison v;
            v.symbol = fields[0];
            v.units = fields[1];
            comparison.variables.push_back(std::move(v));
        }
        comparison.variables.back().points.push_back(
            {number(3, true), fields[3], number(5, true), number(6, false), number(7, false)});
    }
    return comparison;
}

}  // namespace tesmo
