/*
 * Builds and scores the calibration objective. MakeStreams turns observation files into named
 * streams. The constructor checks the parameters, streams and drivers, then maps each stream's
 * quantity terms onto one shared list of sink columns with no repeats. An evaluation goes through
 * Run (a copy of the site with the free values, then a model run into a memory sink, with cancel
 * feedback if a flag is given), then Residuals (pairing each stream, split by where its sigma
 * comes from), then TotalNll. FitRows reuses the same residuals, one stream at a time, for
 * reports, and the const methods only read the members.
 */
#include "study/calibrationproblem.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <set>

#include "fileio/asciilower.h"
#include "fileio/numtext.h"
#include "model/symbols.h"
#include "run/feedback.h"
#include "run/runmodel.h"
#include "sitedata/outputcolumns.h"
#include "sitedata/sitedataerror.h"

namespace tesmo {

namespace {

// Stops a run after its step in progress once the study's cancel flag is set.
class CancelFlagFeedback : public RunFeedback {
  public:
    explicit CancelFlagFeedback(const std::atomic<bool>* flag) : flag_(flag) {}
    // Polled after each step, so a run stops within one step of the flag being set; Cancel is
    // RunFeedback's own.
    void StepDone() override {
        if (flag_->load(std::memory_order_relaxed)) Cancel();
    }

  private:
    const std::atomic<bool>* flag_;
};

}  // namespace

// Only these exact lower-case spellings are accepted; anything else gives nullopt, so the caller
// can report the bad text.
std::optional<SigmaSource> ParseSigmaSource(std::string_view text) {
    if (text == "file") return SigmaSource::FromFile;
    if (text == "ml") return SigmaSource::Estimated;
    return std::nullopt;
}

const char* SigmaSourceName(SigmaSource s) {
    // Every value other than Estimated maps to "file", the reverse of ParseSigmaSource.
    return s == SigmaSource::Estimated ? "ml" : "file";
}

std::vector<ObservedStream> MakeStreams(
    const std::vector<ObservationSet>& files, const std::vector<std::string>& only,
    const std::function<StreamSettings(const std::string& symbol)>& settingsOf,
    const std::optional<ModelCalendar>& calendar) {
    // The filter is stored in lower case so that letter case is ignored; an empty set keeps every
    // quantity.
    std::set<std::string> wanted;
    for (const std::string& s : only)
        wanted.insert(AsciiLower(s));
    std::set<std::string> found;

    struct Candidate {
        const ObservationSet* file;
        std::string variable;
    };
    // Candidates are collected before any stream is named, because a name depends on whether its
    // quantity turns up in more than one file, and that is known only once filesOf is complete.
    std::vector<Candidate> candidates;
    std::map<std::string, int> filesOf;  // by symbol, lower case
    for (const ObservationSet& file : files) {
        std::set<std::string> seen;
        for (const Observation& o : file.points) {
            // A file adds each variable once, at its first point, which gives the first-observed
            // order; filesOf therefore counts files, not points.
            if (!seen.insert(o.variable).second) continue;
            const std::string key = AsciiLower(o.variable);
            if (!wanted.empty() && !wanted.count(key)) continue;
            found.insert(key);
            ++filesOf[key];
            candidates.push_back({&file, o.variable});
        }
    }
    // Checked only after all files are read; a requested symbol that no file observes fails, using
    // its spelling as given.
    for (const std::string& s : only) {
        if (!found.count(AsciiLower(s))) {
            throw EStudyError("No observation file holds " + s + " to fit");
        }
    }

    std::vector<ObservedStream> streams;
    for (const Candidate& c : candidates) {
        // A known model quantity's symbol selects the settings; an unknown variable uses its own
        // name.
        const std::string symbol = [&] {
            const auto q = FindModelQuantity(c.variable);
            return q ? q->symbol : c.variable;
        }();
        // Without settingsOf every stream takes the defaults: weight 1, sigma from the file.
        const StreamSettings settings = settingsOf ? settingsOf(symbol) : StreamSettings{};
        auto observed = std::make_shared<const ObservedQuantity>(*c.file, c.variable, calendar,
                                                                 settings.compare);
        std::string name = observed->Quantity().symbol;
        // Example: quantity X observed in files a and b becomes the two streams "X (a)" and "X
        // (b)"; if only one file has it, the stream is just "X".
        if (filesOf[AsciiLower(c.variable)] > 1) name += " (" + FileNameOf(c.file->file) + ")";
        streams.push_back({name, std::move(observed), settings.weight, settings.sigma});
    }
    return streams;
}

CalibrationProblem::CalibrationProblem(SiteValues site, RunSettings runSettings,
                                       std::shared_ptr<const DriverSeries> drivers,
                                       ParameterSpace space, std::vector<ObservedStream> streams,
                                       std::optional<ModelCalendar> calendar)
    : site_(std::move(site)),
      runSettings_(runSettings),
      drivers_(std::move(drivers)),
      space_(std::move(space)),
      streams_(std::move(streams)),
      calendar_(std::move(calendar)) {
    if (space_.Empty()) throw EStudyError("Nothing to fit: no free parameters");
    for (const FreeParameter& p : space_.Parameters()) {
        try {
            // GetArrayIndex throws for an unknown symbol; its exception is replaced by a message
            // that names the symbol.
            parameterIndex_.push_back(GetArrayIndex(vtParameter, p.symbol));
        } catch (const Exception&) {
            throw EStudyError(p.symbol + " is not a parameter symbol (see tesmo-cli catalogue)");
        }
    }
    // The start values are the site's: a fit starts where the user is.
    space_.CheckInside(StartValues());

    if (streams_.empty()) throw EStudyError("Nothing to fit to: no observed stream");
    std::set<std::string> names;
    for (const ObservedStream& s : streams_) {
        if (!s.observed) throw EStudyError("Stream " + s.name + " has no observations");
        // Names must be unique, because FitRows gathers a stream's residuals by name.
        if (!names.insert(s.name).second) throw EStudyError("Two streams are named " + s.name);
        // A NaN weight fails isfinite and a negative weight fails the second test; a weight of 0
        // is allowed.
        if (!std::isfinite(s.weight) || s.weight < 0.0) {
            throw EStudyError("The weight of stream " + s.name + " must be a number >= 0");
        }
    }
    // Checked before RequireDriverData and every Run dereference the pointer.
    if (!drivers_) throw EStudyError("A calibration needs driver data");
    RequireDriverData(*drivers_);

    // The memory sink keeps each column that a stream needs, once.
    const std::span<const OutputColumn> catalogue = CatalogueColumns();
    // Example: streams A = c1 and B = c1 − c2 give columns_ {c1, c2} and terms {(0,+1)} and
    // {(0,+1),(1,−1)}.
    for (const ObservedStream& s : streams_) {
        std::vector<std::pair<std::size_t, double>> terms;
        for (const auto& [column, sign] : s.observed->Quantity().terms) {
            const std::string symbol(catalogue[column].symbol);
            auto it = std::find(columns_.begin(), columns_.end(), symbol);
            if (it == columns_.end()) it = columns_.insert(columns_.end(), symbol);
            terms.emplace_back(static_cast<std::size_t>(it - columns_.begin()), sign);
        }
        terms_.push_back(std::move(terms));
    }
}

std::vector<double> CalibrationProblem::StartValues() const {
    std::vector<double> values;
    // Reads the values in the space's parameter order, the same order in which SiteWith writes
    // them back.
    for (const int index : parameterIndex_)
        values.push_back(site_.par[index].value);
    return values;
}

SiteValues CalibrationProblem::SiteWith(std::span<const double> values) const {
    // A vector of the wrong length is refused before any parameter is written.
    if (values.size() != parameterIndex_.size()) {
        throw EStudyError("Expected " + std::to_string(parameterIndex_.size()) +
                          " parameter values, got " + std::to_string(values.size()));
    }
    // The stored site stays untouched; each call works on its own copy, which is what lets
    // evaluations run side by side.
    SiteValues site = site_;
    for (std::size_t i = 0; i < values.size(); ++i)
        site.par[parameterIndex_[i]].value = values[i];
    return site;
}

OutputSeries CalibrationProblem::Run(std::span<const double> values,
                                     const std::atomic<bool>* cancel) const {
    const SiteValues site = SiteWith(values);
    // terms_ indexes rows.columns by position in columns_, so this relies on the sink keeping its
    // columns in columns_'s order.
    MemorySink sink(columns_);
    // With no flag there is no feedback object, and the run is never stopped early.
    std::optional<CancelFlagFeedback> feedback;
    if (cancel) feedback.emplace(cancel);
    const RunResult result =
        RunModel(site, runSettings_, *drivers_, sink, feedback ? &*feedback : nullptr);
    // Cancellation is checked before failure, so a cancelled run surfaces as ERunCancelled, which
    // the calibration counts as neither a result nor a failure.
    if (result.end == RunEnd::Cancelled) throw ERunCancelled();
    result.ThrowIfFailed();
    return sink.Series();
}

double CalibrationProblem::ValueAt(const OutputSeries& rows, std::size_t stream,
                                   std::size_t row) const {
    // A single column is taken as it is; a sum is formed left to right, as `compare` does.
    const auto& terms = terms_[stream];
    // Starting from the first term, rather than from 0, means a single-term value is exactly the
    // column times its sign.
    double sum = terms.front().second * rows.columns[terms.front().first][row];
    for (std::size_t i = 1; i < terms.size(); ++i)
        sum += terms[i].second * rows.columns[terms[i].first][row];
    return sum;
}

std::vector<StreamResiduals> CalibrationProblem::Residuals(const OutputSeries& rows) const {
    std::vector<StreamResiduals> out;
    for (std::size_t s = 0; s < streams_.size(); ++s) {
        const ObservedStream& stream = streams_[s];
        // Pair receives the row times and a callback that gives this stream's model value for a
        // row.
        const PairedValues pairs = stream.observed->Pair(
            rows.times, [&](std::size_t row) { return ValueAt(rows, s, row); });
        StreamResiduals given{stream.name, {}, {}, stream.weight};
        StreamResiduals estimated{stream.name, {}, {}, stream.weight};
        // Each residual is model minus observed. A point goes to `given` only if the stream uses
        // file sigmas and its sd is not NaN. Example: a FromFile stream with sds {0.2, NaN} puts
        // one residual in each part.
        for (std::size_t i = 0; i < pairs.model.size(); ++i) {
            const double r = pairs.model[i] - pairs.observed[i];
            if (stream.sigma == SigmaSource::FromFile && !std::isnan(pairs.sd[i])) {
                given.residuals.push_back(r);
                given.sd.push_back(pairs.sd[i]);
            } else {
                estimated.residuals.push_back(r);
            }
        }
        // Empty parts are dropped, so one stream yields none, one or two entries, all under its
        // name.
        if (!given.residuals.empty()) out.push_back(std::move(given));
        if (!estimated.residuals.empty()) out.push_back(std::move(estimated));
    }
    return out;
}

double CalibrationProblem::Nll(const std::vector<double>& values,
                               const std::atomic<bool>* cancel) const {
    // Exceptions from Run, ERunCancelled included, pass through unchanged.
    const std::vector<StreamResiduals> residuals = Residuals(Run(values, cancel));
    return TotalNll(residuals);
}

std::vector<StreamFit> CalibrationProblem::Fit(std::span<const double> values) const {
    // Runs without a cancel flag, so this call always runs to the end or fails.
    return FitRows(Run(values));
}

std::vector<StreamFit> CalibrationProblem::FitRows(const OutputSeries& rows) const {
    std::vector<StreamFit> fits;
    const std::vector<StreamResiduals> residuals = Residuals(rows);
    for (std::size_t s = 0; s < streams_.size(); ++s) {
        const ObservedStream& stream = streams_[s];
        StreamFit fit;
        fit.name = stream.name;
        fit.file = stream.observed->File();
        fit.weight = stream.weight;
        fit.sigma = stream.sigma;
        fit.aggregation = stream.observed->Options().aggregation;
        // Uses the same ValueAt callback as Residuals, so the statistics and the objective see the
        // same model values.
        fit.comparison = CompareQuantity(
            *stream.observed, rows.times, [&](std::size_t row) { return ValueAt(rows, s, row); },
            calendar_);
        std::vector<StreamResiduals> mine;
        // Both parts of a split stream carry its name; collecting them here lets their negative
        // log-likelihoods be summed together.
        for (const StreamResiduals& r : residuals) {
            if (r.name == stream.name) mine.push_back(r);
        }
        fit.nll = TotalNll(mine);
        fits.push_back(std::move(fit));
    }
    return fits;
}

}  // namespace tesmo
