// Ensembles of runs: one site, one set of run settings and one driver series shared by every
// member; each member sets some parameters or initial states to its own values, runs in memory
// and hands back the chosen outputs, aggregated by model year, over the run, or row by row.
//
// A model year is a stretch of rows in which the day counter (the state Jday) does not fall
// back: the model resets its yearly totals where it does, and the annual summary splits years
// at the same rows. Over the rows of a period an output is reduced to one number by its
// statistic:
//   sum   sum of value x (time - time of the row before): a rate per day summed over the days
//         of the year, in "per year" units. The first row of a run, the initial state, stands
//         for no elapsed time and weighs 0.
//   mean  mean over the period's rows;
//   end   the value of the period's last row (the yearly totals the model accumulates, e.g.
//         PsT, are their year-end values);
//   max, min  over the period's rows.
// By default an output whose units are a rate per day is summed, a yearly total is taken at
// the year's end and everything else is averaged. `run` is the mean year: the mean over the
// run's model years of each year's value (so run whole years).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "fileio/driverseries.h"
#include "model/sitevalues.h"
#include "run/feedback.h"
#include "run/runsettings.h"

namespace tesmo {

// What a column of a design sets: a parameter's value or a state's initial value.
enum class TargetKind : std::uint8_t { Parameter, State };

struct MemberTarget {
    std::string symbol;
    TargetKind kind = TargetKind::Parameter;
    int index = 0;  // 1-based in SiteValues::par or SiteValues::stat
};

// The parameter or state with this symbol (parameters are searched first; symbols are unique
// across the tables); nullopt for any other text.
std::optional<MemberTarget> FindMemberTarget(std::string_view symbol);

// For free-parameter files: "" when the symbol is a parameter or state, else the message.
std::string CheckMemberTargetSymbol(std::string_view symbol);

enum class Statistic : std::uint8_t { Sum, Mean, End, Max, Min };
enum class Aggregate : std::uint8_t { Year, Run, None };

std::string_view StatisticName(Statistic s);
std::optional<Statistic> ParseStatistic(std::string_view name);
std::string_view AggregateName(Aggregate a);
std::optional<Aggregate> ParseAggregate(std::string_view name);

// One output of the members: a driver, state or named process by symbol, and how a period's
// rows are reduced to one value.
struct EnsembleOutput {
    std::string symbol;
    Statistic statistic = Statistic::Mean;
    std::string name;   // the catalogue's name
    std::string units;  // of the aggregated value ("g C m-2 yr-1" for a summed daily rate)
    int table = 0;      // 0 drivers, 1 states, 2 processes
    int index = 0;      // 1-based in that table
};

// "NEP" or "LAI:max" (statistics: sum, mean, end, max, min); without a statistic the default
// for its units. Raises EStudyError naming the text for an unknown symbol or statistic.
EnsembleOutput ParseEnsembleOutput(std::string_view text, Aggregate aggregate);

// Outputs from texts that may each hold several, separated by commas ("NEP,Ps,LAI:max").
// Refuses an output given twice.
std::vector<EnsembleOutput> ParseEnsembleOutputs(const std::vector<std::string>& texts,
                                                 Aggregate aggregate);

// What the commands analyse when no output is chosen: GPP, NPP, NEP, plant and soil
// respiration, evapotranspiration, discharge, the yearly largest leaf area, mean plant and
// soil carbon.
std::vector<std::string> DefaultEnsembleOutputs();

// What every member shares.
struct EnsembleSetup {
    SiteValues site;
    RunSettings runSettings;
    std::shared_ptr<const DriverSeries> drivers;
    std::vector<MemberTarget> targets;  // the columns of the members' values
    std::vector<EnsembleOutput> outputs;
    Aggregate aggregate = Aggregate::Year;
};

enum class MemberStatus : std::uint8_t { Ok, Failed, NotRun };
std::string_view MemberStatusName(MemberStatus s);  // "ok", "failed", "not run"

struct MemberResult {
    std::size_t member = 0;  // 0-based row of the design
    MemberStatus status = MemberStatus::NotRun;
    std::string message;  // why it failed
    // One entry per period: the model year (1, 2, ...) by year, the row's time by row; the
    // number of model years averaged for `run`.
    std::vector<double> times;
    std::vector<double> values;  // periods x outputs, period by period

    std::size_t Periods() const { return times.size(); }
};

// Runs one member: the shared site with `values` set on the setup's targets. Never throws for
// a failure of the run: the result says Failed with the message. A run cancelled through
// `feedback` is NotRun.
MemberResult RunMember(const EnsembleSetup& setup, std::size_t member,
                       std::span<const double> values, RunFeedback* feedback = nullptr);

}  // namespace tesmo
