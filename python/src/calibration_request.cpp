/*
 * Turns a CalibrateRequest from Python into the core's CalibrationProblem and CalibrationOptions,
 * and refuses any unusable value with OptionError before a run starts. MakeCalibrationProblem
 * works in a fixed order. It first derives the calendar from origin, because both reading FLUXNET
 * files and month or year aggregation depend on it. It then checks the numeric per-stream settings
 * and parses the text ones, reads files or converts frames into observation sets, and gathers the
 * free parameters. Next it builds the streams and checks that every symbol-specific setting names
 * a fitted quantity, and finally it picks the run window. MakeCalibrationOptions checks the
 * optimiser and posterior settings on their own, and RegisterCalibrateRequest exposes every field
 * to Python under its keyword name.
 */
#include "calibration_request.h"

#include <pybind11/stl.h>

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "errors.h"
#include "fileio/asciilower.h"
#include "fileio/numtext.h"
#include "model/exceptions.h"
#include "model/symbols.h"
#include "sitedata/observations.h"
#include "sitedata/sitedataerror.h"
#include "study/freeparamfile.h"

namespace py = pybind11;

namespace tesmo::python {

namespace {

// Resolves one stream's setting in two passes. Any ("", v) entry replaces the fallback, then any
// case-insensitive symbol match replaces that, so a specific entry beats the blanket one wherever
// it sits in the list, and within a pass the later duplicate wins. Example: {("GPP",5),("",2)}
// gives 5 for "gpp" and 2 for "NEE".
template <class T>
T For(const PerStream<T>& settings, const std::string& symbol, T fallback) {
    T value = fallback;
    for (const auto& [s, v] : settings)
        if (s.empty()) value = v;
    for (const auto& [s, v] : settings)
        if (!s.empty() && AsciiLower(s) == AsciiLower(symbol)) value = v;
    return value;
}

// Name used in messages: "weight[GPP]" for a symbol-specific entry, bare "weight" for the blanket
// one.
std::string Keyword(const std::string& keyword, const std::string& symbol) {
    return symbol.empty() ? keyword : keyword + "[" + symbol + "]";
}

// Keeps each entry's symbol and order and hands the parser the keyword for its messages; the first
// text that fails to parse throws out of the whole call.
template <class T, class Parse>
PerStream<T> ParseEach(const std::string& keyword, const PerStream<std::string>& given,
                       Parse parse) {
    PerStream<T> out;
    for (const auto& [symbol, text] : given)
        out.emplace_back(symbol, parse(Keyword(keyword, symbol), text));
    return out;
}

// Example: starts=0 with least 1 throws "starts: 0 must be 1 or more".
void CheckCount(const std::string& keyword, long value, long least) {
    if (value < least) {
        throw OptionError(keyword + ": " + std::to_string(value) + " must be " +
                          std::to_string(least) + " or more");
    }
}

// An empty origin means no calendar at all; any other text must parse as an ISO date or it is
// refused.
std::optional<ModelCalendar> CalendarOf(const std::string& origin) {
    if (origin.empty()) return std::nullopt;
    const std::optional<CivilDate> date = ParseIsoDate(origin);
    if (!date) throw OptionError("origin: '" + origin + "' is not a date (YYYY-MM-DD)");
    return ModelCalendar(*date);
}

ObservationSet ReadObservationFile(const std::string& path, const CalibrateRequest& q,
                                   const std::optional<ModelCalendar>& calendar) {
    const std::string text = ReadWholeFile(path);
    // "fluxnet" forces the FLUXNET reader, "auto" sniffs the text, and anything else (only "csv"
    // survives the format check) goes to the CSV reader.
    const bool fluxnet = q.format == "fluxnet" || (q.format == "auto" && LooksLikeFluxnet(text));
    if (!fluxnet) return ReadObservationCsv(text, path, calendar);
    // FLUXNET rows carry dates, so model days cannot be derived without a calendar.
    if (!calendar) {
        throw OptionError("observations " + path +
                          ": FLUXNET timestamps are dates: the site needs its calendar (set "
                          "site.origin)");
    }
    FluxnetOptions options;
    options.minQuality = q.minQuality;
    return ReadFluxnetDaily(text, path, *calendar, options);
}

// Unpacks the frame tuple and copies each (symbol, values, sd) column into the core's column type;
// an empty sd list is passed through as it stands.
ObservationSet FromFrame(const FrameObservations& frame) {
    const auto& [name, days, given] = frame;
    std::vector<ObservedColumn> columns;
    for (const auto& [symbol, values, sd] : given)
        columns.push_back({symbol, values, sd});
    try {
        return MakeObservations(name, days, columns);
    } catch (const ESiteDataError& e) {
        // A frame is an input from Python, not a file.
        throw OptionError(e.what());
    }
}

// Empty string for a known parameter symbol, a message otherwise. GetArrayIndex throwing is the
// signal. Passed as the checker to ReadFreeParameterFile and reused for free_half.
std::string ParameterSymbolCheck(std::string_view symbol) {
    try {
        GetArrayIndex(vtParameter, symbol);
        return {};
    } catch (const Exception&) {
        return "Unknown parameter symbol (see tesmo.catalogue())";
    }
}

// Collects the free parameters in a fixed order: the file's entries first, then explicit (symbol,
// lower, upper) bounds, then the free_half symbols.
ParameterSpace FreeParameters(const CalibrateRequest& q, const SiteValues& site) {
    ParameterSpace space;
    if (!q.freeFile.empty()) space = ReadFreeParameterFile(q.freeFile, ParameterSymbolCheck);
    for (const auto& [symbol, lower, upper] : q.free) {
        FreeParameter p;
        p.symbol = symbol;
        p.lower = lower;
        p.upper = upper;
        space.Add(p);
    }
    // These symbols are checked here because the site's current value is looked up by index
    // directly.
    for (const std::string& symbol : q.freeHalf) {
        const std::string unknown = ParameterSymbolCheck(symbol);
        if (!unknown.empty()) throw OptionError("free: " + symbol + ": " + unknown);
        const double v = site.par[GetArrayIndex(vtParameter, symbol)].value;
        // A zero value would give lower == upper == 0.
        if (v == 0.0) {
            throw OptionError("free: " + symbol +
                              " is 0, so 50 % either way is no range; give its bounds as "
                              "(lower, upper)");
        }
        FreeParameter p;
        p.symbol = symbol;
        // min and max keep the bounds ordered for negative values: v=10 gives 5..15, v=-4 gives
        // -6..-2.
        p.lower = std::min(0.5 * v, 1.5 * v);
        p.upper = std::max(0.5 * v, 1.5 * v);
        space.Add(p);
    }
    return space;
}

StreamSettings SettingsOf(const std::string& symbol, const PerStream<double>& weight,
                          const PerStream<Aggregation>& aggregate,
                          const PerStream<double>& minValid, const PerStream<SigmaSource>& sigma) {
    StreamSettings s;
    // Defaults when no entry applies: weight 1, daily aggregation, a valid share of 0.8, and sigma
    // from the file.
    s.weight = For(weight, symbol, 1.0);
    s.compare.aggregation = For(aggregate, symbol, Aggregation::Day);
    s.compare.minValidShare = For(minValid, symbol, 0.8);
    s.sigma = For(sigma, symbol, SigmaSource::FromFile);
    return s;
}

}  // namespace

CalibrationOptions MakeCalibrationOptions(const CalibrateRequest& q) {
    CalibrationOptions o;
    // The method is matched case-insensitively; the message lists the accepted names.
    const std::optional<OptimMethod> method = ParseOptimMethod(AsciiLower(q.method));
    if (!method) {
        throw OptionError("method: '" + q.method +
                          "' is not bobyqa, neldermead, sbplx, crs2lm or direct");
    }
    o.optim.method = *method;
    CheckCount("starts", q.starts, 1);
    o.optim.starts = static_cast<std::size_t>(q.starts);
    // DIRECT covers the whole range itself, so any starts other than 1 is refused.
    if (*method == OptimMethod::DirectL && q.starts != 1) {
        throw OptionError(
            "method='direct' searches the whole range from no start point: give "
            "starts=1");
    }
    const std::optional<DesignKind> design = ParseDesignKind(AsciiLower(q.design));
    // Uniform parses as a design but is not accepted here.
    if (!design || *design == DesignKind::Uniform) {
        throw OptionError("design: '" + q.design + "' is not sobol or lhs");
    }
    o.optim.startDesign = *design;
    CheckCount("max_runs", q.maxRuns, 1);
    o.optim.maxEvaluations = static_cast<std::size_t>(q.maxRuns);
    // The budget must cover one run per start: starts=4 with max_runs=3 is refused.
    if (q.maxRuns < q.starts) {
        throw OptionError("max_runs: " + std::to_string(q.maxRuns) +
                          " is fewer runs than starts (" + std::to_string(q.starts) + ")");
    }
    // Negatives are refused before the casts to unsigned types, where they would wrap to huge
    // values.
    if (q.seed < 0) throw OptionError("seed: must be 0 or more");
    o.seed = static_cast<std::uint64_t>(q.seed);
    if (q.jobs < 0) throw OptionError("jobs: must be 0 or more");
    o.jobs = q.jobs;
    o.uncertainty = q.uncertainty;
    // The posterior is set up only when mcmc is given, with at least 2 generations, 3 chains and a
    // thin of 1.
    if (q.mcmc) {
        McmcOptions m;
        CheckCount("mcmc", *q.mcmc, 2);
        CheckCount("chains", q.chains, 3);
        CheckCount("thin", q.thin, 1);
        m.generations = static_cast<std::size_t>(*q.mcmc);
        m.chains = static_cast<std::size_t>(q.chains);
        if (q.burnIn) CheckCount("burn_in", *q.burnIn, 0);
        // Default burn-in is half the generations: mcmc=1000 gives 500, and mcmc=3 gives 1.
        m.burnIn = q.burnIn ? static_cast<std::size_t>(*q.burnIn) : m.generations / 2;
        m.thin = static_cast<std::size_t>(q.thin);
        // At least one generation must remain after burn-in, so burn_in=mcmc is refused.
        if (m.burnIn >= m.generations) {
            throw OptionError("burn_in: " + std::to_string(m.burnIn) + " leaves nothing of the " +
                              std::to_string(m.generations) + " generations");
        }
        o.mcmc = m;
    }
    return o;
}

CalibrationProblem MakeCalibrationProblem(const SiteCore& site, const CalibrateRequest& q) {
    const std::optional<ModelCalendar> calendar = CalendarOf(q.origin);
    for (const auto& [symbol, w] : q.weight) {
        // Written as !(w >= 0) so that NaN is refused as well as negatives.
        if (!(w >= 0)) {
            throw OptionError(Keyword("weight", symbol) + ": " + FormatGeneral(w) +
                              " must be 0 or more");
        }
    }
    for (const auto& [symbol, share] : q.minValid) {
        // Accepts shares in (0, 1]; 0 and NaN are refused.
        if (!(share > 0 && share <= 1)) {
            throw OptionError(Keyword("min_valid", symbol) + ": " + FormatGeneral(share) +
                              " must be a fraction from 0 to 1");
        }
    }
    if (!(q.minQuality >= 0 && q.minQuality <= 1)) {
        throw OptionError("min_quality: " + FormatGeneral(q.minQuality) +
                          " must be a fraction from 0 to 1");
    }
    // Checked before any file is read, because ReadObservationFile trusts the value.
    if (q.format != "auto" && q.format != "fluxnet" && q.format != "csv") {
        throw OptionError("format: '" + q.format + "' is not auto, fluxnet or csv");
    }
    const auto aggregate = ParseEach<Aggregation>(
        "aggregate", q.aggregate, [&](const std::string& keyword, const std::string& text) {
            const std::optional<Aggregation> a = ParseAggregation(AsciiLower(text));
            if (!a) throw OptionError(keyword + ": '" + text + "' is not day, month or year");
            // Only daily comparison works without a calendar.
            if (*a != Aggregation::Day && !calendar) {
                throw OptionError(keyword +
                                  ": months and years need the site's calendar (set "
                                  "site.origin)");
            }
            return *a;
        });
    const auto sigma = ParseEach<SigmaSource>(
        "sigma", q.sigma, [](const std::string& keyword, const std::string& text) {
            const std::optional<SigmaSource> s = ParseSigmaSource(AsciiLower(text));
            if (!s) throw OptionError(keyword + ": '" + text + "' is not file or ml");
            return *s;
        });

    std::vector<ObservationSet> sets;
    // A str is a path to read; anything else must cast to FrameObservations, otherwise pybind11's
    // cast throws.
    for (const py::object& o : q.observations) {
        if (py::isinstance<py::str>(o)) {
            sets.push_back(ReadObservationFile(o.cast<std::string>(), q, calendar));
        } else {
            sets.push_back(FromFrame(o.cast<FrameObservations>()));
        }
    }
    const ParameterSpace space = FreeParameters(q, site.values);
    // The callback resolves each stream's settings by its symbol, using the already parsed
    // aggregate and sigma lists.
    std::vector<ObservedStream> streams = MakeStreams(
        sets, q.fit,
        [&](const std::string& symbol) {
            return SettingsOf(symbol, q.weight, aggregate, q.minValid, sigma);
        },
        calendar);
    // Run after the streams are built, since only then are the fitted quantities known. Blanket
    // entries are skipped; a symbol that matches no stream quantity, compared case-insensitively,
    // is refused.
    const auto named = [&](const std::string& keyword, const auto& perStream) {
        for (const auto& [symbol, value] : perStream) {
            if (symbol.empty()) continue;
            const bool found = std::any_of(streams.begin(), streams.end(), [&](const auto& s) {
                return AsciiLower(s.observed->Quantity().symbol) == AsciiLower(symbol);
            });
            if (!found) {
                throw OptionError(Keyword(keyword, symbol) +
                                  ": no stream of that quantity is fitted");
            }
        }
    };
    named("weight", q.weight);
    named("aggregate", q.aggregate);
    named("min_valid", q.minValid);
    named("sigma", q.sigma);

    RunSettings runSettings;
    // Without an explicit start the run begins at day 1.
    runSettings.StartTime = q.start.value_or(1.0);
    if (q.stop) {
        runSettings.StopTime = *q.stop;
    } else {
        // Up to the row of the last observed day, within the driver data.
        double last = runSettings.StartTime;
        for (const ObservedStream& s : streams)
            last = std::max(last, s.observed->LastDay() + 1);
        const DriverSeries& drivers = *site.drivers;
        const double driverEnd =
            drivers.Rows() > 0 ? drivers.Time(drivers.Rows() - 1) + 1 : runSettings.StartTime + 1;
        runSettings.StopTime = std::min(last, std::max(driverEnd, runSettings.StartTime + 1));
    }
    // With no streams, last stays at the start, so stop equals start and is refused here; the
    // negated test also refuses NaN.
    if (!(runSettings.StopTime > runSettings.StartTime)) {
        throw OptionError("stop: " + FormatGeneral(runSettings.StopTime) +
                          " must come after the start day (" +
                          FormatGeneral(runSettings.StartTime) + ")");
    }
    // The streams are moved into the problem and not used afterwards.
    return CalibrationProblem(site.values, runSettings, site.drivers, space, std::move(streams),
                              calendar);
}

void RegisterCalibrateRequest(py::module_& m) {
    // Keywords are snake_case. pybind11's stl casters map the std::optional fields to None and the
    // vectors and tuples to lists and tuples.
    py::class_<CalibrateRequest>(m, "CalibrateRequest")
        .def(py::init<>())
        .def_readwrite("origin", &CalibrateRequest::origin)
        .def_readwrite("observations", &CalibrateRequest::observations)
        .def_readwrite("format", &CalibrateRequest::format)
        .def_readwrite("min_quality", &CalibrateRequest::minQuality)
        .def_readwrite("free_file", &CalibrateRequest::freeFile)
        .def_readwrite("free", &CalibrateRequest::free)
        .def_readwrite("free_half", &CalibrateRequest::freeHalf)
        .def_readwrite("fit", &CalibrateRequest::fit)
        .def_readwrite("weight", &CalibrateRequest::weight)
        .def_readwrite("aggregate", &CalibrateRequest::aggregate)
        .def_readwrite("min_valid", &CalibrateRequest::minValid)
        .def_readwrite("sigma", &CalibrateRequest::sigma)
        .def_readwrite("start", &CalibrateRequest::start)
        .def_readwrite("stop", &CalibrateRequest::stop)
        .def_readwrite("method", &CalibrateRequest::method)
        .def_readwrite("starts", &CalibrateRequest::starts)
        .def_readwrite("design", &CalibrateRequest::design)
        .def_readwrite("max_runs", &CalibrateRequest::maxRuns)
        .def_readwrite("seed", &CalibrateRequest::seed)
        .def_readwrite("jobs", &CalibrateRequest::jobs)
        .def_readwrite("uncertainty", &CalibrateRequest::uncertainty)
        .def_readwrite("mcmc", &CalibrateRequest::mcmc)
        .def_readwrite("chains", &CalibrateRequest::chains)
        .def_readwrite("burn_in", &CalibrateRequest::burnIn)
        .def_readwrite("thin", &CalibrateRequest::thin)
        .def_readwrite("progress_seconds", &CalibrateRequest::progressSeconds);
}

}  // namespace tesmo::python
