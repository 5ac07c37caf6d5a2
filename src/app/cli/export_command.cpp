/*
 * Registers the export subcommand and carries it out. ExecuteExport first refuses a target that is
 * the .out file itself, then takes the calendar origin and coordinates from the site options into
 * a TableInfo. It picks a CSV or NetCDF writer from the target's extension and streams every row
 * of the output file into it. Refused values give kExitUsage.
 */
#include "export_command.h"

#include <CLI/CLI.hpp>
#include <filesystem>
#include <system_error>

#include "exit_codes.h"
#include "sitedata/outputreader.h"
#include "sitedata/tablewriter.h"

namespace tesmo::cli {

// Parsing fills the given ExportArgs through the options bound here; ExecuteExport reads them
// afterwards.
CLI::App* AddExportCommand(CLI::App& app, ExportArgs& a) {
    CLI::App* cmd = app.add_subcommand(
        "export",
        "Convert an output file to CSV (one header row of symbols, a date column when the "
        "calendar is known, full precision) or to CF-1.8 NetCDF-4 (every column under its "
        "symbol in the group 'tesmo', and the PEcAn standard variables GPP, NPP, NEE, "
        "TotalResp, AutoResp, HeteroResp, LAI, TotLivBiom, TotSoilCarb, Evap, Qs, ... in "
        "their standard units), chosen by the target's extension.");
    cmd->add_option("OUT", a.outFile, "Output file (.out) written by 'tesmo-cli run'")
        ->required()
        ->type_name("FILE");
    cmd->add_option("TARGET", a.target, "File to write: NAME.csv or NAME.nc")
        ->required()
        ->type_name("FILE");
    AddSiteOptions(cmd, a.site);
    cmd->add_flag("--quiet,-q", a.quiet, "Say nothing but errors");
    cmd->footer(
        "Without a calendar (--site or --origin) time stays in model days: the CSV has no date\n"
        "column and the NetCDF time is in days rather than days since a date.\n"
        "\n"
        "Example:\n"
        "  tesmo-cli export site.out site.nc --site site.drr");
    return cmd;
}

int ExecuteExport(const ExportArgs& a, std::ostream& out, std::ostream& err) {
    TableInfo info;
    try {
        std::error_code ec;
        // With an error code, equivalent returns false instead of throwing when a path is missing,
        // so a target that does not exist yet passes; only an existing file that is the same file
        // as the source is refused.
        if (std::filesystem::equivalent(a.outFile, a.target, ec)) {
            throw UsageError(a.target + ": that is the output file itself");
        }
        const SiteDescription site = LoadSite(a.site);
        info.origin = site.origin;
        info.latitude = site.latitude;
        info.longitude = site.longitude;
    } catch (const UsageError& e) {
        err << "tesmo-cli export: " << e.what() << '\n';
        return kExitUsage;
    }
    info.columns = OutputTableColumns();
    // Title and history go into the written file's metadata; history records the command that
    // produced it.
    info.title = "Tesmo output " + std::filesystem::path(a.outFile).filename().string();
    info.history = "tesmo-cli export " + a.outFile + " " + a.target;
    std::unique_ptr<TableWriter> writer = OpenTableByExtension(a.target, info);
    if (!writer) {
        err << "tesmo-cli export: " << a.target
            << ": the target must end in .csv or .nc, which says its format\n";
        return kExitUsage;
    }
    // Rows go to the writer one at a time through the callback; the returned count serves only the
    // summary line.
    const long rows = ReadOutputRows(
        a.outFile, [&](double time, const double* values) { writer->Row(time, values); });
    // Finish follows the last row and precedes the summary, so the message appears only after the
    // writer has completed.
    writer->Finish();
    if (!a.quiet) out << "Wrote " << rows << " rows to " << a.target << '\n';
    return kExitOk;
}

}  // namespace tesmo::cli
