#include "sitedata/comparison.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <unordered_map>

#include "fileio/numtext.h"
#include "sitedata/csvtext.h"
#include "sitedata/outputcolumns.h"
#include "sitedata/outputreader.h"
#include "sitedata/sitedataerror.h"

namespace tesmo {

namespace {

// A period of the calendar: its key, label, first day's time and length.
struct Period {
    int64_t key = 0;
    std::string label;
    double firstTime = 0;
    int days = 0;
};

Period PeriodOf(const ModelCalendar& calendar, double day, Aggregation a) {
    const CivilDate date = calendar.DateOf(day);
    std::string label = FormatIsoDate(date);
    if (a == Aggregation::Month) {
        const CivilDate first{date.year, date.month, 1};
        return {int64_t{date.year} * 12 + date.month - 1, label.substr(0, 7),
                calendar.TimeOf(first), DaysInMonth(date.year, date.month)};
    }
    const CivilDate first{date.year, 1, 1};
    return {date.year, label.substr(0, 4), calendar.TimeOf(first),
            IsLeapYear(date.year) ? 366 : 365};
}

std::string DayLabel(const std::optional<ModelCalendar>& calendar, double day) {
    if (calendar) {
        try {
            return calendar->Format(day);
        } catch (const Exception&) {
            // Far outside the calendar: the day number says it.
        }
    }
    return FormatGeneral(day, 15);
}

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
        if (c == '"') q += '"';
        q += c;
    }
    return q + "\"";
}

}  // namespace

Comparison CompareWithOutput(const std::string& outputPath, const ObservationSet& observations,
                             const std::optional<ModelCalendar>& calendar,
                             const CompareOptions& options) {
    if (options.aggregation != Aggregation::Day && !calendar) {
        throw Exception(
            "Comparing by month or year needs the calendar of the run: the date of day 1 (a "
            "site description or an origin)");
    }
    if (!(options.minValidShare > 0 && options.minValidShare <= 1)) {
        throw Exception("The least share of valid days must lie above 0 and at most 1");
    }

    Comparison comparison;
    std::vector<ModelQuantity> quantities;
    std::map<std::string, std::size_t> index;
    for (const Observation& o : observations.points) {
        if (index.count(o.variable)) continue;
        const std::optional<ModelQuantity> q = FindModelQuantity(o.variable);
        if (!q) {
            FailAt(observations.file, o.line, 0,
                   "The model has no quantity " + o.variable + " to compare with");
        }
        index.emplace(o.variable, quantities.size());
        quantities.push_back(*q);
        VariableComparison v;
        v.symbol = q->symbol;
        v.name = q->name;
        while (!v.name.empty() && v.name.back() == ' ')
            v.name.pop_back();
        v.units = q->units;
        comparison.variables.push_back(std::move(v));
    }

    // The model's value of each quantity by row time.
    std::vector<std::unordered_map<double, double>> model(quantities.size());
    std::vector<double> times;
    ReadOutputRows(outputPath, [&](double time, const double* values) {
        for (std::size_t q = 0; q < quantities.size(); ++q) {
            if (!model[q].emplace(time, quantities[q].ValueIn(values)).second) {
                FailAt(outputPath, 0, 0,
                       "The output file has two rows at time " + FormatGeneral(time) +
                           " (runs appended to one file?); compare one run at a time");
            }
        }
        times.push_back(time);
    });
    std::sort(times.begin(), times.end());

    for (std::size_t q = 0; q < quantities.size(); ++q) {
        VariableComparison& v = comparison.variables[q];
        std::map<double, const Observation*> byDay;
        for (const Observation& o : observations.points) {
            if (index.at(o.variable) != q) continue;
            ++v.observations;
            if (!byDay.emplace(o.day, &o).second) {
                FailAt(observations.file, o.line, 0,
                       "A second observation of " + o.variable + " for day " +
                           DayLabel(calendar, o.day));
            }
        }
        const auto modelOf = [&](double day) -> const double* {
            const auto it = model[q].find(day + 1);
            return it == model[q].end() ? nullptr : &it->second;
        };

        std::vector<double> m;
        std::vector<double> obs;
        std::vector<double> sd;
        if (options.aggregation == Aggregation::Day) {
            for (const auto& [day, o] : byDay) {
                if (!modelOf(day)) ++v.withoutModel;
            }
            // One point per model day (the day a row's values belong to), observed where known.
            for (const double t : times) {
                const double day = t - 1;
                ComparedPoint p{day, DayLabel(calendar, day), *modelOf(day)};
                const auto it = byDay.find(day);
                if (it != byDay.end()) {
                    p.observed = it->second->value;
                    p.sd = it->second->sd;
                    m.push_back(p.model);
                    obs.push_back(p.observed);
                    sd.push_back(p.sd);
                }
                v.points.push_back(std::move(p));
            }
        } else {
            struct Accumulated {
                Period period;
                long valid = 0;
                double model = 0;
                double observed = 0;
                double variance = 0;
                bool allSd = true;
            };
            std::map<int64_t, Accumulated> periods;
            for (const auto& [day, o] : byDay) {
                const double* value = modelOf(day);
                if (!value) {
                    ++v.withoutModel;
                    continue;
                }
                const Period period = PeriodOf(*calendar, day, options.aggregation);
                Accumulated& a = periods.try_emplace(period.key, Accumulated{period}).first->second;
                ++a.valid;
                a.model += *value;
                a.observed += o->value;
                if (std::isnan(o->sd)) {
                    a.allSd = false;
                } else {
                    a.variance += o->sd * o->sd;
                }
            }
            for (const auto& [key, a] : periods) {
                if (static_cast<double>(a.valid) < options.minValidShare * a.period.days) {
                    ++v.periodsShort;
                    continue;
                }
                const double k = static_cast<double>(a.valid);
                // The sd of a mean of independent errors.
                const double meanSd = a.allSd ? std::sqrt(a.variance) / k : NAN;
                ComparedPoint p{a.period.firstTime + (a.period.days - 1) / 2.0, a.period.label,
                                a.model / k, a.observed / k, meanSd};
                m.push_back(p.model);
                obs.push_back(p.observed);
                sd.push_back(p.sd);
                v.points.push_back(std::move(p));
                ++v.periodsCompared;
            }
        }
        v.fit = ComputeFitStatistics(m, obs, sd);
    }
    return comparison;
}

std::string FormatComparisonPairs(const Comparison& comparison) {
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
    if (!csv.NextRecord(fields) || fields != kHeadings) {
        FailAt(name, 1, 0,
               "Not a file of compared pairs: the header row must be " +
                   std::string("variable,units,time,date,model,observed,sd"));
    }
    Comparison comparison;
    while (csv.NextRecord(fields)) {
        if (fields.size() != kHeadings.size()) {
            csv.Fail(0, "The row has " + std::to_string(fields.size()) + " fields, not 7");
        }
        auto number = [&](int field, bool required) {
            const std::string& t = fields[static_cast<std::size_t>(field - 1)];
            if (t.empty() && !required) return static_cast<double>(NAN);
            const std::optional<double> v = ParseNumber(t);
            if (!v) csv.Fail(field, Quoted(t) + " is not a number");
            return *v;
        };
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
