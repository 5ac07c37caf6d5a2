/*
 * Defines the calibrate subcommand: its options on a CLI::App, and ExecuteCalibrate, which turns
 * them into a fit and writes the results. ExecuteCalibrate runs in stages that each return early:
 * option and output-path checks, reading the parameter, driver and observation files, building the
 * CalibrationProblem, and running Calibrate while an InterruptWatch feeds Ctrl-C into the cancel
 * flag. It then writes the fitted parameter file, the posterior, the report and the plot.
 * Per-stream options are kept as PerStream values and resolved per symbol when MakeStreams asks
 * for each stream's settings. Usage problems exit with kExitUsage, other exceptions with
 * kExitFailed, and a cancelled fit with kExitCancelled once its outputs are written.
 */
#include "calibrate_command.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

#include "arg_numbers.h"
#include "calibrate_output.h"
#include "calibrate_progress.h"
#include "exit_codes.h"
#include "fileio/asciilower.h"
#include "fileio/driverseries.h"
#include "fileio/numtext.h"
#include "fileio/paramfile.h"
#include "interrupt.h"
#include "model/catalogue.h"
#include "model/symbols.h"
#include "param_warnings.h"
#include "sitedata/observationfile.h"
#include "sitedata/observations.h"
#include "sitedata/sitedataerror.h"
#include "study/calibration.h"
#include "study/freeparamfile.h"

namespace tesmo::cli {

// Most values are stored as the text typed and are checked later by ParseSettings and
// ExecuteCalibrate, not by CLI11.
CLI::App* AddCalibrateCommand(CLI::App& app, CalibrateArgs& a) {
    CLI::App* cmd = app.add_subcommand(
        "calibrate",
        "Fit free parameters of a site to observations: minimise the Gaussian negative "
        "log-likelihood of the observed streams over the parameters' bounds, from several "
        "starts on threads; then the standard errors and correlations from the curvature at "
        "the optimum and, with --mcmc, a posterior sample (DE-MCzs). Writes the fitted "
        "parameter file (states unchanged), a report, and a picture of each stream before and "
        "after the fit.");

    const std::string files = "Files";
    cmd->add_option("--par", a.parFile,
                    "Parameter file (.par): the initial states, and the start values of the "
                    "free parameters")
        ->required()
        ->type_name("FILE")
        ->group(files);
    cmd->add_option("--drivers", a.driverFile, "Driver file (.drr)")
        ->required()
        ->type_name("FILE")
        ->group(files);
    // expected(1) with TakeAll: each --obs takes one file, and repeats accumulate in the order
    // given.
    cmd->add_option("--obs", a.observations,
                    "Observations: a FLUXNET2015/ONEFlux daily (DD) CSV, or a CSV with a date or "
                    "time column and columns named by output symbols (SYMBOL_sd for standard "
                    "deviations); repeat for more files")
        ->required()
        ->type_name("FILE")
        ->expected(1)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
        ->group(files);
    cmd->add_option("--out-par", a.outPar,
                    "The fitted parameter file to write: the parameter file with the best "
                    "values of the free parameters, everything else unchanged")
        ->required()
        ->type_name("FILE")
        ->group(files);
    cmd->add_option("--report", a.report,
                    "Write the report as JSON: parameters (start, bounds, best, standard error, "
                    "correlations), streams before and after, objective, runs, wall time, R-hat")
        ->type_name("FILE.json")
        ->group(files);
    cmd->add_option("--plot", a.plot,
                    "Draw each fitted stream before and after the fit with its observations "
                    "into a PNG picture (by tesmo-plot, built with the desktop program)")
        ->type_name("FILE.png")
        ->group(files);

    const std::string what = "What to fit";
    // The --free texts are read by FreeParameters only after the parameter file, because a bare
    // SYMBOL needs its value from that file.
    cmd->add_option("--free", a.free,
                    "A free parameter: SYMBOL=LOWER:UPPER, a bare SYMBOL (50 % either way of "
                    "its value in the parameter file), or a file of 'SYMBOL LOWER UPPER' lines; "
                    "repeat for more")
        ->required()
        ->type_name("SYMBOL=LO:HI|SYMBOL|FILE")
        ->expected(1)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
        ->group(what);
    // --start and --stop are parsed with ParseNumberArg in ExecuteCalibrate, so they need not be
    // whole numbers.
    cmd->add_option("--start", a.start, "Day the runs start (default 1)")
        ->type_name("DAY")
        ->group(what);
    cmd->add_option("--stop", a.stop,
                    "Day the runs stop (default: the day after the last observed day, within "
                    "the driver data)")
        ->type_name("DAY")
        ->group(what);
    // The --fit symbols are passed to MakeStreams as typed.
    cmd->add_option("--fit", a.fit,
                    "Fit this observed quantity (an output symbol, or Reco); repeat for more "
                    "(default: every quantity the files observe)")
        ->type_name("SYMBOL")
        ->expected(1)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
        ->group(what);
    cmd->add_option("--weight", a.weight,
                    "Weight of a stream's negative log-likelihood in the sum (default 1)")
        ->type_name("SYMBOL=W")
        ->expected(1)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
        ->group(what);
    cmd->add_option("--aggregate", a.aggregate,
                    "Fit daily values (day, the default) or the means of months or years "
                    "(month, year; these need the calendar); SYMBOL=PERIOD for one stream")
        ->type_name("[SYMBOL=]PERIOD")
        ->expected(1)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
        ->group(what);
    cmd->add_option("--min-valid", a.minValid,
                    "Least share of a month's or year's days with both an observation and a "
                    "model row for the period to count (default 0.8)")
        ->type_name("[SYMBOL=]FRACTION")
        ->expected(1)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
        ->group(what);
    cmd->add_option("--sigma", a.sigma,
                    "Standard deviations: 'file' (each point's own from the file where it has "
                    "one, one estimated by maximum likelihood for the rest; the default) or "
                    "'ml' (one per stream by maximum likelihood, the file's left aside)")
        ->type_name("[SYMBOL=]file|ml")
        ->expected(1)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
        ->group(what);
    // --format is the only value CLI11 checks against a set here, so its case matters. --method
    // and --design are lowered before they are parsed.
    cmd->add_option("--format", a.format,
                    "fluxnet, csv, or auto (the default: FLUXNET when the header has TIMESTAMP)")
        ->check(CLI::IsMember({"auto", "fluxnet", "csv"}))
        ->type_name("FORMAT")
        ->group(what);
    cmd->add_option("--min-quality", a.minQuality,
                    "FLUXNET: leave out days whose _QC (fraction of good data) is below this "
                    "(default 0.8)")
        ->type_name("FRACTION")
        ->group(what);
    AddSiteOptions(cmd, a.site);

    const std::string how = "Optimiser";
    cmd->add_option("--method", a.method,
                    "bobyqa (the default), neldermead, sbplx, crs2lm (global) or direct (global, "
                    "one start)")
        ->type_name("METHOD")
        ->group(how);
    cmd->add_option("--starts", a.starts,
                    "Starts: the first at the parameter file's values, the others from a "
                    "scrambled design over the bounds (default 4)")
        ->type_name("K")
        ->group(how);
    cmd->add_option("--design", a.design, "Design of the further starts: sobol (default) or lhs")
        ->type_name("DESIGN")
        ->group(how);
    cmd->add_option("--max-runs", a.maxRuns,
                    "Runs of the fit over all starts, shared equally (default 2000)")
        ->type_name("M")
        ->group(how);
    // A negative value is refused in ParseSettings. Any other value goes to the study unchanged as
    // o.jobs.
    cmd->add_option("--jobs,-j", a.jobs, "Threads (default 0: one per processor)")
        ->type_name("N")
        ->group(how);
    cmd->add_option("--seed", a.seed,
                    "Seed of the designs and the sampler: the same seed gives the same result on "
                    "any number of threads (default 1)")
        ->type_name("S")
        ->group(how);
    cmd->add_flag("--no-uncertainty", a.noUncertainty,
                  "Skip the standard errors (1 + 2 d^2 runs at the optimum)")
        ->group(how);

    const std::string mcmc = "Posterior (DE-MCzs)";
    // Kept as text: empty means no sampling, and ParseSettings then refuses the other MCMC options
    // if they are moved off their defaults.
    cmd->add_option("--mcmc", a.mcmc,
                    "After the fit, sample the posterior: N generations per chain, burn-in "
                    "included; the prior is uniform within the bounds")
        ->type_name("N")
        ->group(mcmc);
    cmd->add_option("--chains", a.chains, "Chains, on threads (at least 3; default 3)")
        ->type_name("C")
        ->group(mcmc);
    cmd->add_option("--burn-in", a.burnIn,
                    "Generations left out of the sample and R-hat (default half of --mcmc)")
        ->type_name("B")
        ->group(mcmc);
    cmd->add_option("--thin", a.thin, "Keep every T-th generation after the burn-in (default 1)")
        ->type_name("T")
        ->group(mcmc);
    cmd->add_option("--posterior", a.posterior,
                    "Write the sample as CSV (default: FIT.posterior.csv beside --out-par)")
        ->type_name("FILE.csv")
        ->group(mcmc);

    cmd->add_flag("--quiet,-q", a.quiet, "No progress line and no summary");
    cmd->footer(
        "An observation of day d (the date origin + d - 1) is compared with the output row at\n"
        "time d + 1. FLUXNET NEE is compared with -NEP, GPP with Ps, RECO with Rp + Rs (Reco),\n"
        "LE with ET. Ctrl-C stops after the runs in progress and writes the best values so far;\n"
        "the report marks them as such.\n"
        "\n"
        "Exit status: 0 done, 1 failed, 2 an option value was refused, 130 cancelled with "
        "Ctrl-C.\n"
        "\n"
        "Example:\n"
        "  tesmo-cli calibrate --par site.par --drivers site.drr --obs flux.csv --site site.drr "
        "\\\n"
        "      --free aNf=1:2 --free rm=0.15:0.4 --out-par fit.par --report fit.json --plot "
        "fit.png");
    return cmd;
}

namespace {

// An option given for all streams ("month") or one ("ET=month").
template <class T>
struct PerStream {
    // Set by a value without '='. If several are given, the last wins.
    std::optional<T> all;
    // Entries stay in the order typed, and repeated symbols are kept.
    std::vector<std::pair<std::string, T>> bySymbol;  // lower-case symbol

    // A per-symbol entry beats `all`, and among several entries for one symbol the last typed
    // wins. Example: "--aggregate month --aggregate ET=year --aggregate et=day" gives ET day and
    // every other stream month. Matching ignores case because both sides are lowered.
    T For(const std::string& symbol, T fallback) const {
        T value = all.value_or(fallback);
        for (const auto& [s, v] : bySymbol) {
            if (s == AsciiLower(symbol)) value = v;
        }
        return value;
    }
};

// Splits each text at its first '='. The value part is parsed with the option name extended by the
// symbol, so an error reads like "--weight ET: 'x' is not a number".
template <class T, class Parse>
PerStream<T> ParsePerStream(const std::string& option, const std::vector<std::string>& texts,
                            bool symbolRequired, Parse parse) {
    PerStream<T> out;
    for (const std::string& text : texts) {
        const std::size_t eq = text.find('=');
        if (eq == std::string::npos) {
            // For --weight a bare value is refused, so every weight names its stream.
            if (symbolRequired) throw UsageError(option + ": '" + text + "' is not SYMBOL=VALUE");
            out.all = parse(option, text);
        } else {
            // "=month" is refused rather than taken as an empty symbol.
            if (eq == 0) throw UsageError(option + ": '" + text + "' names no stream");
            out.bySymbol.emplace_back(
                AsciiLower(text.substr(0, eq)),
                parse(option + " " + text.substr(0, eq), text.substr(eq + 1)));
        }
    }
    return out;
}

// Accepts (0, 1], and exactly 0 only when zeroAllowed: 0.8 passes, 0 passes only for
// --min-quality, and 1.2 always fails.
double FractionArg(const std::string& option, const std::string& text, bool zeroAllowed) {
    const double v = ParseNumberArg(option, text);
    if (!(v > 0 && v <= 1) && !(zeroAllowed && v == 0)) {
        throw UsageError(option + ": '" + text + "' must be a fraction from 0 to 1");
    }
    return v;
}

// Returns an empty string for a known parameter symbol and a message otherwise. This is the form
// that ParseFreeParameterOption and ReadFreeParameterFile take as their symbol check, and
// FreeParameters also tests it for emptiness.
std::string ParameterSymbolCheck(std::string_view symbol) {
    try {
        GetArrayIndex(vtParameter, symbol);
        return {};
    } catch (const Exception&) {
        return "Unknown parameter symbol (see tesmo-cli catalogue)";
    }
}

// --free: SYMBOL=LOWER:UPPER, a bare SYMBOL (50 % either way of its value), or a file.
ParameterSpace FreeParameters(const std::vector<std::string>& texts, const SiteValues& site) {
    ParameterSpace space;
    for (const std::string& text : texts) {
        try {
            // Any text containing '=' goes to ParseFreeParameterOption before the symbol or file
            // tests.
            if (text.find('=') != std::string::npos) {
                space.Add(ParseFreeParameterOption(text, ParameterSymbolCheck));
            } else if (ParameterSymbolCheck(text).empty()) {
                // The symbol's slot in the parameter table read from --par gives the centre of the
                // range.
                const double v = site.par[GetArrayIndex(vtParameter, text)].value;
                // A value of 0 would give lower and upper both 0.
                if (v == 0.0) {
                    throw UsageError("--free " + text +
                                     ": its value is 0, so 50 % either way is no range; give "
                                     "the bounds as " +
                                     text + "=LOWER:UPPER");
                }
                FreeParameter p;
                p.symbol = text;
                // min and max order the bounds when the value is negative: v = -2 gives -3 to -1,
                // and v = 4 gives 2 to 6.
                p.lower = std::min(0.5 * v, 1.5 * v);
                p.upper = std::max(0.5 * v, 1.5 * v);
                space.Add(p);
            } else if (std::filesystem::exists(text)) {
                // Kept in a variable: a loop over a member of a temporary would dangle.
                const ParameterSpace fromFile = ReadFreeParameterFile(text, ParameterSymbolCheck);
                for (const FreeParameter& p : fromFile.Parameters())
                    space.Add(p);
            } else {
                throw UsageError("--free " + text +
                                 ": neither a parameter symbol (see tesmo-cli catalogue), nor "
                                 "SYMBOL=LOWER:UPPER, nor a file");
            }
        } catch (const EStudyError& e) {
            throw UsageError("--free " + text + ": " + e.what());
        }
    }
    return space;
}

ObservationSet ReadObservations(const std::string& path, const std::string& format,
                                const std::optional<ModelCalendar>& calendar,
                                const FluxnetOptions& fluxnet) {
    // A format that ParseObservationFormat does not recognise falls back to Auto.
    try {
        return ReadObservationFile(path,
                                   ParseObservationFormat(format).value_or(ObservationFormat::Auto),
                                   calendar, fluxnet);
    } catch (const EObservationsNeedCalendar&) {
        throw UsageError("--obs " + path +
                         ": FLUXNET timestamps are dates: give the calendar with --site or "
                         "--origin");
    }
}

// Errors, such as an output file that does not exist yet, set ec, and equivalent then returns
// false, so a new --out-par passes.
bool SameFile(const std::string& a, const std::string& b) {
    std::error_code ec;
    return std::filesystem::equivalent(a, b, ec);
}

// What the user typed, checked, and turned into the engine's options.
struct Settings {
    PerStream<double> weight;
    PerStream<Aggregation> aggregate;
    PerStream<double> minValid;
    PerStream<SigmaSource> sigma;
    FluxnetOptions fluxnet;
    CalibrationOptions options;
};

// Checks the options in a fixed order and throws UsageError at the first problem. No file is read
// here.
Settings ParseSettings(const CalibrateArgs& a) {
    Settings s;
    s.weight = ParsePerStream<double>(
        "--weight", a.weight, true, [](const std::string& option, const std::string& text) {
            const double w = ParseNumberArg(option, text);
            // The !(w >= 0) test refuses negative weights; 0 is allowed.
            if (!(w >= 0)) throw UsageError(option + ": '" + text + "' must be 0 or more");
            return w;
        });
    s.aggregate = ParsePerStream<Aggregation>(
        "--aggregate", a.aggregate, false, [](const std::string& option, const std::string& text) {
            const std::optional<Aggregation> g = ParseAggregation(text);
            if (!g) throw UsageError(option + ": '" + text + "' is not day, month or year");
            return *g;
        });
    s.minValid = ParsePerStream<double>("--min-valid", a.minValid, false,
                                        [](const std::string& option, const std::string& text) {
                                            return FractionArg(option, text, false);
                                        });
    s.sigma = ParsePerStream<SigmaSource>(
        "--sigma", a.sigma, false, [](const std::string& option, const std::string& text) {
            const std::optional<SigmaSource> v = ParseSigmaSource(text);
            if (!v) throw UsageError(option + ": '" + text + "' is not file or ml");
            return *v;
        });
    if (!a.minQuality.empty()) {
        s.fluxnet.minQuality = FractionArg("--min-quality", a.minQuality, true);
    }

    CalibrationOptions& o = s.options;
    // The method is lowered first, so "BOBYQA" is accepted, but the error quotes the text as
    // typed.
    const std::optional<OptimMethod> method = ParseOptimMethod(AsciiLower(a.method));
    if (!method) {
        throw UsageError("--method: '" + a.method +
                         "' is not bobyqa, neldermead, sbplx, crs2lm or direct");
    }
    o.optim.method = *method;
    o.optim.starts = ParseCountArg("--starts", a.starts, 1);
    // For the direct method (OptimMethod::DirectL), any start count other than 1 is refused rather
    // than ignored.
    if (*method == OptimMethod::DirectL && o.optim.starts != 1) {
        throw UsageError(
            "--method direct searches the whole range from no start point: give "
            "--starts 1");
    }
    const std::optional<DesignKind> design = ParseDesignKind(AsciiLower(a.design));
    // Uniform is a DesignKind the parser knows, but it is refused here for the starts.
    if (!design || *design == DesignKind::Uniform) {
        throw UsageError("--design: '" + a.design + "' is not sobol or lhs");
    }
    o.optim.startDesign = *design;
    o.optim.maxEvaluations = ParseCountArg("--max-runs", a.maxRuns, 1);
    // Each start needs at least one run, so "--starts 4 --max-runs 3" is refused.
    if (o.optim.maxEvaluations < o.optim.starts) {
        throw UsageError("--max-runs " + a.maxRuns + ": fewer runs than starts (" + a.starts + ")");
    }
    // The seed goes through ParseCountArg, so here it is limited to the range from 0 to the
    // int32_t maximum.
    o.seed = static_cast<std::uint64_t>(ParseCountArg("--seed", a.seed, 0));
    if (a.jobs < 0) throw UsageError("--jobs: must be 0 or more");
    o.jobs = a.jobs;
    o.uncertainty = !a.noUncertainty;

    if (!a.mcmc.empty()) {
        McmcOptions m;
        m.generations = ParseCountArg("--mcmc", a.mcmc, 2);
        m.chains = ParseCountArg("--chains", a.chains, 3);
        // The default burn-in is half the generations rounded down: --mcmc 101 gives 50.
        m.burnIn = a.burnIn.empty() ? m.generations / 2 : ParseCountArg("--burn-in", a.burnIn, 0);
        m.thin = ParseCountArg("--thin", a.thin, 1);
        // The burn-in must leave at least one generation, so "--mcmc 10 --burn-in 10" is refused.
        // The default always passes because generations is at least 2.
        if (m.burnIn >= m.generations) {
            throw UsageError("--burn-in " + std::to_string(m.burnIn) + ": leaves nothing of the " +
                             a.mcmc + " generations");
        }
        o.mcmc = m;
    } else if (!a.burnIn.empty() || a.chains != "3" || a.thin != "1" || !a.posterior.empty()) {
        throw UsageError("--chains, --burn-in, --thin and --posterior go with --mcmc N");
    }
    return s;
}

// Every stream option that names a symbol must name a stream.
void CheckStreamNames(const Settings& s, const std::vector<ObservedStream>& streams) {
    // Run after MakeStreams, so a per-symbol option for a quantity that is not fitted, for example
    // one left out by --fit, is refused instead of having no effect. Symbols are compared lowered
    // on both sides.
    const auto check = [&](const char* option, const auto& perStream) {
        for (const auto& entry : perStream.bySymbol) {
            // A plain reference: clang 14 cannot capture a structured binding in the lambda.
            const std::string& symbol = entry.first;
            const bool found = std::any_of(streams.begin(), streams.end(), [&](const auto& st) {
                return AsciiLower(st.observed->Quantity().symbol) == symbol;
            });
            if (!found) {
                throw UsageError(std::string(option) + " " + symbol +
                                 "=...: no stream of that quantity is fitted");
            }
        }
    };
    check("--weight", s.weight);
    check("--aggregate", s.aggregate);
    check("--min-valid", s.minValid);
    check("--sigma", s.sigma);
}

// Turns the first Ctrl-C into the study's cancel flag, also while every thread is in a run.
class InterruptWatch {
  public:
    // The thread checks InterruptRequested about every 50 ms and only ever sets cancel to true.
    // thread_ is declared after mutex_, wake_ and done_, so they are constructed before the thread
    // starts. Moving thread_ above them would let the thread use members that are not yet
    // constructed.
    explicit InterruptWatch(std::atomic<bool>& cancel)
        : thread_([this, &cancel] {
              std::unique_lock lock(mutex_);
              while (!done_) {
                  if (InterruptRequested()) cancel = true;
                  wake_.wait_for(lock, std::chrono::milliseconds(50));
              }
          }) {}
    // Setting done_ under the lock and then notifying wakes the thread before its 50 ms wait ends,
    // and join waits for it to finish. The watch must be destroyed before the cancel flag it
    // refers to.
    ~InterruptWatch() {
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }

  private:
    std::mutex mutex_;
    std::condition_variable wake_;
    bool done_ = false;
    std::thread thread_;
};

}  // namespace

int ExecuteCalibrate(const CalibrateArgs& a, std::ostream& out, std::ostream& err,
                     bool errIsTerminal) {
    // Every usage problem is printed with the command prefix and mapped to kExitUsage.
    const auto refuse = [&](const std::string& text) {
        err << "tesmo-cli calibrate: " << text << '\n';
        return kExitUsage;
    };

    Settings settings;
    SiteDescription siteDescription;
    RunSettings runSettings;
    try {
        // Options are checked before any file is opened, so a bad option is reported without
        // reading the inputs.
        settings = ParseSettings(a);
        siteDescription = LoadSite(a.site);
        runSettings.StartTime = ParseNumberArg("--start", a.start);
        // A period other than day needs the calendar, whether it is set for all streams or for
        // one.
        const bool byPeriod =
            (settings.aggregate.all && *settings.aggregate.all != Aggregation::Day) ||
            std::any_of(settings.aggregate.bySymbol.begin(), settings.aggregate.bySymbol.end(),
                        [](const auto& p) { return p.second != Aggregation::Day; });
        if (byPeriod && !siteDescription.origin) {
            throw UsageError(
                "--aggregate: months and years need the calendar: give --site or --origin");
        }
        // The output must not be any input. equivalent() compares the files themselves, so a
        // different path to the same file is caught too.
        std::vector<std::string> inputs = {a.parFile, a.driverFile};
        inputs.insert(inputs.end(), a.observations.begin(), a.observations.end());
        for (const std::string& input : inputs) {
            if (SameFile(a.outPar, input)) {
                throw UsageError("--out-par " + a.outPar + ": that is an input file (" + input +
                                 "); write the fit to a file of its own");
            }
        }
    } catch (const UsageError& e) {
        return refuse(e.what());
    }
    // Empty when the site gives no calendar. It is passed on to reading the observations and to
    // building the streams.
    const std::optional<ModelCalendar> calendar = siteDescription.Calendar();

    SiteValues site;
    std::shared_ptr<const DriverSeries> drivers;
    std::vector<ObservationSet> observations;
    try {
        std::vector<ParamFileNote> notes;
        site = ReadSiteValues(a.parFile, &notes);
        // Notes about the parameter file are printed as warnings and do not stop the run.
        WriteParamFileWarnings(err, a.parFile, notes);
        drivers = ReadDriverSeries(a.driverFile);
        RequireDriverData(*drivers);
        for (const std::string& path : a.observations)
            observations.push_back(ReadObservations(path, a.format, calendar, settings.fluxnet));
    } catch (const UsageError& e) {
        return refuse(e.what());
    } catch (const std::exception& e) {
        err << "tesmo-cli calibrate: " << e.what() << '\n';
        return kExitFailed;
    }

    std::optional<CalibrationProblem> problem;
    try {
        const ParameterSpace space = FreeParameters(a.free, site);
        // Gives each stream its settings when MakeStreams builds it. The fallbacks of 1, day, 0.8
        // and from-file match the defaults in the help.
        const auto settingsOf = [&](const std::string& symbol) {
            StreamSettings st;
            st.weight = settings.weight.For(symbol, 1.0);
            st.compare.aggregation = settings.aggregate.For(symbol, Aggregation::Day);
            st.compare.minValidShare = settings.minValid.For(symbol, 0.8);
            st.sigma = settings.sigma.For(symbol, SigmaSource::FromFile);
            return st;
        };
        std::vector<ObservedStream> streams =
            MakeStreams(observations, a.fit, settingsOf, calendar);
        CheckStreamNames(settings, streams);

        // By default the runs end with the row of the last observed day, within the drivers.
        if (a.stop.empty()) {
            // Default stop: the day after the latest observed day, capped at the day after the
            // last driver row, with the cap kept at least start + 1. Example: start 1, last
            // observed day 365 and last driver time 730 give min(366, 731) = 366. With drivers
            // ending at 100 they give 101. With no streams, last stays at the start day and the
            // check below refuses it.
            double last = runSettings.StartTime;
            for (const ObservedStream& s : streams)
                last = std::max(last, s.observed->LastDay() + 1);
            const double driverEnd = drivers->Time(drivers->Rows() - 1) + 1;
            runSettings.StopTime = std::min(last, std::max(driverEnd, runSettings.StartTime + 1));
        } else {
            runSettings.StopTime = ParseNumberArg("--stop", a.stop);
        }
        // A stop equal to the start is refused as well.
        if (!(runSettings.StopTime > runSettings.StartTime)) {
            throw UsageError("--stop " + FormatGeneral(runSettings.StopTime) +
                             ": the stop day must come after the start day (" +
                             FormatGeneral(runSettings.StartTime) + ")");
        }
        // Constructed inside the try, so an EStudyError from the constructor is reported as a
        // usage problem, like the ones from building the streams.
        problem.emplace(site, runSettings, drivers, space, std::move(streams), calendar);
    } catch (const UsageError& e) {
        return refuse(e.what());
    } catch (const EStudyError& e) {
        return refuse(e.what());
    } catch (const std::exception& e) {
        err << "tesmo-cli calibrate: " << e.what() << '\n';
        return kExitFailed;
    }

    // Set by the watch thread on Ctrl-C and read by Calibrate through the pointer.
    std::atomic<bool> cancel{false};
    // The two flags differ: the first also needs a terminal, while the second depends only on the
    // absence of --quiet.
    CalibrationProgressLine line(err, errIsTerminal && !a.quiet, !a.quiet);
    CalibrationResult result;
    try {
        // The guard is constructed before the watch and destroyed after it, so the watch polls
        // only while the guard is in place.
        InterruptGuard interrupt;
        InterruptWatch watch(cancel);
        result = Calibrate(*problem, settings.options, &cancel,
                           [&](const CalibrationProgress& p) { line.Update(p); });
        line.Finish();
    } catch (const std::exception& e) {
        // Finish runs on the error path too, so the progress line is closed before the message is
        // printed.
        line.Finish();
        err << "tesmo-cli calibrate: " << e.what() << '\n';
        return kExitFailed;
    }

    CalibrationFiles written;
    written.parFile = a.parFile;
    written.driverFile = a.driverFile;
    written.observations = a.observations;
    written.outPar = a.outPar;
    written.report = a.report;
    written.plot = a.plot;
    // The posterior file name is set only with --mcmc. Its default replaces the extension of
    // --out-par, so dir/fit.par gives dir/fit.posterior.csv.
    if (settings.options.mcmc) {
        written.posterior = a.posterior.empty()
                                ? (std::filesystem::path(a.outPar).replace_extension("").string() +
                                   ".posterior.csv")
                                : a.posterior;
    }
    int status = kExitOk;
    try {
        // Written after a cancel as well, holding the best values so far. A failed write here
        // stops before the report and the plot.
        WriteSiteValues(a.outPar, result.fitted);
        if (result.posterior && !written.posterior.empty()) {
            WritePosteriorCsv(written.posterior, *result.posterior);
        }
        if (!a.report.empty()) {
            WriteCalibrationReport(a.report, *problem, settings.options, result, written);
        }
    } catch (const std::exception& e) {
        err << "tesmo-cli calibrate: " << e.what() << '\n';
        return kExitFailed;
    }
    if (!a.plot.empty()) {
        // The plot's status becomes the exit status unless the run was cancelled. A failed plot
        // does not stop the summary.
        status = DrawCalibrationPlot(a.plot, result, siteDescription.origin, err);
    }
    if (!a.quiet) PrintCalibrationSummary(out, *problem, settings.options, result, written);
    // Cancellation is reported after every output is written, and its exit code overrides the
    // plot's status.
    if (result.cancelled) {
        err << "tesmo-cli calibrate: cancelled during the "
            << CalibrationPhaseName(result.cancelledIn) << "; " << a.outPar
            << " holds the best values found so far\n";
        return kExitCancelled;
    }
    return status;
}

}  // namespace tesmo::cli
