/*
 * Registers the `sensitivity` subcommand and runs a whole sensitivity study. The options become
 * SensitivityOptions, and the study setup and free parameters are loaded into a plan. Each run's
 * result is then streamed into a runs table and a status table while RunSensitivity computes one
 * index table per output. After a run that was not cancelled, each index table is written as CSV,
 * optionally drawn as a bar chart by an external plot program, and printed ranked on the terminal,
 * followed by a summary line. Refused options and study errors found before any run give exit
 * status 2, and a cancellation gives 130.
 */
#include "sensitivity_command.h"

#include <CLI/CLI.hpp>
#include <chrono>
#include <filesystem>

#include "arg_numbers.h"
#include "exit_codes.h"
#include "fileio/replacefile.h"
#include "plot_program.h"
#include "status_text.h"
#include "study/barchart.h"
#include "study/ensembleresults.h"
#include "study/indextablecsv.h"
#include "study/sensitivityruns.h"
#include "study/sensitivitystudy.h"
#include "study/studyerror.h"
#include "text_table.h"

namespace tesmo::cli {

// Only --method is checked here, against its three names. The design options stay as text and are
// parsed in OptionsOf for every method, even where only one method uses them.
CLI::App* AddSensitivityCommand(CLI::App& app, SensitivityArgs& a) {
    CLI::App* cmd = app.add_subcommand(
        "sensitivity",
        "Which parameters matter, for every chosen output: Morris screening (elementary effects "
        "on r trajectories of 4 levels: mu, mu*, sigma, a bootstrap interval for mu*), Sobol "
        "indices (Saltelli sampling, first-order and total indices by the Saltelli 2010 and "
        "Jansen estimators, bootstrap intervals; N (d + 2) runs) or one-at-a-time as PEcAn does "
        "(each parameter at its median and +/-1, 2, 3 standard deviations: sensitivity, "
        "elasticity, partial variance). Each output is the mean year of a run: the mean over its "
        "model years of the yearly sum, mean, end value, maximum or minimum.");
    cmd->footer(
        "Files written, for --out PREFIX: PREFIX.SYMBOL.csv (the indices of one output, a row\n"
        "per parameter) and PREFIX.SYMBOL.png (a bar chart of them) for every output, and the\n"
        "runs: PREFIX.runs.csv (member,symbol,value) and PREFIX.runs.status.csv.\n"
        "\n"
        "Examples:\n"
        "  tesmo-cli sensitivity --method morris --par site.par --drivers site.drr \\\n"
        "      --free free.txt --trajectories 50 --out screening\n"
        "  tesmo-cli sensitivity --method sobol --n 1024 --free free.txt ... --out sobol\n"
        "  tesmo-cli sensitivity --method oat --free mF --free Deltad --spread 10 ... --out oat\n"
        "  mpirun -n 4 tesmo-cli sensitivity ... --jobs 2\n"
        "\n"
        "Exit status: 0 done (failed runs are left out of the indices and counted), 1 an input or\n"
        "output file could not be used, 2 an option was refused, 130 cancelled with Ctrl-C.");

    cmd->add_option("--method", a.method, "morris, sobol or oat")
        ->required()
        ->check(CLI::IsMember({"morris", "sobol", "oat"}))
        ->type_name("METHOD");
    AddStudyRunOptions(cmd, a.run);
    const std::string design = "Design";
    AddFreeOptions(cmd, a.free, design);
    cmd->add_option("--trajectories", a.trajectories,
                    "Morris: trajectories r (default 20; r (d + 1) runs)")
        ->type_name("R")
        ->group(design);
    cmd->add_option("--levels", a.levels, "Morris: grid levels, an even number (default 4)")
        ->type_name("P")
        ->group(design);
    cmd->add_option("--n", a.n,
                    "Sobol: base samples N, a power of two (default 1024; N (d + 2) runs)")
        ->type_name("N")
        ->group(design);
    cmd->add_option("--bootstrap", a.bootstrap,
                    "Morris and Sobol: bootstrap resamples of the 95 % intervals (default 1000)")
        ->type_name("B")
        ->group(design);
    cmd->add_option("--fit", a.fit,
                    "One-at-a-time: the curve through each parameter's runs, spline (monotone "
                    "Hermite, as PEcAn; the default) or linear")
        ->check(CLI::IsMember({"spline", "linear"}))
        ->type_name("CURVE")
        ->group(design);
    cmd->add_option("--seed", a.seed, "Seed of the design and the bootstrap (default 1)")
        ->type_name("S")
        ->group(design);
    cmd->add_option("--out", a.out, "Prefix of the files written (see below)")
        ->required()
        ->type_name("PREFIX");
    cmd->add_flag("--no-plot", a.noPlot, "Write no bar charts");
    return cmd;
}

namespace {

// The dereference relies on --method having passed the IsMember check, so the method name always
// parses.
SensitivityOptions OptionsOf(const SensitivityArgs& a) {
    SensitivityOptions o;
    o.method = *ParseSensitivityMethod(a.method);
    o.trajectories = ParseCountArg("--trajectories", a.trajectories, 2);
    o.levels = static_cast<int>(ParseCountArg("--levels", a.levels, 2));
    // The level count must be even: --levels 4 passes, --levels 3 is refused.
    if (o.levels % 2 != 0) throw UsageError("--levels: '" + a.levels + "' must be even");
    o.baseSamples = ParseCountArg("--n", a.n, 2);
    o.bootstrap.resamples = ParseCountArg("--bootstrap", a.bootstrap, 0);
    // Any --fit other than "linear", including none given, selects the monotone spline.
    o.fit = a.fit == "linear" ? OatFit::Linear : OatFit::MonotoneSpline;
    o.seed = ParseSeedArg(a.seed);
    // The bootstrap uses the same seed as the design, so a single --seed fixes the whole study.
    o.bootstrap.seed = o.seed;
    return o;
}

// The ranking of one output on the terminal, its leading figures per parameter.
void PrintTable(std::ostream& out, const IndexTable& t, const EnsembleOutput& output) {
    out << t.output << " (" << output.units << ", " << StatisticName(output.statistic)
        << " of each year, mean year): " << t.measure;
    for (const std::string& note : t.notes)
        out << "; " << note;
    out << '\n';
    std::vector<std::string> heading = {"  parameter"};
    for (const std::string& c : t.columns)
        heading.push_back(c);
    std::vector<bool> right(heading.size(), true);
    right[0] = false;
    TextTable table(right);
    table.AddRow(heading);
    for (const std::size_t j : RankByFirstSeries(t)) {
        std::vector<std::string> row = {"  " + t.parameters[j]};
        for (std::size_t c = 0; c < t.columns.size(); ++c)
            row.push_back(TableFigure(t.values(j, c), 4));
        table.AddRow(std::move(row));
    }
    table.Print(out);
    out << '\n';
}

// Draws the bars of one output with tesmo-plot; false (with a warning) when it cannot.
bool DrawBars(const std::string& program, const IndexTable& t, const EnsembleOutput& output,
              const std::string& png, std::ostream& err) {
    const std::string bars = png + ".bars.csv";
    ReplaceFileText(bars, FormatBarsCsv(BarChartOf(t)));
    const std::string title = output.name + " (" + t.output + "): mean year of the yearly " +
                              std::string(StatisticName(output.statistic));
    std::string label = t.measure;
    if (t.measure == "mu*") label += " (" + output.units + ")";
    const int status =
        RunProgram(program, {"--bars", bars, png, "--title", title, "--ylabel", label});
    std::error_code ec;
    std::filesystem::remove(bars, ec);
    if (status != 0) {
        err << "tesmo-cli sensitivity: warning: " << program << " could not draw " << png
            << " (status " << status << ")\n";
        return false;
    }
    return true;
}

}  // namespace

// The whole plan is built before any file is opened, so a refused option or study error leaves no
// runs files behind.
int ExecuteSensitivity(const SensitivityArgs& a, MemberExecutor* executor, std::ostream& out,
                       std::ostream& err, bool errIsTerminal) {
    SensitivityPlan plan;
    try {
        const SensitivityOptions options = OptionsOf(a);
        EnsembleSetup setup = LoadStudySetup(a.run, Aggregate::Run, err);
        ParameterSpace space = LoadFreeParameters(a.free, setup.site);
        plan = PlanSensitivity(std::move(setup), std::move(space), options);
    } catch (const UsageError& e) {
        err << "tesmo-cli sensitivity: " << e.what() << '\n';
        return kExitUsage;
    } catch (const EStudyError& e) {
        err << "tesmo-cli sensitivity: " << e.what() << '\n';
        return kExitUsage;
    }
    const EnsembleSetup& setup = plan.setup;
    const ParameterSpace& space = plan.space;
    const SensitivityDesign& design = plan.design;
    const Matrix& values = plan.values;

    EnsembleLayout layout;
    layout.aggregate = Aggregate::Run;
    layout.outputs = setup.outputs;
    layout.targets = setup.targets;
    layout.members = plan.Runs();
    const std::string runsPath = a.out + ".runs.csv";
    const std::unique_ptr<EnsembleWriter> runs = OpenEnsembleResults(runsPath, layout);
    const std::unique_ptr<EnsembleWriter> status =
        OpenStatusTable(StatusTablePath(runsPath), layout);

    // Each finished run is written at once to both tables, together with the row of parameter
    // values that belongs to its member number.
    const MemberConsumer write = [&](MemberResult&& r) {
        runs->Member(r, values.Row(r.member));
        status->Member(r, values.Row(r.member));
    };
    ExecuteOptions options;
    options.jobs = a.run.jobs;
    // The executor runs the members with the given number of jobs. Progress is shown only when
    // `err` is a terminal and the study is not quiet.
    const ExecuteMembers execute = [&](const MemberPlan& members, const MemberConsumer& consume) {
        return RunMembers(executor, members, consume, options, err, errIsTerminal && !a.run.quiet,
                          "runs");
    };
    // The elapsed time covers only the runs and the computation of the indices.
    const auto started = std::chrono::steady_clock::now();
    const SensitivityResult result = RunSensitivity(plan, execute, write);
    const ExecuteSummary& summary = result.summary;
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // Both tables are finished before the cancel check, so the runs done before a Ctrl-C stay in
    // the runs file.
    runs->Finish();
    status->Finish();
    // On cancellation no indices, CSV tables or charts are produced.
    if (summary.cancelled) {
        err << "tesmo-cli sensitivity: cancelled after " << summary.ok + summary.failed
            << " runs; no indices computed (the runs are in " << runsPath << ")\n";
        return kExitCancelled;
    }
    const std::vector<IndexTable>& tables = result.tables;

    std::optional<std::string> plotter;
    // A missing plot program only warns; the index CSVs are still written.
    if (!a.noPlot) {
        plotter = FindPlotProgram();
        if (!plotter) {
            err << "tesmo-cli sensitivity: warning: no bar charts: tesmo-plot was not found beside "
                   "tesmo-cli or on the PATH (it is built with the desktop program; TESMO_PLOT may "
                   "name it)\n";
        }
    }
    // `tables[k]` is paired with `setup.outputs[k]`, which relies on RunSensitivity returning one
    // table per output in the order of the setup.
    for (std::size_t k = 0; k < tables.size(); ++k) {
        const std::string base = a.out + "." + tables[k].output;
        ReplaceFileText(base + ".csv", FormatIndexTableCsv(tables[k]));
        if (plotter) DrawBars(*plotter, tables[k], setup.outputs[k], base + ".png", err);
        if (!a.run.quiet) PrintTable(out, tables[k], setup.outputs[k]);
    }
    // The summary is printed when the study is not quiet, and also whenever a run failed, so
    // failures are reported even with quiet on. Failed runs still end with exit status 0.
    if (!a.run.quiet || summary.failed > 0) {
        err << "tesmo-cli sensitivity: " << SensitivityMethodName(design.options.method) << ", "
            << space.Size() << " parameters, " << plan.Runs() << " runs: " << summary.ok << " ok, "
            << summary.failed << " failed; " << tables.size() << " outputs analysed, files "
            << a.out << ".*; " << FixedText(seconds, 1) << " s on "
            << ParallelText(executor, a.run.jobs) << '\n';
    }
    return kExitOk;
}

}  // namespace tesmo::cli
