/*
 * Registers "ensemble" with its "merge" subcommand and carries out both. ExecuteEnsemble checks
 * the arguments, loads the run setup and the design (read from a file or sampled), and picks the
 * members of this run or shard. It then opens a results writer and a status writer and hands the
 * plan to RunMembers. Its consumer passes each finished member, with its design row, to both
 * writers. The plan holds pointers to the local setup and design, so both must stay alive while
 * RunMembers runs. ExecuteEnsembleMerge joins shard files into one results file and its status
 * table.
 */
#include "ensemble_command.h"

#include <CLI/CLI.hpp>
#include <chrono>
#include <filesystem>
#include <system_error>

#include "arg_numbers.h"
#include "exit_codes.h"
#include "status_text.h"
#include "study/ensembledesign.h"
#include "study/ensemblemerge.h"
#include "study/ensembleresults.h"
#include "study/studyerror.h"

namespace tesmo::cli {

// Returns both subcommands so the caller can tell which one was chosen; all their options write
// into the one EnsembleArgs.
EnsembleCommand AddEnsembleCommand(CLI::App& app, EnsembleArgs& a) {
    CLI::App* cmd = app.add_subcommand(
        "ensemble",
        "Run an ensemble: many runs of one site, each member setting parameters or initial "
        "states to its own values, from a design file or a sampled design. The members share "
        "one reading of the driver file, run in memory on every processor (and across the "
        "ranks of an MPI job under mpirun), and their outputs, aggregated by model year, "
        "stream to the results file in member order as they finish. A member that fails is "
        "recorded in the status table with its message and values, and the others go on.");
    cmd->footer(
        "Files written: RESULTS (.csv: tidy rows member,year,symbol,value; .nc: NetCDF with\n"
        "one variable per output over member x year) and RESULTS.status.csv beside it: every\n"
        "member with ok, failed or not run, the failure's message and the member's values.\n"
        "The same design and seed give the same bytes on any number of threads or ranks.\n"
        "\n"
        "Examples:\n"
        "  tesmo-cli ensemble --par site.par --drivers site.drr --design members.csv --out r.csv\n"
        "  tesmo-cli ensemble --par site.par --drivers site.drr --sample lhs --n 500 \\\n"
        "      --free free.txt --outputs NEP,LAI:max --out r.nc\n"
        "  mpirun -n 8 tesmo-cli ensemble ... --jobs 4          (8 ranks of 4 threads)\n"
        "  tesmo-cli ensemble ... --shard 3/8 --out part3.csv   (every 8th member from the 3rd)\n"
        "  tesmo-cli ensemble merge part*.csv --out r.csv\n"
        "\n"
        "Exit status: 0 done (failed members are counted, not fatal), 1 an input or output file\n"
        "could not be used or --fail-fast met a failure, 2 an option was refused, 130\n"
        "cancelled with Ctrl-C (the members done so far are written).");

    AddStudyRunOptions(cmd, a.run, false);
    const std::string members = "Members";
    cmd->add_option("--design", a.design,
                    "Design file (CSV): a header row of parameter or state symbols, then one row "
                    "per member with its values (a state's column sets its initial value)")
        ->type_name("FILE")
        ->group(members);
    cmd->add_option("--sample", a.sample,
                    "Sample the members instead: lhs (Latin hypercube), sobol (scrambled Sobol "
                    "points; use N a power of two) or uniform, over the --free parameters")
        ->type_name("KIND")
        ->group(members);
    cmd->add_option("--n", a.n, "Members to sample")->type_name("N")->group(members);
    AddFreeOptions(cmd, a.free, members);
    cmd->add_option("--seed", a.seed, "Seed of the sampled design (default 1)")
        ->type_name("S")
        ->group(members);

    const std::string results = "Results";
    cmd->add_option("--out", a.out,
                    "Results file: .csv (tidy) or .nc (NetCDF); the status table goes to "
                    "NAME.status.csv beside it")
        ->type_name("RESULTS")
        ->group(results);
    cmd->add_option("--aggregate", a.aggregate,
                    "year: one value per output and model year (default); run: the mean year, "
                    "the mean of the yearly values; none: every output row")
        ->check(CLI::IsMember({"year", "run", "none"}))
        ->type_name("HOW")
        ->group(results);
    // Kept as text; ExecuteEnsemble parses it with ParseShard only when it is given.
    cmd->add_option("--shard", a.shard,
                    "Run only shard I of N: every N-th member from the I-th (for job arrays; "
                    "join the shards with 'ensemble merge')")
        ->type_name("I/N")
        ->group(results);
    cmd->add_flag("--fail-fast", a.failFast,
                  "Stop at the first member that fails (in member order); the members after it "
                  "are not run")
        ->group(results);

    EnsembleCommand command;
    command.ensemble = cmd;
    // merge has its own required shard files and --out, separate from the ensemble's --out.
    command.merge = cmd->add_subcommand(
        "merge",
        "Join the shards of an ensemble (results files run with --shard, each with its status "
        "table beside it) into the files one run of the whole design writes.");
    command.merge->add_option("SHARDS", a.shards, "Results files of the shards, in any order")
        ->required()
        ->type_name("FILE");
    command.merge->add_option("--out", a.mergeOut, "The joined results file (same format)")
        ->required()
        ->type_name("RESULTS");
    return command;
}

namespace {

// A design file takes precedence. Otherwise the sample kind, an --n that is a whole number of at
// least 1, and the free parameters give a sampled design. CheckArgs has already made sure that
// exactly one of --design and --sample is given. The seed text goes to ParseSeedArg as given.
EnsembleDesign LoadDesign(const EnsembleArgs& a, const SiteValues& site) {
    if (!a.design.empty()) return ReadDesignFile(a.design);
    const std::optional<DesignKind> kind = ParseDesignKind(a.sample);
    if (!kind) throw UsageError("--sample: '" + a.sample + "' is not lhs, sobol or uniform");
    if (a.n.empty()) throw UsageError("--sample " + a.sample + ": say how many members with --n");
    const int n = ParseWholeArg("--n", a.n);
    if (n < 1) throw UsageError("--n: '" + a.n + "' must be 1 or more");
    const ParameterSpace space = LoadFreeParameters(a.free, site);
    return SampleDesign(space, *kind, static_cast<std::size_t>(n), ParseSeedArg(a.seed));
}

// Checks the combination of options: --par, --drivers and --out must be given, exactly one of
// --design and --sample must be given, and --free and --n are not allowed with --design.
// ResultFormatOf is called only to check that --out names a known format; its EStudyError becomes
// a UsageError.
void CheckArgs(const EnsembleArgs& a) {
    if (a.run.parFile.empty()) throw UsageError("--par is required");
    if (a.run.driverFile.empty()) throw UsageError("--drivers is required");
    if (a.out.empty()) throw UsageError("--out is required");
    // The two are equally empty exactly when both or neither were given.
    if (a.design.empty() == a.sample.empty()) {
        throw UsageError("give the members with --design FILE or --sample KIND --n N --free ...");
    }
    if (!a.design.empty() && (!a.free.free.empty() || !a.n.empty())) {
        throw UsageError("--design: --free and --n go with --sample");
    }
    try {
        ResultFormatOf(a.out);
    } catch (const EStudyError& e) {
        throw UsageError("--out: " + e.Message());
    }
    // Refuses an --out whose results or status path is the same file as an input. The error-code
    // form of equivalent does not throw, so a path that does not exist yet is not refused. Empty
    // inputs, such as --design when sampling, are skipped.
    for (const std::string* input : {&a.run.parFile, &a.run.driverFile, &a.design}) {
        std::error_code ec;
        for (const std::string& written : {a.out, StatusTablePath(a.out)}) {
            if (!input->empty() && std::filesystem::equivalent(written, *input, ec)) {
                throw UsageError("--out " + a.out + ": the ensemble would overwrite " + *input);
            }
        }
    }
}

}  // namespace

// The out stream is unused; every message goes to err.
int ExecuteEnsemble(const EnsembleArgs& a, MemberExecutor* executor, std::ostream&,
                    std::ostream& err, bool errIsTerminal) {
    EnsembleSetup setup;
    EnsembleDesign design;
    MemberPlan plan;
    try {
        CheckArgs(a);
        // The result of ParseAggregate is dereferenced without a check, because CLI11 already
        // limits --aggregate to year, run or none.
        setup = LoadStudySetup(a.run, *ParseAggregate(a.aggregate), err);
        design = LoadDesign(a, setup.site);
        // The setup takes the design's targets, the parameters or states that the members set.
        setup.targets = design.targets;
        if (a.shard.empty()) {
            for (std::size_t m = 0; m < design.Members(); ++m)
                plan.members.push_back(m);
        } else {
            const auto [index, count] = ParseShard(a.shard);
            plan.members = ShardMembers(design.Members(), index, count);
        }
    } catch (const UsageError& e) {
        err << "tesmo-cli ensemble: " << e.what() << '\n';
        return kExitUsage;
    }
    // Set after the try block, once setup and design hold their final values; these locals stay
    // alive until the function returns.
    plan.setup = &setup;
    plan.values = &design.values;

    EnsembleLayout layout;
    layout.aggregate = setup.aggregate;
    layout.outputs = setup.outputs;
    layout.targets = setup.targets;
    // The layout counts only the members of this run, so a shard's files cover just its own
    // members.
    layout.members = plan.members.size();
    const std::string statusPath = StatusTablePath(a.out);
    const std::unique_ptr<EnsembleWriter> results = OpenEnsembleResults(a.out, layout);
    const std::unique_ptr<EnsembleWriter> status = OpenStatusTable(statusPath, layout);

    std::string firstFailure;
    // Writes each finished member to both files with the values of its design row, and keeps the
    // message of the first failed member it is handed. Member numbers in the message count from 1.
    const MemberConsumer consume = [&](MemberResult&& r) {
        const std::span<const double> values = design.values.Row(r.member);
        results->Member(r, values);
        status->Member(r, values);
        if (r.status == MemberStatus::Failed && firstFailure.empty()) {
            firstFailure = "member " + std::to_string(r.member + 1) + ": " + r.message;
        }
    };
    ExecuteOptions options;
    options.jobs = a.run.jobs;
    options.failFast = a.failFast;
    const auto started = std::chrono::steady_clock::now();
    // The progress bar is drawn only when err is a terminal and --quiet is not given.
    const ExecuteSummary summary =
        RunMembers(executor, plan, consume, options, err, errIsTerminal && !a.run.quiet, "members");
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // Both writers are finished even after a cancel or a --fail-fast stop, so the members done so
    // far are written.
    results->Finish();
    status->Finish();

    // --quiet hides the summary unless some member failed.
    if (!a.run.quiet || summary.failed > 0) {
        err << "tesmo-cli ensemble: " << plan.members.size() << " members: " << summary.ok
            << " ok, " << summary.failed << " failed, " << summary.notRun << " not run; results in "
            << a.out << ", status in " << statusPath << "; " << FixedText(seconds, 1) << " s on "
            << ParallelText(executor, a.run.jobs) << '\n';
    }
    if (!firstFailure.empty()) err << "tesmo-cli ensemble: first failure: " << firstFailure << '\n';
    // A --fail-fast stop is checked before cancellation, so it gives kExitFailed when both
    // happened. Failed members alone still return kExitOk.
    if (summary.stoppedAtFailure) {
        err << "tesmo-cli ensemble: stopped at the first failure (--fail-fast)\n";
        return kExitFailed;
    }
    if (summary.cancelled) {
        err << "tesmo-cli ensemble: cancelled; the members not run are marked so in " << statusPath
            << '\n';
        return kExitCancelled;
    }
    return kExitOk;
}

// Checks only that --out names a known result format; errors while merging are not caught here.
// The summary always goes to err.
int ExecuteEnsembleMerge(const EnsembleArgs& a, std::ostream&, std::ostream& err) {
    try {
        ResultFormatOf(a.mergeOut);
    } catch (const EStudyError& e) {
        err << "tesmo-cli ensemble merge: --out: " << e.Message() << '\n';
        return kExitUsage;
    }
    const MergeSummary s = MergeEnsembleShards(a.shards, a.mergeOut);
    err << "tesmo-cli ensemble merge: " << a.shards.size() << " shards, " << s.members
        << " members: " << s.ok << " ok, " << s.failed << " failed, " << s.notRun
        << " not run; results in " << a.mergeOut << ", status in " << StatusTablePath(a.mergeOut)
        << '\n';
    return kExitOk;
}

}  // namespace tesmo::cli
