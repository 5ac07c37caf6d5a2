/*
 * Turns a finished calibration into its outputs besides the fitted parameter file: a JSON report
 * built by string concatenation, a CSV of the posterior draws, a before/after picture drawn by the
 * external tesmo-plot program from two scratch files, and text tables on the terminal. Every
 * output reads the same CalibrationProblem, CalibrationOptions, CalibrationResult and
 * CalibrationFiles. The per-parameter vectors of the result are indexed by each free parameter's
 * position in the problem's ParameterSpace, and the before and after stream vectors share one
 * stream index. The report and the summary both take their posterior figures from Summarise, and
 * the file outputs go through ReplaceFileText.
 */
#include "calibrate_output.h"

#include <unistd.h>

#include <charconv>
#include <cmath>
#include <filesystem>

#include "fileio/numtext.h"
#include "fileio/replacefile.h"
#include "json_text.h"
#include "model/catalogue.h"
#include "model/symbols.h"
#include "plot_program.h"
#include "sitedata/comparison.h"
#include "study/samplestats.h"
#include "study/threadpool.h"
#include "terminal_progress.h"
#include "text_table.h"

namespace tesmo::cli {

namespace {

// std::to_chars without a precision yields the shortest text that reads back as the same double.
// For example, 0.1 gives "0.1". Thirty-two characters hold any such form.
std::string Shortest(double v) {
    char buffer[32];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
    return std::string(buffer, end);
}

// Finds a free parameter's catalogue entry through its index among the parameters, to get the name
// and units the report shows.
const Tparamvariable& ParameterEntry(const std::string& symbol) {
    return TheCatalogue().par[GetArrayIndex(vtParameter, symbol)];
}

// Drops only trailing ' ' characters; leading blanks, tabs and other whitespace stay.
std::string Trimmed(std::string_view text) {
    std::string s(text);
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

// One stream's goodness-of-fit figures as a JSON object. The counts n and with_sd are written as
// integers and the other figures through JsonNumber.
std::string JsonFit(const FitStatistics& f) {
    return "{\"n\": " + std::to_string(f.n) + ", \"bias\": " + JsonNumber(f.bias) +
           ", \"rmse\": " + JsonNumber(f.rmse) + ", \"r2\": " + JsonNumber(f.r2) +
           ", \"nse\": " + JsonNumber(f.nse) +
           ", \"log_likelihood\": " + JsonNumber(f.logLikelihood) +
           ", \"with_sd\": " + std::to_string(f.withSd) +
           ", \"sigma_estimated\": " + JsonNumber(f.sigmaEstimated) + "}";
}

// Elements are separated by ", "; an empty vector gives "[]".
std::string JsonNumbers(const std::vector<double>& values) {
    std::string text = "[";
    for (std::size_t i = 0; i < values.size(); ++i)
        text += (i ? ", " : "") + JsonNumber(values[i]);
    return text + "]";
}

// Same layout as JsonNumbers, but each element is quoted and escaped through JsonString.
std::string JsonStrings(const std::vector<std::string>& values) {
    std::string text = "[";
    for (std::size_t i = 0; i < values.size(); ++i)
        text += (i ? ", " : "") + JsonString(values[i]);
    return text + "]";
}

// Posterior figures of one parameter; every field stays NaN when there are no draws.
struct PosteriorSummary {
    double mean = NAN;
    double sd = NAN;
    double q025 = NAN;
    double median = NAN;
    double q975 = NAN;
};

// Reads the kept draws of parameter column `column` and returns the all-NaN summary before any
// statistic when there are none. The sd is the square root of the sample variance, and the 2.5 %
// and 97.5 % quantiles bound a central 95 % interval.
PosteriorSummary Summarise(const McmcResult& posterior, std::size_t column) {
    PosteriorSummary s;
    const std::vector<double> x = posterior.sample.Column(column);
    if (x.empty()) return s;
    s.mean = Mean(x);
    s.sd = std::sqrt(SampleVariance(x));
    s.q025 = Quantile(x, 0.025);
    s.median = Quantile(x, 0.5);
    s.q975 = Quantile(x, 0.975);
    return s;
}

// Text of the report's status field; a cancelled run names the phase it stopped in.
std::string StatusText(const CalibrationResult& r) {
    if (!r.cancelled) return "complete";
    return std::string("cancelled during the ") + CalibrationPhaseName(r.cancelledIn) +
           ": the values are the best found so far";
}

}  // namespace

// Writes the keys in a fixed order with two-space indentation. Start and best values, standard
// errors, at-bound flags and R-hat are read at every index below space.Size(), so each of those
// vectors must hold at least that many entries. r.before is read at every index of r.after.
std::string CalibrationReportJson(const CalibrationProblem& problem,
                                  const CalibrationOptions& options, const CalibrationResult& r,
                                  const CalibrationFiles& files) {
    const ParameterSpace& space = problem.Space();
    const std::size_t d = space.Size();
    std::string j = "{\n";
    j += "  \"complete\": " + std::string(r.cancelled ? "false" : "true") + ",\n";
    j += "  \"status\": " + JsonString(StatusText(r)) + ",\n";
    // cancelled_in is null for a complete run and otherwise holds the phase name, matching the
    // status text.
    j += "  \"cancelled_in\": " +
         (r.cancelled ? JsonString(CalibrationPhaseName(r.cancelledIn)) : std::string("null")) +
         ",\n";
    j += "  \"parameter_file\": " + JsonString(files.parFile) + ",\n";
    j += "  \"driver_file\": " + JsonString(files.driverFile) + ",\n";
    j += "  \"observation_files\": " + JsonStrings(files.observations) + ",\n";
    j += "  \"fitted_parameter_file\": " + JsonString(files.outPar) + ",\n";
    j += "  \"start\": " + JsonNumber(problem.Settings().StartTime) +
         ", \"stop\": " + JsonNumber(problem.Settings().StopTime) + ",\n";
    j += "  \"method\": " + JsonString(std::string(OptimMethodName(options.optim.method))) +
         ", \"starts\": " + std::to_string(options.optim.starts) + ", \"start_design\": " +
         JsonString(std::string(DesignKindName(options.optim.startDesign))) +
         ", \"max_runs\": " + std::to_string(options.optim.maxEvaluations) +
         ", \"seed\": " + std::to_string(options.seed) +
         ", \"jobs\": " + std::to_string(options.jobs) + ",\n";
    j += "  \"objective\": {\"kind\": \"Gaussian negative log-likelihood, weighted sum over the "
         "streams\", \"start\": " +
         JsonNumber(r.startObjective) + ", \"best\": " + JsonNumber(r.bestObjective) + "},\n";
    j += "  \"runs\": {\"total\": " + std::to_string(r.runs) +
         ", \"failed\": " + std::to_string(r.failures) +
         ", \"fit\": " + std::to_string(r.fitRuns.runs) +
         ", \"uncertainty\": " + std::to_string(r.uncertaintyRuns.runs) +
         ", \"posterior\": " + std::to_string(r.posteriorRuns.runs) + "},\n";
    j += "  \"wall_seconds\": " + JsonNumber(r.wallSeconds) + ",\n";

    j += "  \"parameters\": [";
    for (std::size_t i = 0; i < d; ++i) {
        const FreeParameter& p = space[i];
        const Tparamvariable& entry = ParameterEntry(p.symbol);
        j += std::string(i ? "," : "") + "\n    {\"symbol\": " + JsonString(p.symbol) +
             ", \"name\": " + JsonString(Trimmed(entry.name)) +
             ", \"units\": " + JsonString(Trimmed(entry.units)) +
             ",\n     \"start\": " + JsonNumber(r.startValues[i]) +
             ", \"lower\": " + JsonNumber(p.lower) + ", \"upper\": " + JsonNumber(p.upper) +
             ", \"best\": " + JsonNumber(r.bestValues[i]);
        // Without an uncertainty estimate, the parameter object simply lacks the standard_error
        // and at_bound keys.
        if (r.uncertainty) {
            j += ", \"standard_error\": " + JsonNumber(r.uncertainty->standardErrors[i]) +
                 ", \"at_bound\": " + (r.uncertainty->atBound[i] ? "true" : "false");
        }
        // A posterior block is written only when draws were kept, so a sampler that produced no
        // rows leaves the key out instead of writing NaN figures.
        if (r.posterior && r.posterior->sample.Rows() > 0) {
            const PosteriorSummary s = Summarise(*r.posterior, i);
            j += ",\n     \"posterior\": {\"mean\": " + JsonNumber(s.mean) +
                 ", \"sd\": " + JsonNumber(s.sd) + ", \"q2.5\": " + JsonNumber(s.q025) +
                 ", \"median\": " + JsonNumber(s.median) + ", \"q97.5\": " + JsonNumber(s.q975) +
                 ", \"rhat\": " + JsonNumber(r.posterior->rhat[i]) + "}";
        }
        j += "}";
    }
    j += "\n  ],\n";

    j += "  \"uncertainty\": ";
    // No uncertainty estimate gives null rather than an empty object.
    if (!r.uncertainty) {
        j += "null,\n";
    } else {
        const Uncertainty& u = *r.uncertainty;
        j += "{\"method\": \"inverse of the finite-difference Hessian of the objective\", "
             "\"relative_step\": " +
             JsonNumber(options.hessianStep) +
             ", \"positive_definite\": " + (u.positiveDefinite ? "true" : "false") +
             ", \"message\": " + (u.message.empty() ? std::string("null") : JsonString(u.message)) +
             ",\n    \"correlation\": [";
        // Writes the full d×d matrix row by row. When the correlation matrix is empty, every entry
        // is NaN so the array keeps its shape; for example, d = 2 still gives two rows of two.
        for (std::size_t i = 0; i < d; ++i) {
            std::vector<double> row;
            for (std::size_t k = 0; k < d; ++k)
                row.push_back(u.correlation.Empty() ? NAN : u.correlation(i, k));
            j += std::string(i ? ",\n                    " : "") + JsonNumbers(row);
        }
        j += "]},\n";
    }

    j += "  \"streams\": [";
    // One object per stream, pairing the before and after figures of the same index. The
    // observation, without-model-row and short-period counts come from the after comparison.
    for (std::size_t s = 0; s < r.after.size(); ++s) {
        const StreamFit& after = r.after[s];
        const StreamFit& before = r.before[s];
        const VariableComparison& c = after.comparison;
        j += std::string(s ? "," : "") + "\n    {\"name\": " + JsonString(after.name) +
             ", \"quantity\": " + JsonString(c.symbol) + ", \"units\": " + JsonString(c.units) +
             ", \"file\": " + JsonString(after.file) +
             ",\n     \"aggregation\": " + JsonString(AggregationName(after.aggregation)) +
             ", \"weight\": " + JsonNumber(after.weight) +
             ", \"sigma\": " + JsonString(SigmaSourceName(after.sigma)) +
             ", \"observations\": " + std::to_string(c.observations) +
             ", \"without_model_row\": " + std::to_string(c.withoutModel) +
             ", \"periods_short\": " + std::to_string(c.periodsShort) +
             ",\n     \"nll_before\": " + JsonNumber(before.nll) +
             ", \"nll_after\": " + JsonNumber(after.nll) +
             ",\n     \"before\": " + JsonFit(before.comparison.fit) +
             ",\n     \"after\": " + JsonFit(c.fit) + "}";
    }
    j += "\n  ],\n";

    j += "  \"fit_starts\": [";
    // One entry per optimiser start; a start that never ran shows "not run" in place of its status
    // text.
    for (std::size_t i = 0; i < r.fit.starts.size(); ++i) {
        const StartResult& s = r.fit.starts[i];
        j += std::string(i ? "," : "") + "\n    {\"start\": " + JsonNumbers(s.start) +
             ", \"best\": " + JsonNumbers(s.best) + ", \"objective\": " + JsonNumber(s.value) +
             ", \"runs\": " + std::to_string(s.evaluations) +
             ", \"failed\": " + std::to_string(s.failures) +
             ", \"status\": " + JsonString(s.ran ? s.status : "not run") + "}";
    }
    j += "\n  ],\n";

    j += "  \"mcmc\": ";
    // Needs both a sampling result and sampling options, since the block reports the chain,
    // generation, burn-in and thin settings from the options. sample_file is null when no
    // posterior path was named.
    if (!r.posterior || !options.mcmc) {
        j += "null,\n";
    } else {
        const McmcResult& m = *r.posterior;
        j += "{\"sampler\": \"DE-MCzs\", \"chains\": " + std::to_string(options.mcmc->chains) +
             ", \"generations\": " + std::to_string(options.mcmc->generations) +
             ", \"generations_done\": " + std::to_string(m.generationsDone) +
             ", \"burn_in\": " + std::to_string(options.mcmc->burnIn) +
             ", \"thin\": " + std::to_string(options.mcmc->thin) +
             ", \"draws\": " + std::to_string(m.sample.Rows()) +
             ",\n    \"rhat\": " + JsonNumbers(m.rhat) +
             ", \"acceptance\": " + JsonNumbers(m.acceptance) + ",\n    \"sample_file\": " +
             (files.posterior.empty() ? std::string("null") : JsonString(files.posterior)) + "},\n";
    }
    j += "  \"notes\": " + JsonStrings(r.notes) + "\n}\n";
    return j;
}

// Replaces the file at `path` with the whole report text.
void WriteCalibrationReport(const std::string& path, const CalibrationProblem& problem,
                            const CalibrationOptions& options, const CalibrationResult& result,
                            const CalibrationFiles& files) {
    ReplaceFileText(path, CalibrationReportJson(problem, options, result, files));
}

// A header, then one row per kept draw, each row ending in CR LF. The chain is written 1-based: a
// draw with chain 0, generation 250 and log density -123.5 starts "1,250,-123.5", followed by its
// parameter values in the order of m.symbols.
std::string PosteriorCsv(const McmcResult& m) {
    std::string text = "chain,generation,log_likelihood";
    for (const std::string& s : m.symbols) {
        text += ',';  // one piece at a time: GCC 12 mistakes "," + s for an overlapping copy
        text += s;
    }
    text += "\r\n";
    for (std::size_t r = 0; r < m.sample.Rows(); ++r) {
        text += std::to_string(m.chain[r] + 1) + "," + std::to_string(m.generation[r]) + "," +
                Shortest(m.logDensity[r]);
        for (const double v : m.sample.Row(r)) {
            text += ',';
            text += Shortest(v);
        }
        text += "\r\n";
    }
    return text;
}

void WritePosteriorCsv(const std::string& path, const McmcResult& posterior) {
    ReplaceFileText(path, PosteriorCsv(posterior));
}

// Writes the before and after pairs to two scratch files and runs tesmo-plot on them. Returns 0 on
// success, or 1 after writing the reason to err. The scratch files are removed on every return
// path.
int DrawCalibrationPlot(const std::string& png, const CalibrationResult& result,
                        const std::optional<CivilDate>& origin, std::ostream& err) {
    const std::optional<std::string> program = FindPlotProgram();
    if (!program) {
        err << "tesmo-cli calibrate: --plot: tesmo-plot was not found beside tesmo-cli or on the "
               "PATH (it is built with the desktop program; TESMO_PLOT may name it)\n";
        return 1;
    }
    // Streams are named uniquely (a quantity of two files carries the file's name).
    const auto pairs = [](const std::vector<StreamFit>& fits) {
        Comparison c;
        for (const StreamFit& f : fits) {
            // Each comparison is copied and its symbol replaced by the stream name, which is the
            // label the pairs carry.
            c.variables.push_back(f.comparison);
            c.variables.back().symbol = f.name;
        }
        return FormatComparisonPairs(c);
    };
    // Owns a scratch path and deletes that file when it leaves scope, so the early returns below
    // need no cleanup of their own.
    struct Scratch {
        std::string path;
        ~Scratch() {
            if (!path.empty()) std::remove(path.c_str());
        }
    };
    // mkstemp creates the file and replaces XXXXXX with a unique suffix. The descriptor is closed
    // at once and the text is written by name. The path is stored before the write, so the file is
    // removed even if the write throws.
    const auto make = [](Scratch& s, const std::string& text) {
        std::string name =
            (std::filesystem::temp_directory_path() / "tesmo-calibrate-XXXXXX").string();
        const int fd = mkstemp(name.data());
        if (fd < 0) return false;
        close(fd);
        s.path = name;
        ReplaceFileText(name, text);
        return true;
    };
    Scratch before;
    Scratch after;
    // Short-circuits: if the first scratch file cannot be made, the second is not attempted. A
    // file already made is still removed by its Scratch.
    if (!make(before, pairs(result.before)) || !make(after, pairs(result.after))) {
        err << "tesmo-cli calibrate: --plot: cannot make a scratch file\n";
        return 1;
    }
    // Lists the fitted symbols; for example, symbols a and b give "Fit of 2 parameters (a, b)". A
    // cancelled calibration adds a suffix.
    std::string title = "Fit of " + std::to_string(result.symbols.size()) + " parameter" +
                        (result.symbols.size() == 1 ? "" : "s") + " (";
    for (std::size_t i = 0; i < result.symbols.size(); ++i)
        title += (i ? ", " : "") + result.symbols[i];
    title += ")";
    if (result.cancelled) title += ", cancelled: best so far";
    // The after pairs are the main data and the before pairs the overlay. --origin is passed only
    // when a calendar origin is known.
    std::vector<std::string> args = {"--pairs",   after.path, png,  "--before",
                                     before.path, "--title",  title};
    if (origin) {
        args.push_back("--origin");
        args.push_back(FormatIsoDate(*origin));
    }
    const int status = RunProgram(*program, args);
    if (status != 0) {
        err << "tesmo-cli calibrate: --plot: " << *program << " failed (status " << status << ")\n";
        return 1;
    }
    return 0;
}

// Prints the parameter table, the standard-error message and the finite correlations. Then follow
// the stream table with before and after columns, the objective, the run count, the notes and the
// list of files written.
void PrintCalibrationSummary(std::ostream& out, const CalibrationProblem& problem,
                             const CalibrationOptions& options, const CalibrationResult& r,
                             const CalibrationFiles& files) {
    const ParameterSpace& space = problem.Space();
    const bool sampled = r.posterior && r.posterior->sample.Rows() > 0;
    // One alignment flag per column, kept in step with head. Only the symbol column is
    // left-aligned, and each posterior heading added below pushes a right-aligned flag.
    std::vector<bool> right = {false, true, true, true, true, true};
    std::vector<std::string> head = {"parameter", "start", "lower", "upper", "best", "s.e."};
    if (sampled) {
        for (const char* h : {"post. mean", "post. sd", "R-hat"}) {
            head.push_back(h);
            right.push_back(true);
        }
    }
    TextTable parameters(right);
    parameters.AddRow(head);
    for (std::size_t i = 0; i < space.Size(); ++i) {
        // A parameter without an uncertainty estimate shows "-" for its standard error.
        std::vector<std::string> row = {
            space[i].symbol,
            TableFigure(r.startValues[i], 6),
            TableFigure(space[i].lower, 6),
            TableFigure(space[i].upper, 6),
            TableFigure(r.bestValues[i], 8),
            r.uncertainty ? TableFigure(r.uncertainty->standardErrors[i], 3) : "-"};
        if (sampled) {
            const PosteriorSummary s = Summarise(*r.posterior, i);
            row.push_back(TableFigure(s.mean, 6));
            row.push_back(TableFigure(s.sd, 3));
            row.push_back(TableFigure(r.posterior->rhat[i], 4));
        }
        parameters.AddRow(row);
    }
    parameters.Print(out);
    if (r.uncertainty && !r.uncertainty->message.empty()) {
        out << "standard errors: " << r.uncertainty->message << '\n';
    }
    if (r.uncertainty && space.Size() > 1 && !r.uncertainty->correlation.Empty()) {
        // The known ones: none where the Hessian gave no covariance, none of a parameter at
        // a bound.
        std::string pairs;
        // Visits each unordered pair once (k > i) and skips non-finite entries. For example,
        // parameters a, b and c give at most the pairs a-b, a-c and b-c.
        for (std::size_t i = 0; i < space.Size(); ++i) {
            for (std::size_t k = i + 1; k < space.Size(); ++k) {
                const double c = r.uncertainty->correlation(i, k);
                if (std::isfinite(c))
                    pairs +=
                        ' ' + space[i].symbol + '-' + space[k].symbol + ' ' + TableFigure(c, 3);
            }
        }
        if (!pairs.empty()) out << "correlations:" << pairs << '\n';
    }
    out << '\n';

    // Nine columns: each statistic has a before and an after column, labelled by a second header
    // row under a blank-headed pair. n is taken from the after figures.
    TextTable streams({false, true, true, true, true, true, true, true, false});
    streams.AddRow({"stream", "n", "bias", "", "RMSE", "", "NSE", "", "units"});
    streams.AddRow({"", "", "before", "after", "before", "after", "before", "after", ""});
    for (std::size_t s = 0; s < r.after.size(); ++s) {
        const FitStatistics& b = r.before[s].comparison.fit;
        const FitStatistics& a = r.after[s].comparison.fit;
        streams.AddRow({r.after[s].name, std::to_string(a.n), TableFigure(b.bias),
                        TableFigure(a.bias), TableFigure(b.rmse), TableFigure(a.rmse),
                        TableFigure(b.nse), TableFigure(a.nse), r.after[s].comparison.units});
    }
    streams.Print(out);
    out << '\n';
    out << "objective (negative log-likelihood): " << TableFigure(r.startObjective, 10) << " -> "
        << TableFigure(r.bestObjective, 10) << '\n';
    // The thread count shown is ResolveJobs(options.jobs), not the raw option value.
    out << "runs: " << r.runs << " (" << r.failures << " failed) in "
        << FormatDuration(r.wallSeconds) << " on " << ResolveJobs(options.jobs)
        << (ResolveJobs(options.jobs) == 1 ? " thread" : " threads") << '\n';
    for (const std::string& note : r.notes)
        out << note << '\n';
    out << "written: " << files.outPar;
    // The report and the picture are listed when their paths are non-empty. The posterior file is
    // listed only when a posterior was also produced.
    for (const std::string* f : {&files.report, &files.posterior, &files.plot}) {
        if (!f->empty() && (f != &files.posterior || r.posterior)) out << ", " << *f;
    }
    out << '\n';
}

}  // namespace tesmo::cli
