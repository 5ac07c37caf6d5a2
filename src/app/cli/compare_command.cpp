/*
 * Registers the compare subcommand and carries it out. AddCompareCommand binds the command line
 * into a CompareArgs. ExecuteCompare turns its text fields into options, loads the site, reads the
 * observations with the site's calendar, compares them with the output file and prints the figures
 * as a table or as JSON. The fractions arrive as strings, so an empty one can stand for the
 * default. Usage problems are caught before the observations are read and give kExitUsage. The
 * pairs file and the picture are written after the figures only when asked for, and a failed
 * picture turns the exit status into kExitFailed.
 */
#include "compare_command.h"

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cstdlib>
#include <filesystem>

#include "arg_numbers.h"
#include "exit_codes.h"
#include "fileio/numtext.h"
#include "fileio/replacefile.h"
#include "json_text.h"
#include "plot_program.h"
#include "sitedata/comparison.h"
#include "sitedata/observationfile.h"
#include "sitedata/sitedataerror.h"
#include "text_table.h"

namespace tesmo::cli {

// Every option writes into a field of `a`, so `a` must stay alive through the parse;
// ExecuteCompare reads it afterwards.
CLI::App* AddCompareCommand(CLI::App& app, CompareArgs& a) {
    CLI::App* cmd = app.add_subcommand(
        "compare",
        "Compare an output file with observations: per observed quantity the number of points "
        "used, bias (model - observed), RMSE, R^2 (squared correlation), Nash-Sutcliffe "
        "efficiency and the Gaussian log-likelihood with the observations' standard "
        "deviations.");
    cmd->add_option("OUT", a.outFile, "Output file (.out) written by 'tesmo-cli run'")
        ->required()
        ->type_name("FILE");
    cmd->add_option("OBS", a.observations,
                    "Observations: a FLUXNET2015/ONEFlux daily (DD) CSV, or a CSV with a date or "
                    "time column and columns named by output symbols (SYMBOL_sd for standard "
                    "deviations)")
        ->required()
        ->type_name("FILE");
    // CLI11 limits --format to these three words; ExecuteCompare still falls back to Auto if
    // ParseObservationFormat gives nothing.
    cmd->add_option("--format", a.format,
                    "fluxnet, csv, or auto (the default: FLUXNET when the header has TIMESTAMP)")
        ->check(CLI::IsMember({"auto", "fluxnet", "csv"}))
        ->type_name("FORMAT");
    cmd->add_option("--aggregate", a.aggregate,
                    "Compare daily values (day, the default) or the means of months or years "
                    "(month, year; these need the calendar)")
        ->check(CLI::IsMember({"day", "month", "year"}))
        ->type_name("PERIOD");
    // Kept as text so that an empty value means the option was not given; FractionArgOrDefault
    // then supplies 0.8.
    cmd->add_option("--min-valid", a.minValid,
                    "Least share of a month's or year's days that must have both an observation "
                    "and a model row for the period to be compared (default 0.8)")
        ->type_name("FRACTION");
    cmd->add_option("--min-quality", a.minQuality,
                    "FLUXNET: leave out days whose _QC (fraction of good data) is below this "
                    "(default 0.8)")
        ->type_name("FRACTION");
    // The site options fill a.site, which ExecuteCompare passes to LoadSite; month and year
    // aggregation need the calendar it gives.
    AddSiteOptions(cmd, a.site);
    cmd->add_option("--plot", a.plot,
                    "Draw model lines and observed points against dates into a PNG picture (by "
                    "tesmo-plot, which is built with the desktop program)")
        ->type_name("FILE.png");
    cmd->add_option("--pairs", a.pairs,
                    "Write the compared pairs as CSV (variable, units, time, date, model, "
                    "observed, sd)")
        ->type_name("FILE.csv");
    cmd->add_flag("--json", a.json, "Write the figures as JSON instead of a table");
    cmd->footer(
        "An observation of day d (the date origin + d - 1) is compared with the output row at\n"
        "time d + 1: a row holds the states at the end of the step before it and the drivers\n"
        "and processes of that step. FLUXNET NEE is compared with -NEP, GPP with Ps, RECO with\n"
        "Rp + Rs (Reco), LE with ET (LE x 86400 / 2.45e6 mm/day).\n"
        "Log-likelihood: where no standard deviation is given, those points share one, taken at\n"
        "its maximum-likelihood value (reported as sigma_estimated).\n"
        "\n"
        "Example:\n"
        "  tesmo-cli compare site.out FLX_US-Ha1_FLUXNET2015_FULLSET_DD.csv --site site.drr \\\n"
        "      --aggregate month --plot site-vs-flux.png");
    return cmd;
}

namespace {

// Returns `fallback` when the option was not given, otherwise the parsed number, which must lie in
// (0, 1]. Only --min-quality may also be exactly 0. Example: "--min-valid 0" and "--min-quality
// 1.5" both throw UsageError, while "--min-quality 0" returns 0.
double FractionArgOrDefault(const std::string& option, const std::string& text, double fallback) {
    if (text.empty()) return fallback;
    const double v = ParseNumberArg(option, text);
    if (!(v > 0 && v <= 1) && !(option == "--min-quality" && v == 0)) {
        throw UsageError(option + ": '" + text + "' must be a fraction from 0 to 1");
    }
    return v;
}

void PrintTable(const Comparison& c, const ObservationSet& obs, std::ostream& out) {
    // One flag per column: true for the six figure columns and false for the quantity and units
    // text columns.
    TextTable table({false, true, true, true, true, true, true, false});
    table.AddRow({"quantity", "n", "bias", "RMSE", "R2", "NSE", "log-lik", "units"});
    for (const VariableComparison& v : c.variables) {
        table.AddRow({v.symbol, std::to_string(v.fit.n), TableFigure(v.fit.bias),
                      TableFigure(v.fit.rmse), TableFigure(v.fit.r2), TableFigure(v.fit.nse),
                      TableFigure(v.fit.logLikelihood), v.units});
    }
    table.Print(out);
    out << '\n';
    for (const VariableComparison& v : c.variables) {
        out << v.symbol << " (" << v.name << "): " << v.observations << " observations";
        // Zero counts are left out of the line, and the period part appears only when either
        // period count is nonzero.
        if (v.withoutModel) out << ", " << v.withoutModel << " of days without a model row";
        if (v.periodsCompared || v.periodsShort) {
            out << ", " << v.periodsCompared << " periods compared, " << v.periodsShort
                << " with too few valid days";
        }
        // The sd remark appears only when some points lacked a standard deviation, and the
        // estimated sigma is added only when it is finite.
        if (v.fit.withSd < v.fit.n) {
            out << "; sd given for " << v.fit.withSd << " of " << v.fit.n << " points";
            if (std::isfinite(v.fit.sigmaEstimated)) {
                out << ", estimated " << FormatGeneral(v.fit.sigmaEstimated, 5) << " for the rest";
            }
        }
        out << '\n';
    }
    for (const std::string& note : obs.notes)
        out << obs.source << ": " << note << '\n';
}

// Writes the same figures as JSON by hand. JsonString quotes the texts and JsonNumber writes each
// figure. The comma placed before every element after the first keeps both arrays valid. Unlike
// the table, the JSON always carries every count, zero or not, plus the three arguments that
// produced it.
void PrintJson(const Comparison& c, const ObservationSet& obs, const CompareArgs& a,
               std::ostream& out) {
    out << "{\n  \"output\": " << JsonString(a.outFile)
        << ",\n  \"observations\": " << JsonString(a.observations)
        << ",\n  \"aggregate\": " << JsonString(a.aggregate) << ",\n  \"variables\": [";
    for (std::size_t i = 0; i < c.variables.size(); ++i) {
        const VariableComparison& v = c.variables[i];
        const FitStatistics& f = v.fit;
        out << (i ? "," : "") << "\n    {\"symbol\": " << JsonString(v.symbol)
            << ", \"name\": " << JsonString(v.name) << ", \"units\": " << JsonString(v.units)
            << ",\n     \"n\": " << f.n << ", \"bias\": " << JsonNumber(f.bias)
            << ", \"rmse\": " << JsonNumber(f.rmse) << ", \"r2\": " << JsonNumber(f.r2)
            << ", \"nse\": " << JsonNumber(f.nse)
            << ", \"log_likelihood\": " << JsonNumber(f.logLikelihood)
            << ",\n     \"with_sd\": " << f.withSd
            << ", \"sigma_estimated\": " << JsonNumber(f.sigmaEstimated)
            << ", \"observations\": " << v.observations
            << ", \"without_model_row\": " << v.withoutModel
            << ", \"periods_compared\": " << v.periodsCompared
            << ", \"periods_short\": " << v.periodsShort << "}";
    }
    out << "\n  ],\n  \"notes\": [";
    for (std::size_t i = 0; i < obs.notes.size(); ++i)
        out << (i ? ", " : "") << JsonString(obs.notes[i]);
    out << "]\n}\n";
}

// The pairs go to tesmo-plot through a scratch file that is removed afterwards.
int DrawPlot(const CompareArgs& a, const Comparison& c, const SiteDescription& site,
             std::ostream& err) {
    // When tesmo-plot is missing, the figures and any pairs file are already written, so only the
    // exit status and this message report the failure.
    const std::optional<std::string> program = FindPlotProgram();
    if (!program) {
        err << "tesmo-cli compare: --plot: tesmo-plot was not found beside tesmo-cli or on the "
               "PATH (it is built with the desktop program; TESMO_PLOT may name it)\n";
        return kExitFailed;
    }
    // mkstemp replaces the trailing XXXXXX in place with a unique name and creates the file, so
    // `scratch` must be a writable buffer ending in that pattern. The descriptor is closed at once
    // because the pairs are then written by path.
    std::string scratch = (std::filesystem::temp_directory_path() / "tesmo-pairs-XXXXXX").string();
    const int fd = mkstemp(scratch.data());
    if (fd < 0) {
        err << "tesmo-cli compare: --plot: cannot make a scratch file\n";
        return kExitFailed;
    }
    close(fd);
    // This guard deletes the scratch file on every way out of the function from here on, including
    // a failing plot program and an exception while writing the pairs.
    struct Remove {
        std::string path;
        ~Remove() { std::remove(path.c_str()); }
    } remove{scratch};
    ReplaceFileText(scratch, FormatComparisonPairs(c));
    // The pairs file, the PNG to draw, and a title built from the two file names, e.g. "site.out
    // against obs.csv".
    std::vector<std::string> args = {"--pairs", scratch, a.plot, "--title",
                                     std::filesystem::path(a.outFile).filename().string() +
                                         " against " +
                                         std::filesystem::path(a.observations).filename().string()};
    // The date origin is passed to the plot program only when the site gives one.
    if (site.origin) {
        args.push_back("--origin");
        args.push_back(FormatIsoDate(*site.origin));
    }
    // Any nonzero status from the plot program becomes kExitFailed, and the message shows that
    // status.
    const int status = RunProgram(*program, args);
    if (status != 0) {
        err << "tesmo-cli compare: --plot: " << *program << " failed (status " << status << ")\n";
        return kExitFailed;
    }
    return kExitOk;
}

}  // namespace

// Works in a fixed order. The options and site come first, so a usage error returns kExitUsage
// before the observations are read. Month or year aggregation without a site origin is refused
// here. A FLUXNET file read without a calendar throws EObservationsNeedCalendar, which also gives
// kExitUsage. Other exceptions from reading or comparing are not caught here.
int ExecuteCompare(const CompareArgs& a, std::ostream& out, std::ostream& err) {
    CompareOptions options;
    FluxnetOptions fluxnet;
    SiteDescription site;
    try {
        options.minValidShare = FractionArgOrDefault("--min-valid", a.minValid, 0.8);
        fluxnet.minQuality = FractionArgOrDefault("--min-quality", a.minQuality, 0.8);
        // --aggregate is limited to day, month and year, so anything that is neither month nor
        // year means Day.
        options.aggregation = a.aggregate == "month"  ? Aggregation::Month
                              : a.aggregate == "year" ? Aggregation::Year
                                                      : Aggregation::Day;
        site = LoadSite(a.site);
        if (options.aggregation != Aggregation::Day && !site.origin) {
            throw UsageError("--aggregate " + a.aggregate +
                             ": months and years need the calendar: give --site or --origin");
        }
    } catch (const UsageError& e) {
        err << "tesmo-cli compare: " << e.what() << '\n';
        return kExitUsage;
    }
    // The calendar is empty when the site has no origin; the empty value is passed on to both the
    // reader and the comparison.
    const std::optional<ModelCalendar> calendar = site.Calendar();

    ObservationSet obs;
    try {
        obs = ReadObservationFile(
            a.observations, ParseObservationFormat(a.format).value_or(ObservationFormat::Auto),
            calendar, fluxnet);
    } catch (const EObservationsNeedCalendar&) {
        err << "tesmo-cli compare: FLUXNET timestamps are dates: give the calendar with "
               "--site or --origin\n";
        return kExitUsage;
    }
    const Comparison comparison = CompareWithOutput(a.outFile, obs, calendar, options);

    if (a.json) {
        PrintJson(comparison, obs, a, out);
    } else {
        PrintTable(comparison, obs, out);
    }
    // The pairs are written after the figures are printed, and the plot is drawn last, so a plot
    // failure leaves the printed figures and the pairs file in place.
    if (!a.pairs.empty()) ReplaceFileText(a.pairs, FormatComparisonPairs(comparison));
    if (!a.plot.empty()) return DrawPlot(a, comparison, site, err);
    return kExitOk;
}

}  // namespace tesmo::cli
