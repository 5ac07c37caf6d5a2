/*
 * Shared option handling for the ensemble study commands. It registers the site, run and
 * free-parameter options, turns them into an EnsembleSetup and a ParameterSpace, parses --shard,
 * and runs members with progress and Ctrl-C support. LoadStudySetup reads the parameter and driver
 * files and fixes the time span. LoadFreeParameters needs the site values it read, because a bare
 * symbol varies around its value there. RunMembers uses the given MemberExecutor, or a local
 * ThreadExecutor when it is null.
 */
#include "study_args.h"

#include <CLI/CLI.hpp>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "arg_numbers.h"
#include "console_messages.h"
#include "count_progress.h"
#include "exit_codes.h"
#include "fileio/driverseries.h"
#include "fileio/numtext.h"
#include "fileio/paramfile.h"
#include "interrupt.h"
#include "param_warnings.h"
#include "study/freeparamfile.h"
#include "study/studyerror.h"
#include "study/threadpool.h"

namespace tesmo::cli {

void AddStudyRunOptions(CLI::App* cmd, StudyRunArgs& a, bool required) {
    const std::string site = "Site and run";
    CLI::Option* par = cmd->add_option("--par", a.parFile,
                                       "Parameter file (.par): the site's parameters and initial "
                                       "states, which every run starts from")
                           ->type_name("FILE")
                           ->group(site);
    CLI::Option* drivers = cmd->add_option("--drivers", a.driverFile,
                                           "Driver file (.drr), read once and shared by every run")
                               ->type_name("FILE")
                               ->group(site);
    // The options are registered either way; only their being required depends on the flag.
    if (required) {
        par->required();
        drivers->required();
    }
    cmd->add_option("--start", a.start, "Day every run starts (default 1)")
        ->type_name("DAY")
        ->group(site);
    cmd->add_option("--stop", a.stop,
                    "Day every run stops (default: the day after the driver data's last row, so "
                    "the runs cover every row)")
        ->type_name("DAY")
        ->group(site);
    cmd->add_option("--outputs", a.outputs,
                    "Outputs to keep, by symbol, separated by commas or repeated; SYMBOL:STAT "
                    "chooses how a year's rows make one value: sum, mean, end, max, min (default: "
                    "rates per day are summed, yearly totals taken at the year's end, the rest "
                    "averaged). Default: Ps,NPP,NEP,Rp,Rs,ET,Qg,LAI:max,CTP,CTS")
        ->type_name("SYMBOLS")
        ->group(site);
    cmd->add_option("--jobs,-j", a.jobs,
                    "Threads that run members at once (per MPI rank); 0, the default, is one per "
                    "processor")
        ->type_name("N")
        ->check(CLI::NonNegativeNumber);
    cmd->add_flag("--quiet,-q", a.quiet, "No progress bar and no summary");
}

EnsembleSetup LoadStudySetup(const StudyRunArgs& a, Aggregate aggregate, std::ostream& err) {
    EnsembleSetup setup;
    setup.aggregate = aggregate;
    try {
        // An empty --outputs list takes the default symbols. The outputs are parsed with the same
        // aggregate stored in the setup, and EStudyError is rewrapped as a UsageError naming
        // --outputs.
        setup.outputs = ParseEnsembleOutputs(
            a.outputs.empty() ? DefaultEnsembleOutputs() : a.outputs, aggregate);
    } catch (const EStudyError& e) {
        throw UsageError("--outputs: " + e.Message());
    }
    RunSettings& runSettings = setup.runSettings;
    // Parsed whether or not --start was typed.
    runSettings.StartTime = ParseNumberArg("--start", a.start);

    std::vector<ParamFileNote> notes;
    try {
        setup.site = ReadSiteValues(a.parFile, &notes);
    } catch (const std::exception& e) {
        throw std::runtime_error(std::string("cannot read the parameter file: ") + e.what());
    }
    WriteParamFileWarnings(err, a.parFile, notes);
    try {
        setup.drivers = ReadDriverSeries(a.driverFile);
    } catch (const EMissingDriverFile&) {
        // Only a missing driver file is rewrapped, with its path added; other read errors
        // propagate unchanged.
        throw std::runtime_error(std::string(kMissingDriverFile) + " (" + a.driverFile + ")");
    }
    RequireDriverData(*setup.drivers);

    if (a.stop.empty()) {
        // RequireDriverData has run before Rows() - 1 is used. The default stop is one day past
        // the last row's time, so a last row at day 365 gives stop 366 and that row is still run.
        runSettings.StopTime = setup.drivers->Time(setup.drivers->Rows() - 1) + 1.0;
    } else {
        runSettings.StopTime = ParseNumberArg("--stop", a.stop);
    }
    // !(stop > start) refuses an equal day and NaN as well as an earlier stop.
    if (!(runSettings.StopTime > runSettings.StartTime)) {
        throw UsageError("--stop " + FormatGeneral(runSettings.StopTime) +
                         ": the stop day must come after the start day (" +
                         FormatGeneral(runSettings.StartTime) + ")");
    }
    return setup;
}

void AddFreeOptions(CLI::App* cmd, FreeArgs& a, const std::string& group) {
    cmd->add_option("--free", a.free,
                    "Free parameters (or initial states): a file of 'SYMBOL LOWER UPPER' lines "
                    "(optionally 'normal MEAN SD'), SYMBOL=LOWER:UPPER, or a bare SYMBOL, varied "
                    "by --spread percent either way of its value in the parameter file; repeat "
                    "for more")
        ->type_name("FILE|SYMBOL=LO:HI|SYMBOL")
        ->group(group);
    cmd->add_option("--spread", a.spread,
                    "Percent either way of its value that a bare --free SYMBOL varies (default "
                    "20)")
        ->type_name("PERCENT")
        ->group(group);
}

// Each --free text is tried, in this order, as SYMBOL=LO:HI when it holds '=', as a known
// parameter or state symbol, and as a file path; a text that is none of these is refused. Every
// entry goes through add, which rewraps errors from ParameterSpace::Add as a UsageError naming the
// text.
ParameterSpace LoadFreeParameters(const FreeArgs& a, const SiteValues& site) {
    const double spread = ParseNumberArg("--spread", a.spread);
    // Strictly between 0 and 100; at 100 the lower bound of a positive value would be 0.
    if (!(spread > 0 && spread < 100)) {
        throw UsageError("--spread: '" + a.spread + "' must lie between 0 and 100 percent");
    }
    ParameterSpace space;
    const auto add = [&](FreeParameter p, const std::string& text) {
        try {
            space.Add(std::move(p));
        } catch (const EStudyError& e) {
            throw UsageError("--free " + text + ": " + e.Message());
        }
    };
    for (const std::string& text : a.free) {
        if (text.find('=') != std::string::npos) {
            // Errors from ParseFreeParameterOption itself are rewrapped here; add rewraps those
            // from adding the result.
            try {
                add(ParseFreeParameterOption(text, CheckMemberTargetSymbol), text);
            } catch (const EStudyError& e) {
                throw UsageError("--free " + text + ": " + e.Message());
            }
            continue;
        }
        if (const std::optional<MemberTarget> t = FindMemberTarget(text)) {
            // The centre of the range is the value in the parameter file, taken from the parameter
            // or the state list as the target's kind says.
            const double v = t->kind == TargetKind::Parameter ? site.par[t->index].value
                                                              : site.stat[t->index].value;
            // Zero is refused because both bounds would come out 0.
            if (v == 0.0) {
                throw UsageError("--free " + text +
                                 ": its value is 0, so a percentage spread is no range; give "
                                 "the bounds as " +
                                 text + "=LOWER:UPPER");
            }
            FreeParameter p;
            p.symbol = text;
            // Value 2 with spread 20 gives 1.6 to 2.4. A value of -2 gives -1.6 and -2.4, which
            // the swap puts back in order.
            p.lower = v * (1.0 - spread / 100.0);
            p.upper = v * (1.0 + spread / 100.0);
            if (p.lower > p.upper) std::swap(p.lower, p.upper);
            add(p, text);
            continue;
        }
        std::error_code ec;
        if (!std::filesystem::exists(text, ec)) {
            throw UsageError("--free " + text +
                             ": neither a parameter or state symbol nor a free-parameter file");
        }
        // Kept by name: a range-for over a member of a temporary would read freed memory.
        const ParameterSpace fromFile = ReadFreeParameterFile(text, CheckMemberTargetSymbol);
        for (const FreeParameter& p : fromFile.Parameters())
            add(p, text);
    }
    // Reached with an empty list, or when the named files held no parameters.
    if (space.Empty()) throw UsageError("--free: name the parameters to vary");
    return space;
}

std::pair<std::size_t, std::size_t> ParseShard(const std::string& text) {
    const std::size_t slash = text.find('/');
    const auto whole = [&](const std::string& part) { return ParseWholeArg("--shard", part); };
    if (slash == std::string::npos) throw UsageError("--shard: '" + text + "' is not I/N");
    const int i = whole(text.substr(0, slash));
    const int n = whole(text.substr(slash + 1));
    if (n < 1 || i < 1 || i > n) {
        throw UsageError("--shard " + text + ": I must lie between 1 and N");
    }
    return {static_cast<std::size_t>(i), static_cast<std::size_t>(n)};
}

ExecuteSummary RunMembers(MemberExecutor* executor, const MemberPlan& plan,
                          const MemberConsumer& consume, ExecuteOptions options, std::ostream& err,
                          bool draw, const std::string& noun) {
    CountProgress progress(err, draw, noun);
    // The callback captures progress by reference, so it is valid only while this call runs.
    options.progress = [&](std::size_t done, std::size_t total, std::size_t failed) {
        progress.Update(done, total, failed);
    };
    // The executor learns of Ctrl-C through this callback.
    options.cancelled = [] { return InterruptRequested(); };
    ThreadExecutor threads;
    // A null executor falls back to the local thread pool.
    MemberExecutor& run = executor ? *executor : threads;
    InterruptGuard interrupt;
    ExecuteSummary summary;
    try {
        summary = run.Execute(plan, consume, options);
    } catch (...) {
        progress.Finish();
        throw;
    }
    progress.Finish();
    return summary;
}

// ResolveJobs turns the --jobs value into a thread count, 0 meaning one per processor. With more
// than one MPI process the text reads like '4 MPI ranks x 8 threads'.
std::string ParallelText(MemberExecutor* executor, int jobs) {
    const int threads = ResolveJobs(jobs);
    std::string text = std::to_string(threads) + (threads == 1 ? " thread" : " threads");
    if (executor && executor->Processes() > 1) {
        text = std::to_string(executor->Processes()) + " MPI ranks x " + text;
    }
    return text;
}

}  // namespace tesmo::cli
