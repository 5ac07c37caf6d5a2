/*
 * Gathers one variable's observations from an observation set, checks that the model has a
 * matching quantity, sorts them by day and refuses a day observed twice. The days, values and sds
 * are kept in parallel vectors. When months or years are asked for, the constructor also groups
 * the days into periods through the calendar and records each day's period index, so Pair only has
 * to look up rows and sum. Pair finds each observation's row by binary search over one run's
 * times, then either copies the pairs or averages them per period. DayLabel and FindRow are the
 * shared helpers for labels and lookups.
 */
#include "sitedata/observedquantity.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>

#include "fileio/numtext.h"
#include "model/exceptions.h"
#include "sitedata/sitedataerror.h"

namespace tesmo {

namespace {

// Key identifies and orders a period: year * 12 + month - 1 for months, the year itself for years.
// firstTime is the model time of the period's first day, and days is its calendar length.
struct PeriodKey {
    int64_t key = 0;
    std::string label;
    double firstTime = 0;
    int days = 0;
};

// Example: a day dated 2013-05-14, by month, gives key 2013 * 12 + 4 = 24160, label "2013-05" (the
// first 7 characters of the ISO date), the time of 2013-05-01 and 31 days. By year it gives key
// 2013, label "2013" and 365 days. Any aggregation other than Month is handled as Year.
PeriodKey PeriodOf(const ModelCalendar& calendar, double day, Aggregation a) {
    const CivilDate date = calendar.DateOf(day);
    const std::string label = FormatIsoDate(date);
    if (a == Aggregation::Month) {
        const CivilDate first{date.year, date.month, 1};
        return {int64_t{date.year} * 12 + date.month - 1, label.substr(0, 7),
                calendar.TimeOf(first), DaysInMonth(date.year, date.month)};
    }
    const CivilDate first{date.year, 1, 1};
    return {date.year, label.substr(0, 4), calendar.TimeOf(first),
            IsLeapYear(date.year) ? 366 : 365};
}

}  // namespace

// Matching is exact and case-sensitive; any other text, including "Day", gives nullopt.
std::optional<Aggregation> ParseAggregation(std::string_view text) {
    if (text == "day") return Aggregation::Day;
    if (text == "month") return Aggregation::Month;
    if (text == "year") return Aggregation::Year;
    return std::nullopt;
}

// Day, and any value outside the named cases, falls through to "day".
const char* AggregationName(Aggregation a) {
    switch (a) {
        case Aggregation::Month:
            return "month";
        case Aggregation::Year:
            return "year";
        case Aggregation::Day:
            break;
    }
    return "day";
}

std::string DayLabel(const std::optional<ModelCalendar>& calendar, double day) {
    if (calendar) {
        // Only the core Exception from Format is caught. In that case the day number is written
        // with 15 significant digits.
        try {
            return calendar->Format(day);
        } catch (const Exception&) {
            // Far outside the calendar: the day number says it.
        }
    }
    return FormatGeneral(day, 15);
}

// lower_bound needs times in increasing order. A row counts only when its time equals `time`
// exactly, so 3.5 matches neither a row at 3 nor one at 4.
std::optional<std::size_t> FindRow(std::span<const double> times, double time) {
    const auto it = std::lower_bound(times.begin(), times.end(), time);
    if (it == times.end() || *it != time) return std::nullopt;
    return static_cast<std::size_t>(it - times.begin());
}

ObservedQuantity::ObservedQuantity(const ObservationSet& observations, const std::string& variable,
                                   const std::optional<ModelCalendar>& calendar,
                                   const CompareOptions& options)
    : variable_(variable), file_(observations.file), options_(options) {
    // Both option checks run before any observation is read, so a bad option is reported even for
    // an empty file.
    if (options.aggregation != Aggregation::Day && !calendar) {
        throw Exception(
            "Comparing by month or year needs the calendar of the run: the date of day 1 (a "
            "site description or an origin)");
    }
    // Written as a negated range so that NaN, which fails every comparison, is refused as well.
    if (!(options.minValidShare > 0 && options.minValidShare <= 1)) {
        throw Exception("The least share of valid days must lie above 0 and at most 1");
    }

    // Pointers into observations.points; they are used only within the constructor, before the
    // values are copied out.
    std::vector<const Observation*> mine;
    for (const Observation& o : observations.points) {
        if (o.variable == variable) mine.push_back(&o);
    }
    // FailAt throws, so days_ is never empty after construction, and FirstDay and LastDay may read
    // front and back.
    if (mine.empty()) {
        FailAt(observations.file, 0, 0, "The file has no observation of " + variable);
    }
    const std::optional<ModelQuantity> q = FindModelQuantity(variable);
    if (!q) {
        FailAt(observations.file, mine.front()->line, 0,
               "The model has no quantity " + variable + " to compare with");
    }
    // Trailing blanks are trimmed from the copied quantity's name.
    quantity_ = *q;
    while (!quantity_.name.empty() && quantity_.name.back() == ' ')
        quantity_.name.pop_back();

    // By day; of two observations of one day the later in the file is named.
    std::stable_sort(mine.begin(), mine.end(),
                     [](const Observation* a, const Observation* b) { return a->day < b->day; });
    // After the stable sort, observations of the same day are adjacent and keep their file order,
    // so mine[i] is the later one in the file.
    for (std::size_t i = 1; i < mine.size(); ++i) {
        if (mine[i]->day == mine[i - 1]->day) {
            FailAt(observations.file, mine[i]->line, 0,
                   "A second observation of " + variable + " for day " +
                       DayLabel(calendar, mine[i]->day));
        }
    }
    for (const Observation* o : mine) {
        days_.push_back(o->day);
        values_.push_back(o->value);
        sds_.push_back(o->sd);
    }

    // By day, labels_ runs parallel to days_, and Pair uses the observation index as the label.
    // period_ stays empty in this case.
    if (options.aggregation == Aggregation::Day) {
        for (const double day : days_)
            labels_.push_back(DayLabel(calendar, day));
        return;
    }
    // Because days_ is sorted, the days of one period are consecutive, so a change of key starts
    // the next period. lastKey's initial 0 is never compared, because periods_ is still empty on
    // the first day.
    int64_t lastKey = 0;
    for (const double day : days_) {
        PeriodKey p = PeriodOf(*calendar, day, options.aggregation);
        if (periods_.empty() || p.key != lastKey) {
            lastKey = p.key;
            periods_.push_back({p.label, p.firstTime, p.days});
            labels_.push_back(std::move(p.label));
        }
        // periods_ and labels_ grow together, so period_[i] indexes both.
        period_.push_back(periods_.size() - 1);
    }
}

PairedValues ObservedQuantity::Pair(std::span<const double> times,
                                    const std::function<double(std::size_t row)>& valueAt) const {
    PairedValues out;
    if (options_.aggregation == Aggregation::Day) {
        for (std::size_t i = 0; i < days_.size(); ++i) {
            // A day with no row in this run is counted in withoutModel and skipped rather than
            // refused, so runs shorter than the observations still pair.
            const std::optional<std::size_t> row = FindRow(times, days_[i] + 1);
            if (!row) {
                ++out.withoutModel;
                continue;
            }
            out.time.push_back(days_[i]);
            out.model.push_back(valueAt(*row));
            out.observed.push_back(values_[i]);
            out.sd.push_back(sds_[i]);
            out.label.push_back(i);
        }
        return out;
    }

    // Running sums for one period: the number of paired days, the sums of model and observed
    // values, and the sum of sd squared.
    struct Accumulated {
        long valid = 0;
        double model = 0;
        double observed = 0;
        double variance = 0;
        bool allSd = true;
    };
    std::vector<Accumulated> sums(periods_.size());
    for (std::size_t i = 0; i < days_.size(); ++i) {
        const std::optional<std::size_t> row = FindRow(times, days_[i] + 1);
        if (!row) {
            ++out.withoutModel;
            continue;
        }
        Accumulated& a = sums[period_[i]];
        ++a.valid;
        a.model += valueAt(*row);
        a.observed += values_[i];
        // A single missing sd makes the whole period's sd NaN. The other sds still add to the
        // variance, but it is no longer used.
        if (std::isnan(sds_[i])) {
            a.allSd = false;
        } else {
            a.variance += sds_[i] * sds_[i];
        }
    }
    for (std::size_t p = 0; p < periods_.size(); ++p) {
        const Accumulated& a = sums[p];
        // A period with no paired day at all is left out silently and counted neither as compared
        // nor as short.
        if (a.valid == 0) continue;
        // Example: a 31-day May with minValidShare 0.8 needs 24.8 valid days. So 25 paired days
        // are compared, while 24 counts as short.
        if (static_cast<double>(a.valid) < options_.minValidShare * periods_[p].days) {
            ++out.periodsShort;
            continue;
        }
        const double k = static_cast<double>(a.valid);
        // The middle of the period: a 31-day month starting at time T gets T + 15, and a 365-day
        // year gets T + 182.
        out.time.push_back(periods_[p].firstTime + (periods_[p].days - 1) / 2.0);
        out.model.push_back(a.model / k);
        out.observed.push_back(a.observed / k);
        // The sd of a mean of independent errors.
        out.sd.push_back(a.allSd ? std::sqrt(a.variance) / k : NAN);
        out.label.push_back(p);
        ++out.periodsCompared;
    }
    return out;
}

}  // namespace tesmo
