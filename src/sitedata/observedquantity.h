// The observations of one model quantity, sorted and checked once, then paired with the rows of
// any number of runs. `compare` pairs them with an output file; a calibration pairs them with
// every run it makes, so the pairing does no more work per run than it must: no text, no maps.
//
// Alignment. An output row at time t holds the states at the end of the step from t - 1 to t,
// and the drivers and processes of that step. The step from d to d + 1 is day d, the date
// origin + (d - 1). So an observation of day d is paired with the row at time d + 1.
//
// Aggregation. By month or year, the days that have both an observation and a row are
// averaged, model and observed alike, when they are at least `minValidShare` of the period's
// calendar days; the sd of such a mean is sqrt(sum sd^2) / n when every day has one.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "sitedata/civildate.h"
#include "sitedata/observations.h"
#include "sitedata/outputcolumns.h"

namespace tesmo {

enum class Aggregation { Day, Month, Year };

struct CompareOptions {
    Aggregation aggregation = Aggregation::Day;
    // A month or year is compared only when at least this share of its calendar days has both
    // an observation and a model row; then the means over those days are compared.
    double minValidShare = 0.8;
};

// "day", "month", "year"; and back.
std::optional<Aggregation> ParseAggregation(std::string_view text);
const char* AggregationName(Aggregation a);

// The pairs of one run: model and observed values at the points that count, in time order.
struct PairedValues {
    std::vector<double> time;  // the observed day, or the middle of the month or year
    std::vector<double> model;
    std::vector<double> observed;
    std::vector<double> sd;          // NaN where not given
    std::vector<std::size_t> label;  // index into ObservedQuantity::Labels()
    long withoutModel = 0;           // observations of days the run has no row for
    long periodsCompared = 0;
    long periodsShort = 0;  // periods left out for too few valid days
};

class ObservedQuantity {
  public:
    // The observations of `variable` (as the file names it) in `observations`.
    // ESiteDataError, located at the observation's line, when the model has no such quantity or
    // a day is observed twice; Exception when months or years are asked for without a calendar
    // or the valid share is not in (0, 1].
    ObservedQuantity(const ObservationSet& observations, const std::string& variable,
                     const std::optional<ModelCalendar>& calendar, const CompareOptions& options);

    const ModelQuantity& Quantity() const { return quantity_; }
    const std::string& Variable() const { return variable_; }
    const std::string& File() const { return file_; }
    const CompareOptions& Options() const { return options_; }
    long Observations() const { return static_cast<long>(days_.size()); }
    // The first and last day observed.
    double FirstDay() const { return days_.front(); }
    double LastDay() const { return days_.back(); }

    // Pairs with a run whose rows are at `times` (increasing); `valueAt(row)` is the quantity's
    // value in that row.
    PairedValues Pair(std::span<const double> times,
                      const std::function<double(std::size_t row)>& valueAt) const;

    // The texts of the points' dates ("2013-05-14", "2013-05", "2013", or the day number).
    const std::vector<std::string>& Labels() const { return labels_; }

  private:
    struct Period {
        std::string label;
        double firstTime = 0;
        int days = 0;
    };

    std::string variable_;
    std::string file_;
    ModelQuantity quantity_;
    CompareOptions options_;
    // One entry per observed day, by day.
    std::vector<double> days_;
    std::vector<double> values_;
    std::vector<double> sds_;
    std::vector<std::size_t> period_;  // the period of each day, when aggregated
    std::vector<Period> periods_;      // in time order
    std::vector<std::string> labels_;  // the days', or the periods'
};

// The text of a model day: its date when the calendar is known, else the day number.
std::string DayLabel(const std::optional<ModelCalendar>& calendar, double day);

// The row at `time` in increasing `times`, or nullopt.
std::optional<std::size_t> FindRow(std::span<const double> times, double time);

}  // namespace tesmo
