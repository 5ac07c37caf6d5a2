/*
 * Registers the `run` subcommand, which binds every option as raw text into a RunArgs, and carries
 * one model run through to an exit status. ExecuteRun turns that text into RunSettings and
 * per-state hold and reset marks through ApplyRunArgs, then checks the file choices and reads the
 * parameter file and the whole driver series. It then picks a table sink or an output-file sink
 * from the output name and runs the model under an interrupt guard with a terminal progress
 * display. A bad option value becomes a UsageError and exit status 2, a bad input becomes status
 * 1, and ReportBalance closes every path that has a run result.
 */
#include "run_command.h"

#include <CLI/CLI.hpp>
#include <cctype>
#include <filesystem>
#include <memory>
#include <system_error>

#include "arg_numbers.h"
#include "console_messages.h"
#include "exit_codes.h"
#include "failure_text.h"
#include "fileio/driverseries.h"
#include "fileio/numtext.h"
#include "fileio/outputfile.h"
#include "fileio/paramfile.h"
#include "interrupt.h"
#include "model/catalogue.h"
#include "model/exceptions.h"
#include "model/symbols.h"
#include "param_warnings.h"
#include "run/runmodel.h"
#include "run/stepchecks.h"
#include "sitedata/sitedescription.h"
#include "sitedata/tablesink.h"
#include "status_text.h"
#include "terminal_progress.h"

namespace tesmo::cli {

// Each option is bound to a field of `a`, so `a` must outlive the parse. Values stay as text: an
// empty string means the option was not given, and ApplyRunArgs and ExecuteRun parse and check
// them later. The groups only arrange the help text.
CLI::App* AddRunCommand(CLI::App& app, RunArgs& a) {
    CLI::App* run = app.add_subcommand(
        "run",
        "Run the model from a start day to a stop day: read the initial states and parameters "
        "from a parameter file and the weather and deposition from a driver file, and write "
        "drivers, states and processes to an output file.");
    run->footer(
        "Example:\n"
        "  tesmo-cli run --par site.par --drivers site.drr --out site.out --stop 3651\n"
        "  tesmo-cli run --par site.par --drivers site.drr --out spinup.out --stop 73001 \\\n"
        "      --repeat-drivers-every 365 --steady-percent 0.1 --steady-every 365 --end-only\n"
        "  tesmo-cli run --par site.par --drivers site.drr --out site.nc --stop 3651\n"
        "\n"
        "The output format follows the name: NAME.csv is a CSV table (one header row of symbols,\n"
        "a date column when the calendar is known, every digit of each value), NAME.nc a CF-1.8\n"
        "NetCDF-4 file with the PEcAn standard variables; any other name the model's own output\n"
        "file. A table is written whole when the run ends, also when it fails or is cancelled\n"
        "(with the rows up to there); its calendar and location come from the site description\n"
        "beside the driver file (site.site.json for site.drr) when there is one.\n"
        "\n"
        "At the end the run prints the closure of its carbon, nitrogen and water balance: the\n"
        "change of each element's pools less its inputs minus its losses, against the\n"
        "element's throughput, and the mass the clamp of negative pools created. It warns when\n"
        "a closure goes beyond its tolerance.\n"
        "\n"
        "Exit status: 0 done, 1 the run failed (rows written so far stay in the output file) or,\n"
        "with --strict-balance, its balance did not close; 2 an option value was refused, 130\n"
        "cancelled with Ctrl-C.");

    // The group strings are repeated on each option so that the help lists the options under these
    // headings in this order.
    const std::string files = "Files";
    run->add_option("--par", a.parFile,
                    "Parameter file (.par) with the initial value of every state and the value "
                    "of every parameter")
        ->required()
        ->type_name("FILE")
        ->group(files);
    run->add_option("--drivers", a.driverFile,
                    "Driver file (.drr): the table of daily drivers (CO2, temperatures, "
                    "precipitation, radiation, deposition, ...) over time")
        ->required()
        ->type_name("FILE")
        ->group(files);
    run->add_option("--out", a.outFile,
                    "Output file to write: NAME.out (or any name but these two), NAME.csv or "
                    "NAME.nc; an existing file is replaced unless --append is given")
        ->required()
        ->type_name("FILE")
        ->group(files);

    const std::string times = "Run span and time steps";
    run->add_option("--start", a.start, "Day the run starts (default 1)")
        ->type_name("DAY")
        ->group(times);
    run->add_option("--stop", a.stop, "Day the run stops; must come after the start day")
        ->required()
        ->type_name("DAY")
        ->group(times);
    run->add_option("--time-step", a.timeStep,
                    "Integrator time step: the length of one run step in days (default 1)")
        ->type_name("DAYS")
        ->group(times);
    run->add_option("--discrete-step", a.discreteStep,
                    "How often the discrete daily update (rain and snow, day counter, "
                    "phenology) is applied, in days; a whole multiple of the time step "
                    "(default: the time step)")
        ->type_name("DAYS")
        ->group(times);

    const std::string output = "Output";
    run->add_option("--output-step", a.outputStep,
                    "Write a row every this many days; a whole multiple of the time step, at "
                    "most the run length (default: the time step)")
        ->type_name("DAYS")
        ->group(output);
    run->add_option("--output-offset", a.outputOffset,
                    "Write rows only once the run has reached this day (a whole number; "
                    "default 0)")
        ->type_name("DAY")
        ->group(output);
    run->add_flag("--end-only", a.endOnly, "Write only the row at the end of the run")
        ->group(output);
    run->add_flag("--append", a.append,
                  "Add this run's rows to the end of an existing output file, without a new "
                  "header")
        ->group(output);

    const std::string drivers = "Drive time";
    run->add_option("--initial-drive-time", a.initialDriveTime,
                    "Read the drivers from this day of the driver file at the start of the run "
                    "instead of the run's own day (a whole number). Repeated drivers always "
                    "return to this day (default 1)")
        ->type_name("DAY")
        ->group(drivers);
    run->add_flag("--use-run-time", a.useRunTime,
                  "Read the drivers at the run's own day (the default). Together with "
                  "--initial-drive-time, that day then only says where repeated drivers return")
        ->group(drivers);

    const std::string special = "Special run";
    run->add_option("--repeat-drivers-every", a.repeatEvery,
                    "Repeat the drivers: once the drive time passes day N, start again from the "
                    "initial drive time and reread the driver file from its first row")
        ->type_name("N")
        ->group(special);
    run->add_option("--reset-every", a.resetEvery,
                    "Every N days, put the states marked with --reset back to the values they "
                    "had at the start of the run")
        ->type_name("N")
        ->group(special);
    // expected(1) with TakeAll makes each occurrence take one symbol and keeps every occurrence,
    // so `--reset Wr --reset Wg` yields both symbols in order; --hold and --balance-tolerance work
    // the same way.
    run->add_option("--reset", a.reset,
                    "Mark a state (by its symbol, e.g. Wr) for --reset-every; repeat for more "
                    "states")
        ->type_name("SYMBOL")
        ->expected(1)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
        ->group(special);
    run->add_option("--steady-percent", a.steadyPercent,
                    "Stop at steady state: when no positive state has changed by more than P "
                    "percent between two checks (needs --steady-every)")
        ->type_name("P")
        ->group(special);
    run->add_option("--steady-every", a.steadyEvery,
                    "Check for steady state every N days (with --steady-percent; without it "
                    "the criterion is 0 percent)")
        ->type_name("N")
        ->group(special);
    run->add_option("--hold", a.hold,
                    "Hold a state (by its symbol, e.g. Wg) at its initial value for the whole "
                    "run; repeat for more states")
        ->type_name("SYMBOL")
        ->expected(1)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
        ->group(special);

    const std::string balance = "Mass balance";
    run->add_option("--balance-tolerance", a.balanceTolerance,
                    "Largest closure of a balance, as a fraction of the element's throughput, "
                    "before the run warns: R for all three elements, or C=R, N=R, W=R for "
                    "carbon, nitrogen or water alone; repeat for more (default C=1e-8 N=1e-8 "
                    "W=1e-6)")
        ->type_name("[ELEMENT=]R")
        ->expected(1)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
        ->group(balance);
    run->add_flag("--strict-balance", a.strictBalance,
                  "A balance beyond its tolerance fails the run: exit status 1, naming the "
                  "first day it was beyond (the run itself goes on to its end)")
        ->group(balance);
    // Adds the site options into `a.site`; ExecuteRun uses them only when the output is a .csv or
    // .nc table and only warns about them otherwise.
    AddSiteOptions(run, a.site);

    run->add_flag("--quiet,-q", a.quiet,
                  "No progress bar and no summary; errors are still reported");
    return run;
}

namespace {

// Parses the step and hands it to the given step check by reference, returning whatever value the
// check leaves. The check's EStepError is rethrown as a UsageError that starts with the option and
// its text. ApplyRunArgs calls this only after the time step is stored in `runSettings`.
double StepArg(const RunSettings& runSettings, const std::string& option, const std::string& text,
               void (*check)(const RunSettings&, double&)) {
    double step = ParseNumberArg(option, text);
    try {
        check(runSettings, step);
    } catch (const EStepError& e) {
        throw UsageError(option + " " + text + ": " + e.Message());
    }
    return step;
}

// Accepts only a whole number of 1 or more: "365" returns 365, while "0" or "-5" is refused with
// the option named.
int32_t PositiveWholeArg(const std::string& option, const std::string& text) {
    const int32_t value = ParseWholeArg(option, text);
    if (value < 1) throw UsageError(option + ": '" + text + "' must be 1 or more");
    return value;
}

// Maps a state symbol to its index in the state array; the lookup's Exception for an unknown
// symbol is rethrown as a UsageError naming the option.
int StateArg(const std::string& option, const std::string& symbol) {
    try {
        return GetArrayIndex(vtState, symbol);
    } catch (const Exception& e) {
        throw UsageError(option + " " + symbol + ": " + e.Message());
    }
}

// "1e-7" sets every element's tolerance, "C=1e-7" (or carbon=, N=, nitrogen=, W=, water=)
// one element's.
void ApplyBalanceTolerance(const std::string& text, BalanceTolerances& t) {
    // The element name before '=' is lowercased, so "c=1e-7", "C=1e-7" and "Carbon=1e-7" all pick
    // element 0. The element index is the row of `names`, in the order carbon, nitrogen, water.
    // Texts are applied in the order given, so "1e-6" followed by "C=1e-9" leaves carbon at 1e-9
    // and nitrogen and water at 1e-6.
    const std::string option = "--balance-tolerance";
    std::string value = text;
    int element = -1;
    if (const auto eq = text.find('='); eq != std::string::npos) {
        std::string name = text.substr(0, eq);
        for (char& c : name)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        const char* names[][2] = {{"c", "carbon"}, {"n", "nitrogen"}, {"w", "water"}};
        for (int e = 0; e < kNumElements; ++e) {
            if (name == names[e][0] || name == names[e][1]) element = e;
        }
        if (element < 0) {
            throw UsageError(option + " " + text +
                             ": the element is C (carbon), N (nitrogen) or W (water)");
        }
        value = text.substr(eq + 1);
    }
    const double r = ParseNumberArg(option, value);
    // The negated comparison also refuses a NaN, which `r < 0` would let through.
    if (!(r >= 0)) throw UsageError(option + ": '" + value + "' must be 0 or more");
    // With no element named, `element` stays -1 and every element's relative tolerance is set.
    for (int e = 0; e < kNumElements; ++e) {
        if (element < 0 || element == e) t.relative[static_cast<std::size_t>(e)] = r;
    }
}

// Each special mode is switched on only by the presence of its option text. A mode that needs a
// partner option is refused when the partner is missing, whichever side is missing.
void ApplySpecialRun(const RunArgs& a, TRunOptions& o) {
    if (!a.repeatEvery.empty()) {
        o.RepeatDrivers = true;
        o.RepeatDriveTime = PositiveWholeArg("--repeat-drivers-every", a.repeatEvery);
    }
    if (!a.resetEvery.empty()) {
        o.ResetStates = true;
        o.ResetStateTime = PositiveWholeArg("--reset-every", a.resetEvery);
        if (a.reset.empty()) {
            throw UsageError("--reset-every: mark the states to reset with --reset SYMBOL");
        }
    } else if (!a.reset.empty()) {
        throw UsageError("--reset " + a.reset.front() +
                         ": marked states are reset only with --reset-every N");
    }
    // --steady-every alone turns the steady-state stop on and leaves SSCriteria at its TRunOptions
    // default; --steady-percent alone is refused.
    if (!a.steadyPercent.empty() || !a.steadyEvery.empty()) {
        if (a.steadyEvery.empty()) {
            throw UsageError("--steady-percent: say how often to check with --steady-every N");
        }
        o.RunToSS = true;
        o.SSTime = PositiveWholeArg("--steady-every", a.steadyEvery);
        if (!a.steadyPercent.empty()) {
            const double percent = ParseNumberArg("--steady-percent", a.steadyPercent);
            if (percent < 0) {
                throw UsageError("--steady-percent: '" + a.steadyPercent + "' must be 0 or more");
            }
            // The percent becomes a fraction: --steady-percent 0.1 gives an SSCriteria of 0.001.
            o.SSCriteria = percent / 100;
        }
    }
    // The run counts as normal only when none of the three special modes was switched on above.
    o.NormalRun = !(o.RepeatDrivers || o.ResetStates || o.RunToSS);
}

// The calendar and location of a table: the site description named by --site, else the one
// beside the driver file when it exists; --origin over either.
TableInfo RunTableInfo(const RunArgs& a) {
    SiteArgs site = a.site;
    std::error_code ec;
    if (site.site.empty() && std::filesystem::exists(SiteDescriptionPathFor(a.driverFile), ec)) {
        // LoadSite is given the driver file itself, from which the path of its description is
        // found (site.site.json for site.drr).
        site.site = a.driverFile;
    }
    const SiteDescription description = LoadSite(site);
    TableInfo info;
    info.origin = description.origin;
    info.latitude = description.latitude;
    info.longitude = description.longitude;
    info.title = "Tesmo run " + std::filesystem::path(a.outFile).filename().string();
    // The history records only the file options and the span, as typed, not the step or
    // special-run options.
    info.history = "tesmo-cli run --par " + a.parFile + " --drivers " + a.driverFile + " --out " +
                   a.outFile + " --start " + a.start + " --stop " + a.stop;
    return info;
}

}  // namespace

// Start and stop are checked first because the step checks work against the run span. The negated
// comparison refuses equal days and NaN: --start 1 --stop 1 is refused.
void ApplyRunArgs(const RunArgs& a, RunSettings& runSettings, statearray& stat) {
    runSettings.StartTime = ParseNumberArg("--start", a.start);
    runSettings.StopTime = ParseNumberArg("--stop", a.stop);
    if (!(runSettings.StopTime > runSettings.StartTime)) {
        throw UsageError("--stop " + a.stop + ": the stop day must come after the start day (" +
                         a.start + ")");
    }

    TRunOptions& o = runSettings.RunOptions;
    // Resetting the options to their defaults means a second call on the same settings keeps
    // nothing from the first call.
    o = TRunOptions{};
    if (!a.timeStep.empty()) {
        o.TimeStep = ParseNumberArg("--time-step", a.timeStep);
        if (!(o.TimeStep > 0)) {
            throw UsageError("--time-step: '" + a.timeStep + "' must be greater than 0");
        }
    }
    // Steps that are not given follow the time step, so that a finer or coarser time step
    // alone is a valid choice.
    o.DiscreteStep = o.TimeStep;
    o.OutputStep = o.TimeStep;
    if (!a.discreteStep.empty()) {
        o.DiscreteStep = StepArg(runSettings, "--discrete-step", a.discreteStep, CheckDiscreteStep);
    }
    if (!a.outputStep.empty()) {
        o.OutputStep = StepArg(runSettings, "--output-step", a.outputStep, CheckOutputStep);
    }
    if (!a.outputOffset.empty()) {
        // The offset is parsed as a whole number and then stored as a double. Any model Exception
        // from its check, not only a step error, becomes a usage error.
        const double offset = ParseWholeArg("--output-offset", a.outputOffset);
        try {
            CheckOutputOffset(runSettings, offset);
        } catch (const Exception& e) {
            throw UsageError("--output-offset " + a.outputOffset + ": " + e.Message());
        }
        o.OutputOffset = offset;
    }
    o.OutputEndOnly = a.endOnly;
    o.AppendOutput = a.append;
    // --use-run-time is applied only together with --initial-drive-time; without it, UseRunTime
    // keeps its TRunOptions default.
    if (!a.initialDriveTime.empty()) {
        o.InitialDriveTime = ParseWholeArg("--initial-drive-time", a.initialDriveTime);
        o.UseRunTime = a.useRunTime;
    }
    ApplySpecialRun(a, o);
    // The balance check is reset to its defaults before the tolerances are applied in the order
    // typed.
    runSettings.Balance = BalanceCheck{};
    for (const std::string& text : a.balanceTolerance)
        ApplyBalanceTolerance(text, runSettings.Balance.tolerances);

    // Marks are only ever set to true, never cleared, so naming a symbol twice does no harm.
    for (const std::string& symbol : a.hold)
        stat[StateArg("--hold", symbol)].HoldConstant = true;
    for (const std::string& symbol : a.reset)
        stat[StateArg("--reset", symbol)].Reset = true;
}

// Prints nothing when the run gave no balance report. `quiet` suppresses only the closure lines:
// with `strict`, a broken balance is still reported and turned into exit status 1.
int ReportBalance(const std::optional<BalanceReport>& balance, bool quiet, bool strict,
                  std::ostream& err) {
    if (!balance) return kExitOk;
    if (!quiet) err << BalanceLines(*balance);
    if (!strict || !balance->Broken()) return kExitOk;
    err << "tesmo-cli: the mass balance does not close (--strict-balance): "
        << BalanceBreakText(*balance) << '\n';
    return kExitFailed;
}

// The `out` stream is not used; every message, progress line and summary goes to `err`.
int ExecuteRun(const RunArgs& a, std::ostream&, std::ostream& err, bool errIsTerminal) {
    ConsoleMessages messages(err);
    RunSettings runSettings;
    // The catalogue's state array is copied by value, so the marks set on `marks` do not change
    // the catalogue.
    statearray marks = TheCatalogue().stat;
    try {
        ApplyRunArgs(a, runSettings, marks);
    } catch (const UsageError& e) {
        err << "tesmo-cli run: " << e.what() << '\n';
        return kExitUsage;
    }

    // Whether the output is a table is decided from the file name alone.
    const bool table = IsTableFileName(a.outFile);
    if (table && a.append) {
        err << "tesmo-cli run: --append: " << a.outFile
            << " is a table, which a run writes whole when it ends and cannot add to; append "
               "to a .out output file, or write a new table\n";
        return kExitUsage;
    }
    if (!table && (!a.site.site.empty() || !a.site.origin.empty())) {
        err << "tesmo-cli run: warning: --site and --origin give the dates of a .csv or .nc "
               "table; "
            << a.outFile << " is an output file, which has none\n";
    }

    for (const std::string* input : {&a.parFile, &a.driverFile}) {
        std::error_code ec;
        // equivalent reports false through `ec` when a path does not exist yet, so a new output
        // file passes. Only an existing file that is the same as an input is refused.
        if (std::filesystem::equivalent(a.outFile, *input, ec)) {
            err << "tesmo-cli run: --out " << a.outFile << ": that is the "
                << (input == &a.parFile ? "parameter" : "driver")
                << " file; the run would overwrite it\n";
            return kExitUsage;
        }
    }

    SiteValues site;
    try {
        std::vector<ParamFileNote> notes;
        // Parameter-file notes are printed as warnings. Any error reading the file, unlike a
        // refused option, gives exit status 1.
        site = ReadSiteValues(a.parFile, &notes);
        WriteParamFileWarnings(err, a.parFile, notes);
    } catch (const std::exception& e) {
        err << "tesmo-cli: cannot read the parameter file: " << e.what() << '\n';
        return kExitFailed;
    }
    // Only the hold and reset marks are carried over from `marks`, for state indices 1 to
    // kStateCapacity. Every other field of `site.stat` stays as the parameter file set it.
    for (int i = 1; i <= kStateCapacity; ++i) {
        site.stat[i].HoldConstant = marks[i].HoldConstant;
        site.stat[i].Reset = marks[i].Reset;
    }

    // The drivers are read whole before the output file is touched: a missing, damaged or
    // empty driver file leaves the previous output as it was.
    std::shared_ptr<const DriverSeries> drivers;
    try {
        try {
            drivers = ReadDriverSeries(a.driverFile);
        } catch (const EMissingDriverFile&) {
            // A missing driver file is also shown through the console messages before it is
            // rethrown to the shared error line below.
            messages.ShowMessage(MsgKind::Error, kMissingDriverFile, MsgButtons::Ok);
            throw;
        }
        RequireDriverData(*drivers);
    } catch (const std::exception& e) {
        err << "tesmo-cli: the run failed: " << e.what() << '\n';
        return kExitFailed;
    }

    std::unique_ptr<OutputSink> output;
    if (table) {
        TableInfo info;
        try {
            info = RunTableInfo(a);
        } catch (const UsageError& e) {
            err << "tesmo-cli run: " << e.what() << '\n';
            return kExitUsage;
        } catch (const std::exception& e) {
            err << "tesmo-cli: cannot read the site description: " << e.what() << '\n';
            return kExitFailed;
        }
        // Warns when a dated table would put calendar dates on days whose weather came from
        // elsewhere. For example, --start 1 --initial-drive-time 366 without --use-run-time, or
        // any --repeat-drivers-every, triggers the warning when the table has an origin.
        if (info.origin && (!a.repeatEvery.empty() ||
                            (!a.initialDriveTime.empty() && !a.useRunTime &&
                             runSettings.RunOptions.InitialDriveTime != runSettings.StartTime))) {
            err << "tesmo-cli run: warning: the dates of " << a.outFile
                << " follow the run's days (day 1 = " << FormatIsoDate(*info.origin)
                << "), while the drivers are read from other days (--initial-drive-time, "
                   "--repeat-drivers-every): they are not the dates of the weather used\n";
        }
        output = std::make_unique<TableSink>(a.outFile, std::move(info));
    } else {
        output = std::make_unique<OutputFileSink>(a.outFile, a.append);
    }

    // The progress bar is drawn only when `err` is a terminal and --quiet is off.
    TerminalProgress progress(err, errIsTerminal && !a.quiet, runSettings);
    RunResult result;
    {
        // The interrupt guard lives only for the RunModel call.
        InterruptGuard interrupt;
        result = RunModel(site, runSettings, *drivers, *output, &progress);
    }

    // A failure is checked before a cancellation, so a run that both failed and was cancelled
    // exits with status 1. The time reached is shown only when at least one step was done. The
    // balance is reported without `strict`, so the exit stays 1.
    if (result.Failed()) {
        err << "tesmo-cli: the run failed";
        if (progress.StepsDone() > 0) {
            err << " after time " << FormatGeneral(progress.LastReached(), 15);
        }
        err << ": " << FailureText(result.failure) << '\n';
        ReportBalance(result.balance, a.quiet, false, err);
        return kExitFailed;
    }
    // A cancelled run still reports its closure lines, but --strict-balance is not applied, so the
    // exit status is always the cancel status.
    if (result.end == RunEnd::Cancelled) {
        err << "tesmo-cli: run cancelled at time " << FormatGeneral(result.presentTime, 15) << "; "
            << result.rowsWritten << " rows written to " << a.outFile << '\n';
        ReportBalance(result.balance, a.quiet, false, err);
        return kExitCancelled;
    }
    if (!a.quiet) {
        err << RunSummaryText(runSettings, result, a.outFile, progress.ElapsedSeconds()) << '\n';
    }
    // --strict-balance can change the exit status only here, after a run that reached its end.
    return ReportBalance(result.balance, a.quiet, a.strictBalance, err);
}

}  // namespace tesmo::cli
