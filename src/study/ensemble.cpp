/*
 * Turns output texts into catalogue lookups (driver, state or process, with a statistic and units)
 * and runs single ensemble members. A member copies the shared site, sets its target values, and
 * runs the model into an AggregateSink. The sink reduces each arriving row to per-period numbers
 * in the member's result. The sink must see Begin, then the rows, then End. The run's end state
 * decides the member status, and any member that is not Ok keeps no values.
 */
#include "study/ensemble.h"

#include <algorithm>
#include <exception>
#include <set>

#include "fileio/outputsink.h"
#include "model/catalogue.h"
#include "model/catalogue_index.h"
#include "model/exceptions.h"
#include "run/runmodel.h"
#include "study/studyerror.h"

namespace tesmo {

namespace {

// Returns a 1-based index, or 0 when absent. This lets callers test the result directly in an if
// with an initializer.
template <class Entries>
int FindIn(const Entries& entries, std::string_view symbol) {
    for (std::size_t k = 0; k < entries.size(); ++k) {
        if (entries[k].symbol == symbol) return static_cast<int>(k) + 1;
    }
    return 0;
}

bool EndsWith(std::string_view text, std::string_view tail) {
    return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

// Only trailing blanks are removed; leading blanks stay.
std::string Trimmed(std::string_view text) {
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return std::string(text);
}

Statistic DefaultStatistic(std::string_view units) {
    if (EndsWith(units, "day-1")) return Statistic::Sum;
    if (EndsWith(units, "yr-1")) return Statistic::End;  // the model's yearly totals
    return Statistic::Mean;
}

// Only summed outputs change units. For example, "g C m-2 day-1" becomes "g C m-2 yr-1", while a
// sum over other units gains " day" for the day weights.
std::string AggregatedUnits(std::string_view units, Statistic s, Aggregate a) {
    if (a == Aggregate::None || s != Statistic::Sum) return std::string(units);
    if (EndsWith(units, "day-1")) {
        return std::string(units.substr(0, units.size() - 5)) + "yr-1";
    }
    return std::string(units) + " day";
}

}  // namespace

std::optional<MemberTarget> FindMemberTarget(std::string_view symbol) {
    if (const int p = FindIn(ParameterCatalogue(), symbol)) {
        return MemberTarget{std::string(symbol), TargetKind::Parameter, p};
    }
    if (const int s = FindIn(StateCatalogue(), symbol)) {
        return MemberTarget{std::string(symbol), TargetKind::State, s};
    }
    return std::nullopt;
}

std::string CheckMemberTargetSymbol(std::string_view symbol) {
    if (FindMemberTarget(symbol)) return {};
    // Built step by step: GCC 12 takes "'" + std::string(...) for an overlapping copy.
    std::string message = "'";
    message += symbol;
    message += "' is no parameter or state symbol (tesmo-cli catalogue lists them)";
    return message;
}

std::string_view StatisticName(Statistic s) {
    switch (s) {
        case Statistic::Sum:
            return "sum";
        case Statistic::Mean:
            return "mean";
        case Statistic::End:
            return "end";
        case Statistic::Max:
            return "max";
        case Statistic::Min:
            return "min";
    }
    return "mean";
}

std::optional<Statistic> ParseStatistic(std::string_view name) {
    for (Statistic s :
         {Statistic::Sum, Statistic::Mean, Statistic::End, Statistic::Max, Statistic::Min}) {
        if (StatisticName(s) == name) return s;
    }
    return std::nullopt;
}

std::string_view AggregateName(Aggregate a) {
    switch (a) {
        case Aggregate::Year:
            return "year";
        case Aggregate::Run:
            return "run";
        case Aggregate::None:
            return "none";
    }
    return "year";
}

std::optional<Aggregate> ParseAggregate(std::string_view name) {
    for (Aggregate a : {Aggregate::Year, Aggregate::Run, Aggregate::None}) {
        if (AggregateName(a) == name) return a;
    }
    return std::nullopt;
}

EnsembleOutput ParseEnsembleOutput(std::string_view text, Aggregate aggregate) {
    // Without a colon, find gives npos and substr takes the whole text as the symbol.
    const std::size_t colon = text.find(':');
    const std::string_view symbol = text.substr(0, colon);
    EnsembleOutput out;
    out.symbol = std::string(symbol);
    std::string_view units;
    if (const int i = FindIn(DriverCatalogue(), symbol)) {
        out.table = 0;
        out.index = i;
        out.name = Trimmed(DriverCatalogue()[i - 1].name);
        units = DriverCatalogue()[i - 1].units;
    } else if (const int s = FindIn(StateCatalogue(), symbol)) {
        out.table = 1;
        out.index = s;
        out.name = Trimmed(StateCatalogue()[s - 1].name);
        units = StateCatalogue()[s - 1].units;
    } else if (const int p = FindIn(ProcessCatalogue(), symbol)) {
        out.table = 2;
        // Process indices are stored shifted by kNumStates, which is how Row indexes the
        // ProcessTable.
        out.index = p + kNumStates;
        out.name = Trimmed(ProcessCatalogue()[p - 1].name);
        units = ProcessCatalogue()[p - 1].units;
    } else {
        throw EStudyError("Output '" + std::string(text) + "': '" + std::string(symbol) +
                          "' is no driver, state or process symbol (tesmo-cli catalogue lists "
                          "them)");
    }
    // The default is set first and may be replaced by an explicit statistic below. An unknown
    // statistic is reported before a statistic given with Aggregate::None.
    out.statistic = DefaultStatistic(units);
    if (colon != std::string_view::npos) {
        const std::string_view name = text.substr(colon + 1);
        const std::optional<Statistic> s = ParseStatistic(name);
        if (!s) {
            throw EStudyError("Output '" + std::string(text) + "': '" + std::string(name) +
                              "' is no statistic (sum, mean, end, max or min)");
        }
        if (aggregate == Aggregate::None) {
            throw EStudyError("Output '" + std::string(text) +
                              "': rows that are not aggregated take no statistic");
        }
        out.statistic = *s;
    }
    out.units = AggregatedUnits(units, out.statistic, aggregate);
    return out;
}

std::vector<EnsembleOutput> ParseEnsembleOutputs(const std::vector<std::string>& texts,
                                                 Aggregate aggregate) {
    std::vector<EnsembleOutput> outputs;
    std::set<std::string> seen;
    for (const std::string& text : texts) {
        std::string_view rest = text;
        while (true) {
            const std::size_t comma = rest.find(',');
            const std::string_view one = rest.substr(0, comma);
            // Empty pieces are skipped, so "NEP,,Ps," yields NEP and Ps.
            if (!one.empty()) {
                EnsembleOutput out = ParseEnsembleOutput(one, aggregate);
                // Duplicates are judged by symbol alone, so "LAI:max,LAI:min" is refused.
                if (!seen.insert(out.symbol).second) {
                    throw EStudyError("Output '" + out.symbol + "' is chosen twice");
                }
                outputs.push_back(std::move(out));
            }
            if (comma == std::string_view::npos) break;
            rest.remove_prefix(comma + 1);
        }
    }
    if (outputs.empty()) throw EStudyError("No output is chosen");
    return outputs;
}

std::vector<std::string> DefaultEnsembleOutputs() {
    return {"Ps", "NPP", "NEP", "Rp", "Rs", "ET", "Qg", "LAI:max", "CTP", "CTS"};
}

std::string_view MemberStatusName(MemberStatus s) {
    switch (s) {
        case MemberStatus::Ok:
            return "ok";
        case MemberStatus::Failed:
            return "failed";
        case MemberStatus::NotRun:
            return "not run";
    }
    return "not run";
}

namespace {

// Reduces the rows of a run to the outputs of each period as the rows arrive, so a member
// keeps a few numbers per output, not its rows.
class AggregateSink final : public OutputSink {
  public:
    AggregateSink(const EnsembleSetup& setup, MemberResult& into)
        : outputs_(setup.outputs), aggregate_(setup.aggregate), into_(into) {
        acc_.resize(outputs_.size());
        current_.resize(outputs_.size());
    }

    // Clears everything per run, so one sink could be reused across runs. acc_ must start at zero
    // for the Run mean.
    void Begin(std::span<const OutputColumn>) override {
        into_.times.clear();
        into_.values.clear();
        open_ = false;
        rows_ = 0;
        years_ = 0;
        std::fill(acc_.begin(), acc_.end(), 0.0);
    }

    void Row(double time, const DriverTable& drivers, const statearray& states,
             const ProcessTable& processes) override {
        for (std::size_t k = 0; k < outputs_.size(); ++k) {
            const EnsembleOutput& o = outputs_[k];
            current_[k] = o.table == 0   ? drivers[o.index].value
                          : o.table == 1 ? states[o.index].value
                                         : processes[o.index].value;
        }
        // Row-by-row output keeps every row's values, with no period logic.
        if (aggregate_ == Aggregate::None) {
            into_.times.push_back(time);
            into_.values.insert(into_.values.end(), current_.begin(), current_.end());
            return;
        }
        const double jday = states[st::Jday].value;
        // A falling Jday closes the previous year before this row is counted. The row then opens
        // the next year.
        if (open_ && jday < lastJday_) CloseYear();
        // The weight is the time since the previous row of the run, even across a year boundary.
        // Only the very first row weighs 0. For example, rows at t = 0, 1, 2 with values 5, 6, 7
        // sum to 0 + 6 + 7 = 13.
        const double weight = rows_ == 0 ? 0.0 : time - lastTime_;
        if (!open_) {
            period_.assign(outputs_.size(), 0.0);
            for (std::size_t k = 0; k < outputs_.size(); ++k) {
                const Statistic s = outputs_[k].statistic;
                // Max and Min start from the first value, because a 0 seed would bias them.
                if (s == Statistic::Max || s == Statistic::Min) period_[k] = current_[k];
            }
            periodRows_ = 0;
            open_ = true;
        }
        ++periodRows_;
        for (std::size_t k = 0; k < outputs_.size(); ++k) {
            const double v = current_[k];
            double& p = period_[k];
            switch (outputs_[k].statistic) {
                case Statistic::Sum:
                    p += v * weight;
                    break;
                case Statistic::Mean:
                    // Mean sums here and divides by the row count when the year closes.
                    p += v;
                    break;
                case Statistic::End:
                    p = v;
                    break;
                case Statistic::Max:
                    p = std::max(p, v);
                    break;
                case Statistic::Min:
                    p = std::min(p, v);
                    break;
            }
        }
        ++rows_;
        lastTime_ = time;
        lastJday_ = jday;
    }

    void End() override {
        if (aggregate_ == Aggregate::None) return;
        if (open_) CloseYear();
        // With Run and no closed year, the result stays empty. Otherwise times holds the number of
        // years averaged.
        if (aggregate_ == Aggregate::Run && years_ > 0) {
            into_.times.assign(1, static_cast<double>(years_));
            into_.values.resize(outputs_.size());
            for (std::size_t k = 0; k < outputs_.size(); ++k)
                into_.values[k] = acc_[k] / static_cast<double>(years_);
        }
    }

  private:
    // Year mode emits each year as it closes. Run mode only adds the year into acc_ for the mean
    // in End.
    void CloseYear() {
        ++years_;
        for (std::size_t k = 0; k < outputs_.size(); ++k) {
            if (outputs_[k].statistic == Statistic::Mean) {
                period_[k] /= static_cast<double>(periodRows_);
            }
        }
        if (aggregate_ == Aggregate::Year) {
            into_.times.push_back(static_cast<double>(years_));
            into_.values.insert(into_.values.end(), period_.begin(), period_.end());
        } else {
            for (std::size_t k = 0; k < outputs_.size(); ++k)
                acc_[k] += period_[k];
        }
        open_ = false;
    }

    const std::vector<EnsembleOutput>& outputs_;
    Aggregate aggregate_;
    MemberResult& into_;
    std::vector<double> current_;
    std::vector<double> period_;
    std::vector<double> acc_;  // sums of the yearly values, for the mean year
    bool open_ = false;
    long rows_ = 0;
    long periodRows_ = 0;
    long years_ = 0;
    double lastTime_ = 0.0;
    double lastJday_ = 0.0;
};

// Rethrowing inside a try is the way to reach the message held in an exception_ptr.
std::string FailureMessage(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "Unknown error";
    }
}

}  // namespace

MemberResult RunMember(const EnsembleSetup& setup, std::size_t member,
                       std::span<const double> values, RunFeedback* feedback) {
    MemberResult result;
    result.member = member;
    SiteValues site = setup.site;
    // Extra values or extra targets are ignored; only matching pairs are set.
    const std::size_t n = std::min(values.size(), setup.targets.size());
    for (std::size_t k = 0; k < n; ++k) {
        const MemberTarget& t = setup.targets[k];
        if (t.kind == TargetKind::Parameter) {
            // The target index is used directly on par and stat, which the header calls 1-based.
            site.par[t.index].value = values[k];
        } else {
            site.stat[t.index].value = values[k];
        }
    }
    AggregateSink sink(setup, result);
    const RunResult run = RunModel(site, setup.runSettings, *setup.drivers, sink, feedback);
    switch (run.end) {
        case RunEnd::Completed:
        case RunEnd::SteadyState:
            result.status = MemberStatus::Ok;
            break;
        case RunEnd::Cancelled:
            result.status = MemberStatus::NotRun;
            break;
        case RunEnd::Failed:
            result.status = MemberStatus::Failed;
            result.message = FailureMessage(run.failure);
            break;
    }
    // Clearing here drops whatever the sink gathered before a failure or cancel.
    if (result.status != MemberStatus::Ok) {
        result.times.clear();
        result.values.clear();
    }
    return result;
}

}  // namespace tesmo
