/*
 * Registers the `summary` subcommand with CLI11, binding its one positional file and the --json
 * flag into a SummaryArgs, and then runs it: the output file is summarised by model year and
 * written to `out` as a table or as JSON. AddSummaryCommand has to be called before the command
 * line is parsed, so that `args` is filled by the time ExecuteSummaryCommand reads it. An output
 * file without data rows is reported as an input/output error rather than printed as an empty
 * summary.
 */
#include "summary_command.h"

#include <CLI/CLI.hpp>

#include "exit_codes.h"
#include "model/exceptions.h"
#include "run/annualsummary.h"

namespace tesmo::cli {

CLI::App* AddSummaryCommand(CLI::App& app, SummaryArgs& args) {
    CLI::App* cmd = app.add_subcommand(
        "summary",
        "Summarise an output file by model year: the year-end totals of photosynthesis, NPP, "
        "NEP, plant and soil respiration, evapotranspiration, discharge, net N mineralization, "
        "N uptake and N leaching, the year's largest leaf area index, its mean total plant "
        "and soil carbon, and the closure of its carbon, nitrogen and water balance. A model "
        "year ends where the model resets its yearly totals.");
    // Required, so CLI11 rejects `summary` without a file before ExecuteSummaryCommand is ever
    // called.
    cmd->add_option("OUT", args.outFile, "Output file (.out) written by 'tesmo-cli run'")
        ->required()
        ->type_name("FILE");
    cmd->add_flag("--json", args.json, "Write the summary as JSON instead of a table");
    cmd->footer(
        "Example:\n"
        "  tesmo-cli summary site.out\n"
        "\n"
        "The row of the year that a run ends in holds the totals up to the run's end, not a "
        "whole year's.\n"
        "\n"
        "A closure is the change of an element's pools from the year's first row to its last "
        "less its inputs minus its losses over the same rows (from the cumulative totals, and "
        "deposition from the drivers), relative to the inputs plus the losses; '-' for a year "
        "of one row. A well-closed year is at the level of the file's 13 digits, about 1e-12. "
        "The step that ends on a year's first row is in no year: the yearly reset drops its "
        "fluxes from the totals.");
    return cmd;
}

int ExecuteSummaryCommand(const SummaryArgs& args, std::ostream& out) {
    const AnnualSummary summary = SummariseOutputFile(args.outFile);
    if (summary.years.empty()) {
        EInOutError e("The output file has no data rows");
        e.SetLocation(args.outFile, 0);
        throw e;
    }
    // Errors from reading or summarising the file are not caught here; they leave as exceptions,
    // so kExitOk is returned only after the summary has been written.
    out << (args.json ? FormatSummaryJson(summary) : FormatSummaryTable(summary));
    return kExitOk;
}

}  // namespace tesmo::cli
