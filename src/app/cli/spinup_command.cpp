/*
 * Defines the spinup subcommand: its options, their conversion into SpinupOptions, and a run that
 * reads the parameter and driver files, cycles the site through RunSpinup, and writes the report,
 * the parameter file and an optional plot. SpinupOptionsOf checks the typed values first, with
 * ApplyTolerances settling each pool's drift limit. ExecuteSpinup then checks the files and runs
 * with a cancel flag that the progress callback raises on Ctrl-C. It maps the outcome to an exit
 * status. A failed spin-up writes no parameter file; any other ending writes the states reached,
 * and a report or plot that cannot be written turns the status into kExitFailed.
 */
#include "spinup_command.h"

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "arg_numbers.h"
#include "exit_codes.h"
#include "failure_text.h"
#include "fileio/driverseries.h"
#include "fileio/numtext.h"
#include "fileio/paramfile.h"
#include "fileio/replacefile.h"
#include "interrupt.h"
#include "model/exceptions.h"
#include "param_warnings.h"
#include "plot_program.h"
#include "spinup_progress.h"
#include "study/spinupreport.h"
#include "study/studyerror.h"
#include "terminal_progress.h"

namespace tesmo::cli {

CLI::App* AddSpinupCommand(CLI::App& app, SpinupArgs& a) {
    CLI::App* cmd = app.add_subcommand(
        "spinup",
        "Spin a site up: run its driver record again and again, each cycle from the end states "
        "of the one before, until the watched pools stop drifting, and write the end states "
        "as the initial states of a parameter file.");
    cmd->add_option("--par", a.parFile, "Parameter file (.par) to start from")
        ->required()
        ->type_name("FILE");
    cmd->add_option("--drivers", a.driverFile,
                    "Driver file (.drr) whose record is repeated, from its first day")
        ->required()
        ->type_name("FILE");
    cmd->add_option("--out-par", a.outPar,
                    "Parameter file to write: the parameters unchanged, the end states of the "
                    "last cycle as initial states (may be the --par file itself)")
        ->required()
        ->type_name("FILE");
    cmd->add_option("--pools", a.pools,
                    "States or processes whose drift decides, by symbol, comma-separated "
                    "(default CTP,CTS,NTS,NTP: total plant and soil carbon and nitrogen)")
        ->delimiter(',')
        ->type_name("SYMBOLS");
    // expected(1) with TakeAll lets the option repeat, one text per occurrence; ApplyTolerances
    // sorts the texts by kind, so their order on the command line does not matter.
    cmd->add_option("--tolerance", a.tolerances,
                    "Largest drift that counts as settled, in g m-2 yr-1 (the pool's units per "
                    "year): VALUE for every pool, C=VALUE or N=VALUE for the carbon or nitrogen "
                    "pools, SYMBOL=VALUE for one pool; repeat as needed (default C=0.5, N=0.05; "
                    "other pools need one)")
        ->type_name("[WHAT=]VALUE")
        ->expected(1)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    cmd->add_option("--max-years", a.maxYears,
                    "Give up after this many simulated years (default 3000)")
        ->type_name("N");
    cmd->add_option("--cycle-days", a.cycleDays,
                    "Length of a cycle in days, from the record's first day (default: the whole "
                    "record)")
        ->type_name("N");
    cmd->add_option("--report", a.report,
                    "Write one CSV row per cycle: years, each pool's value, drift and tolerance")
        ->type_name("FILE.csv");
    cmd->add_option("--plot", a.plot,
                    "Draw each pool's drift per cycle on a log axis into a PNG picture (by "
                    "tesmo-plot, which is built with the desktop program)")
        ->type_name("FILE.png");
    cmd->add_flag("--accelerate", a.accelerate,
                  "After a few ordinary cycles, set the humus pools to the equilibrium of the "
                  "last cycle's inputs and decomposition, then go on with ordinary cycles "
                  "under the same rule");
    cmd->add_flag("--quiet,-q", a.quiet, "No progress line and no table at the end");
    cmd->footer(
        "The drift of a pool is its change over a cycle divided by the cycle's length in years\n"
        "(365.25 days each). The spin-up has converged when every pool drifted less than its\n"
        "tolerance in two cycles in a row. Ctrl-C ends it after the cycle in progress; the\n"
        "states reached are still written.\n"
        "\n"
        "Example:\n"
        "  tesmo-cli spinup --par site.par --drivers site.drr --out-par spun.par \\\n"
        "      --report spinup.csv --plot spinup.png\n"
        "\n"
        "Exit status: 0 converged, 1 a run or a file failed, 2 an option value was refused,\n"
        "3 not converged within --max-years, 130 cancelled with Ctrl-C (states written).");
    return cmd;
}

namespace {

// Makes three passes, one per kind of entry. Kind 0 (no prefix) sets every pool, kind 1 (C= or N=)
// the pools of that element, and kind 2 (any other prefix) the one pool with that symbol. Later
// passes overwrite earlier ones, so '--tolerance 1 --tolerance CTS=0.2' leaves CTS at 0.2 and the
// rest at 1. An entry that matches no watched pool, or whose value is not above 0, is refused.
void ApplyTolerances(const std::vector<std::string>& given, std::vector<SpinupPool>& pools) {
    // Every pool first, then each element, then single pools, whatever the order typed.
    for (int pass = 0; pass < 3; ++pass) {
        for (const std::string& text : given) {
            const auto eq = text.find('=');
            // '0.3' gives an empty what and the number '0.3'; 'C=0.3' gives what 'C'. '=0.3' also
            // leaves what empty, so it counts for every pool.
            const std::string what = eq == std::string::npos ? "" : text.substr(0, eq);
            const std::string number = eq == std::string::npos ? text : text.substr(eq + 1);
            const int kind = what.empty() ? 0 : (what == "C" || what == "N") ? 1 : 2;
            if (kind != pass) continue;
            const double v = ParseNumberArg("--tolerance", number);
            // Written as !(v > 0) so that zero, negatives and NaN are all refused.
            if (!(v > 0)) throw UsageError("--tolerance " + text + ": must be greater than 0");
            bool used = false;
            for (SpinupPool& p : pools) {
                const bool applies =
                    kind == 0 ||
                    (kind == 1 && ((what == "C" && p.element == PoolElement::Carbon) ||
                                   (what == "N" && p.element == PoolElement::Nitrogen))) ||
                    (kind == 2 && p.symbol == what);
                if (applies) {
                    p.tolerance = v;
                    used = true;
                }
            }
            if (!used) {
                throw UsageError("--tolerance " + text + ": " +
                                 (kind == 1
                                      ? "no " + std::string(what == "C" ? "carbon" : "nitrogen") +
                                            " pool is watched"
                                      : what + " is not among the watched pools (--pools)"));
            }
        }
    }
    // Any pool still without a positive tolerance after the three passes is refused, with a
    // message telling how to give one by symbol.
    for (const SpinupPool& p : pools) {
        if (!(p.tolerance > 0)) {
            throw UsageError("--pools " + p.symbol + ": " + std::string(p.units) +
                             " is neither carbon nor nitrogen; give its tolerance with "
                             "--tolerance " +
                             p.symbol + "=VALUE");
        }
    }
}

// Hands the report text to tesmo-plot through a scratch file. mkstemp creates a unique file in the
// temp directory, and its descriptor is closed at once because ReplaceFileText writes by path. The
// local Remove struct deletes the file when the function leaves, whether it returns or throws.
void WritePlot(const std::string& plotFile, const std::string& reportText,
               const std::string& title) {
    const std::optional<std::string> program = FindPlotProgram();
    if (!program) {
        throw Exception(
            "tesmo-plot was not found beside tesmo-cli or on the PATH (it is built "
            "with the desktop program; TESMO_PLOT may name it)");
    }
    // mkstemp replaces the trailing XXXXXX in place, hence the mutable std::string and data().
    std::string scratch = (std::filesystem::temp_directory_path() / "tesmo-spinup-XXXXXX").string();
    const int fd = mkstemp(scratch.data());
    if (fd < 0) throw Exception("cannot make a scratch file for the report");
    close(fd);
    struct Remove {
        std::string path;
        ~Remove() { std::remove(path.c_str()); }
    } remove{scratch};
    ReplaceFileText(scratch, reportText);
    // A nonzero status from the plotting program is reported with its value; the scratch file is
    // still removed by Remove's destructor.
    const int status = RunProgram(*program, {"--spinup", scratch, plotFile, "--title", title});
    if (status != 0) {
        throw Exception("tesmo-plot could not draw " + plotFile + " (exit status " +
                        std::to_string(status) + ")");
    }
}

}  // namespace

// Starts from default SpinupOptions and overrides only what was typed. A typed --pools list
// replaces the default pools entirely, in the order given.
SpinupOptions SpinupOptionsOf(const SpinupArgs& a) {
    SpinupOptions o;
    if (!a.pools.empty()) {
        o.pools.clear();
        for (const std::string& symbol : a.pools) {
            try {
                o.pools.push_back(FindSpinupPool(symbol));
            } catch (const Exception& e) {
                throw UsageError("--pools " + symbol + ": " + e.Message());
            }
            // Checks the entries before the one just pushed (i + 1 < size) for the same symbol, so
            // 'CTP,CTS,CTP' is refused at its third entry.
            for (std::size_t i = 0; i + 1 < o.pools.size(); ++i) {
                if (o.pools[i].symbol == symbol) {
                    throw UsageError("--pools " + symbol + ": named twice");
                }
            }
        }
    }
    // Tolerances are applied after the pool list is final, so SYMBOL= entries are matched against
    // the watched pools, whether default or typed.
    ApplyTolerances(a.tolerances, o.pools);
    if (!a.maxYears.empty()) {
        o.maxYears = ParseNumberArg("--max-years", a.maxYears);
        // !(> 0) refuses zero, negatives and NaN alike.
        if (!(o.maxYears > 0)) {
            throw UsageError("--max-years: '" + a.maxYears + "' must be greater than 0");
        }
    }
    if (!a.cycleDays.empty()) {
        // A whole number of days; 0 and below are refused.
        o.cycleDays = ParseWholeArg("--cycle-days", a.cycleDays);
        if (o.cycleDays < 1) {
            throw UsageError("--cycle-days: '" + a.cycleDays + "' must be 1 or more");
        }
    }
    if (a.accelerate) {
        o.acceleration = kStandardAcceleration;
    }
    return o;
}

// Option values refused before or during the run give kExitUsage, and unreadable files give
// kExitFailed. Otherwise the end of the spin-up and any write failures decide the status.
int ExecuteSpinup(const SpinupArgs& a, std::ostream& out, std::ostream& err, bool errIsTerminal) {
    SpinupOptions options;
    try {
        options = SpinupOptionsOf(a);
    } catch (const UsageError& e) {
        err << "tesmo-cli spinup: " << e.what() << '\n';
        return kExitUsage;
    }
    {
        // The error_code overload of equivalent does not throw. When either path does not exist,
        // it sets ec and returns false, so a new --out-par file passes this check.
        std::error_code ec;
        if (std::filesystem::equivalent(a.outPar, a.driverFile, ec)) {
            err << "tesmo-cli spinup: --out-par " << a.outPar
                << ": that is the driver file; writing would destroy it\n";
            return kExitUsage;
        }
    }

    SiteValues site;
    try {
        std::vector<ParamFileNote> notes;
        site = ReadSiteValues(a.parFile, &notes);
        WriteParamFileWarnings(err, a.parFile, notes);
    } catch (const std::exception& e) {
        err << "tesmo-cli: cannot read the parameter file: " << e.what() << '\n';
        return kExitFailed;
    }
    std::shared_ptr<const DriverSeries> drivers;
    try {
        drivers = ReadDriverSeries(a.driverFile);
        RequireDriverData(*drivers);
    } catch (const std::exception& e) {
        err << "tesmo-cli: cannot read the driver file: " << e.what() << '\n';
        return kExitFailed;
    }

    // CheckSpinupOptions judges the options against the driver record, so its errors are usage
    // errors (exit 2) rather than run failures.
    try {
        CheckSpinupOptions(*drivers, options);
    } catch (const EStudyError& e) {
        err << "tesmo-cli spinup: " << e.what() << '\n';
        return kExitUsage;
    }

    // options.cancel points at this local flag, which lives for the RunSpinup call below.
    std::atomic<bool> cancel{false};
    options.cancel = &cancel;
    // The line is drawn only when err is a terminal and --quiet is off; otherwise CycleDone
    // returns at once.
    SpinupTerminalProgress progress(err, errIsTerminal && !a.quiet, options.pools);
    SpinupResult result;
    try {
        InterruptGuard interrupt;
        if (!a.quiet) {
            err << "tesmo-cli spinup: cycles of "
                << FormatGeneral(SpinupCycleDays(*drivers, options)) << " days from day "
                << FormatGeneral(SpinupStartDay(*drivers)) << ", at most "
                << FormatGeneral(options.maxYears)
                << " years; Ctrl-C ends after the cycle in progress\n"
                << std::flush;
        }
        // The callback checks InterruptRequested after each cycle and raises the cancel flag, so
        // Ctrl-C ends the spin-up between cycles and the states reached are kept.
        result = RunSpinup(site, *drivers, options, [&](const SpinupProgress& p) {
            progress.CycleDone(p);
            if (InterruptRequested()) cancel.store(true);
        });
    } catch (const EStudyError& e) {
        // Finish ends the progress line first, so the error message starts on a line of its own.
        progress.Finish();
        err << "tesmo-cli spinup: " << e.what() << '\n';
        return kExitUsage;
    }
    progress.Finish();

    // The report text is built before the outcome is checked, so a failed spin-up still gets its
    // --report file.
    const std::string reportText = FormatSpinupReport(options.pools, result);
    int status = kExitOk;
    try {
        // A report that cannot be written does not stop the command: the status becomes
        // kExitFailed, and the parameter file is still written below.
        if (!a.report.empty()) ReplaceFileText(a.report, reportText);
    } catch (const std::exception& e) {
        err << "tesmo-cli spinup: cannot write the report: " << e.what() << '\n';
        status = kExitFailed;
    }

    const std::string years = FormatGeneral(result.years, 10);
    if (result.end == SpinupEnd::Failed) {
        // The failing cycle is numbered one past the cycles in result.cycles; for example, 4
        // recorded cycles report cycle 5.
        const std::size_t cycle = result.cycles.size() + 1;
        err << "tesmo-cli spinup: the spin-up failed in cycle " << cycle << " (after " << years
            << " years): " << FailureText(result.failure) << "; no parameter file was written\n";
        return kExitFailed;
    }
    // Reached only when the spin-up did not fail, so converged, year-limited and cancelled runs
    // all write their end states here.
    try {
        WriteSiteValues(a.outPar, result.site);
    } catch (const std::exception& e) {
        err << "tesmo-cli spinup: cannot write the parameter file: " << e.what() << '\n';
        return kExitFailed;
    }

    if (!a.quiet) out << SpinupPoolTable(options.pools, result);
    const std::string cycles = std::to_string(result.cycles.size()) + " cycles";
    // Converged keeps the status as it stands. YearLimit and Cancelled set 3 and 130 only when
    // nothing failed earlier, so a file failure takes precedence.
    switch (result.end) {
        case SpinupEnd::Converged:
            if (!a.quiet) {
                err << "tesmo-cli spinup: converged after " << years << " years (" << cycles
                    << ") in " << FormatDuration(result.seconds) << "; end states written to "
                    << a.outPar << '\n';
            }
            break;
        case SpinupEnd::YearLimit:
            err << "tesmo-cli spinup: did not converge within " << FormatGeneral(options.maxYears)
                << " years; remaining drift: " << RemainingDriftText(options.pools, result)
                << ". The states reached, not converged, are written to " << a.outPar << '\n';
            if (status == kExitOk) status = kExitNotConverged;
            break;
        case SpinupEnd::Cancelled:
            err << "tesmo-cli spinup: cancelled after " << years << " years (" << cycles
                << "); remaining drift: " << RemainingDriftText(options.pools, result)
                << ". The states reached, not converged, are written to " << a.outPar << '\n';
            if (status == kExitOk) status = kExitCancelled;
            break;
        // Already handled by the early return above; listed so the switch covers every enumerator.
        case SpinupEnd::Failed:
            break;
    }

    // The plot is drawn last, after the parameter file, so a missing tesmo-plot never keeps the
    // states from being written. Its title reads like 'site.par on site.drr', from the two file
    // names.
    if (!a.plot.empty()) {
        try {
            WritePlot(a.plot, reportText,
                      std::filesystem::path(a.parFile).filename().string() + " on " +
                          std::filesystem::path(a.driverFile).filename().string());
        } catch (const std::exception& e) {
            err << "tesmo-cli spinup: --plot " << a.plot << ": " << e.what() << '\n';
            if (status == kExitOk) status = kExitFailed;
        }
    }
    return status;
}

}  // namespace tesmo::cli
