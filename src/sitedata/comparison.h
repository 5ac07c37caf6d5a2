// Model against observations, per observed quantity: the pairs, and how well they fit.
//
// Alignment (see observedquantity.h): an observation of day d is compared with the output row
// at time d + 1, which ends the step from d to d + 1. A run's first row (at its start time) is
// the initial state, which no observed day matches.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "sitedata/civildate.h"
#include "sitedata/fitstatistics.h"
#include "sitedata/observations.h"
#include "sitedata/observedquantity.h"

namespace tesmo {

struct ComparedPoint {
    double time = 0;    // the observed day, or the middle of the month or year
    std::string label;  // its date ("2013-05-14", "2013-05", "2013"), or the day number
    double model = 0;
    double observed = NAN;  // NaN: a model value with no observation (the model's line)
    double sd = NAN;
};

struct VariableComparison {
    std::string symbol;
    std::string name;
    std::string units;
    FitStatistics fit;
    // Daily: one point per model day, observed where there is an observation; by month or
    // year: one point per period compared.
    std::vector<ComparedPoint> points;
    long observations = 0;  // observations read
    long withoutModel = 0;  // observations of days the output has no row for
    long periodsCompared = 0;
    long periodsShort = 0;  // periods left out for too few valid days
};

struct Comparison {
    std::vector<VariableComparison> variables;  // in the order first observed
};

// One observed quantity against a run whose rows are at `times` (increasing), `valueAt(row)`
// being the quantity's value in that row.
VariableComparison CompareQuantity(const ObservedQuantity& observed, std::span<const double> times,
                                   const std::function<double(std::size_t row)>& valueAt,
                                   const std::optional<ModelCalendar>& calendar);

// Reads the output file and pairs it with the observations. Month and year need the
// calendar. ESiteDataError for an observed quantity the model has no value for, for an output
// file with two rows at one time (appended runs) and for a period without a calendar.
Comparison CompareWithOutput(const std::string& outputPath, const ObservationSet& observations,
                             const std::optional<ModelCalendar>& calendar,
                             const CompareOptions& options);

// The pairs as CSV (variable,units,time,date,model,observed,sd; empty fields for NaN), for
// other tools and for drawing; and read back.
std::string FormatComparisonPairs(const Comparison& comparison);
Comparison ParseComparisonPairs(std::string_view text, const std::string& name);

}  // namespace tesmo
