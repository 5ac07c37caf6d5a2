// A calibration problem: a site, a run, free parameters and observed streams, and the objective
// that scores a set of parameter values by one run of the model in memory.
//
// Each evaluation copies the site, sets the free parameters, runs the model over the shared
// driver series into a memory sink that keeps only the columns the streams need, pairs each
// stream's observations with the rows (observedquantity.h: day d with the row at time d + 1,
// by day, month or year) and sums the streams' Gaussian negative log-likelihoods
// (likelihood.h): with each point's standard deviation from the observation file, or, for the
// points without one (or every point of a stream told to), one sigma per stream estimated by
// maximum likelihood, each stream times its weight. The problem is immutable once made, so any
// number of evaluations may run at once on any threads.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "fileio/driverseries.h"
#include "fileio/outputsink.h"
#include "model/sitevalues.h"
#include "run/runsettings.h"
#include "sitedata/civildate.h"
#include "sitedata/comparison.h"
#include "sitedata/observedquantity.h"
#include "study/freeparams.h"
#include "study/likelihood.h"
#include "study/studyerror.h"

namespace tesmo {

// Where a stream's standard deviations come from.
enum class SigmaSource {
    FromFile,   // each point's own where the file gives one; by maximum likelihood for the rest
    Estimated,  // one sigma for the stream by maximum likelihood, the file's left aside
};

// "file", "ml"; and back.
std::optional<SigmaSource> ParseSigmaSource(std::string_view text);
const char* SigmaSourceName(SigmaSource s);

// How one observed quantity enters the objective.
struct StreamSettings {
    double weight = 1.0;
    CompareOptions compare{};  // day, month or year, and the least share of valid days
    SigmaSource sigma = SigmaSource::FromFile;
};

// One observed quantity of one observation file.
struct ObservedStream {
    std::string name;  // unique in a problem: the quantity's symbol, or "SYMBOL (file)"
    std::shared_ptr<const ObservedQuantity> observed;
    double weight = 1.0;
    SigmaSource sigma = SigmaSource::FromFile;
};

// Every quantity of every file as a stream, files in order and each file's quantities in the
// order first observed. `only` (symbols, letter case ignored; empty: all) keeps those
// quantities and refuses a symbol that no file observes. `settingsOf(symbol)` gives each its
// settings. A quantity observed in two files makes two streams, named "SYMBOL (file name)".
std::vector<ObservedStream> MakeStreams(
    const std::vector<ObservationSet>& files, const std::vector<std::string>& only,
    const std::function<StreamSettings(const std::string& symbol)>& settingsOf,
    const std::optional<ModelCalendar>& calendar);

// A run stopped by the cancel flag: neither a result nor a failure.
class ERunCancelled : public EStudyError {
  public:
    ERunCancelled() : EStudyError("The run was cancelled") {}
};

// How one stream fits one run: the comparison (statistics and points, as `compare` gives
// them), and the stream's share of the objective.
struct StreamFit {
    std::string name;
    std::string file;
    VariableComparison comparison;
    double weight = 1.0;
    SigmaSource sigma = SigmaSource::FromFile;
    Aggregation aggregation = Aggregation::Day;
    double nll = 0.0;  // weight x the stream's NLL
};

class CalibrationProblem {
  public:
    // Refuses (EStudyError) before any run: no free parameter, a symbol that is no parameter,
    // a start value (the site's) outside its bounds, no stream, two streams of one name, no
    // driver data. `calendar` only names the points' dates.
    CalibrationProblem(SiteValues site, RunSettings runSettings,
                       std::shared_ptr<const DriverSeries> drivers, ParameterSpace space,
                       std::vector<ObservedStream> streams,
                       std::optional<ModelCalendar> calendar = std::nullopt);

    const ParameterSpace& Space() const { return space_; }
    const std::vector<ObservedStream>& Streams() const { return streams_; }
    const SiteValues& Site() const { return site_; }
    const RunSettings& Settings() const { return runSettings_; }
    const std::optional<ModelCalendar>& Calendar() const { return calendar_; }

    // The site's values of the free parameters, in the order of the space.
    std::vector<double> StartValues() const;
    // The site with the free parameters set to `values`; everything else as it was.
    SiteValues SiteWith(std::span<const double> values) const;

    // One run with `values`: the rows of the columns the streams need. Throws the run's
    // failure, or ERunCancelled when `cancel` was set while it ran.
    OutputSeries Run(std::span<const double> values,
                     const std::atomic<bool>* cancel = nullptr) const;

    // The residual streams of a run's rows (a stream with some points with and some without a
    // standard deviation gives two, of one name).
    std::vector<StreamResiduals> Residuals(const OutputSeries& rows) const;

    // The objective: the weighted sum of the streams' negative log-likelihoods of one run.
    double Nll(const std::vector<double>& values, const std::atomic<bool>* cancel = nullptr) const;

    // Each stream against the run with `values`, for reports and pictures.
    std::vector<StreamFit> Fit(std::span<const double> values) const;
    std::vector<StreamFit> FitRows(const OutputSeries& rows) const;

  private:
    // The quantity of stream s in row r of the run's rows.
    double ValueAt(const OutputSeries& rows, std::size_t stream, std::size_t row) const;

    SiteValues site_;
    RunSettings runSettings_;
    std::shared_ptr<const DriverSeries> drivers_;
    ParameterSpace space_;
    std::vector<ObservedStream> streams_;
    std::optional<ModelCalendar> calendar_;
    std::vector<int> parameterIndex_;   // par index of each free parameter
    std::vector<std::string> columns_;  // the columns the memory sink keeps
    // Per stream, its quantity's terms as (column of `columns_`, sign).
    std::vector<std::vector<std::pair<std::size_t, double>>> terms_;
};

}  // namespace tesmo
