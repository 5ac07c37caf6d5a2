/*
 * Registers the processes subcommand and evaluates every process once. ExecuteProcesses parses the
 * start and calculation days, then reads the parameter file, printing its warnings, and the driver
 * series. CalculateProcesses fills the Calculated table, which is then written as JSON or as a
 * text table. Option errors give kExitUsage, and a read or calculation failure gives kExitFailed
 * before anything is written to out.
 */
#include "processes_command.h"

#include <CLI/CLI.hpp>

#include "arg_numbers.h"
#include "console_messages.h"
#include "exit_codes.h"
#include "fileio/driverseries.h"
#include "fileio/numtext.h"
#include "fileio/paramfile.h"
#include "json_text.h"
#include "model/catalogue.h"
#include "model/exceptions.h"
#include "param_warnings.h"
#include "run/calculateprocesses.h"
#include "text_table.h"

namespace tesmo::cli {

CLI::App* AddProcessesCommand(CLI::App& app, ProcessesArgs& args) {
    CLI::App* cmd = app.add_subcommand(
        "processes",
        "Calculate every process once, from the states and parameters of a parameter file and "
        "the drivers of a driver file at one time, without the discrete daily update, and list "
        "the process entries 1-208 (the state derivatives first) with symbol, value and units.");
    cmd->add_option("--par", args.parFile, "Parameter file (.par) with states and parameters")
        ->required()
        ->type_name("FILE");
    cmd->add_option("--drivers", args.driverFile, "Driver file (.drr) to take the drivers from")
        ->required()
        ->type_name("FILE");
    cmd->add_option("--start", args.start,
                    "Start day of the run these values belong to; at this time the yearly "
                    "totals and day counters start afresh (default 1)")
        ->type_name("DAY");
    cmd->add_option("--time", args.time,
                    "Day at which to calculate, and whose drivers to use (default: the start "
                    "day)")
        ->type_name("DAY");
    cmd->add_flag("--json", args.json, "Write the values as JSON instead of a text table");
    return cmd;
}

namespace {

// The processes calculated at one time.
struct Calculated {
    // Pairs the calculation time with a process table initialised from the catalogue's;
    // CalculateProcesses writes into proc, and both writers read entries 1 to
    // ModelDef.NumProcesses.
    const TModelDef& ModelDef = TheCatalogue().ModelDef;
    double CalcTime = 0;
    ProcessTable proc = TheCatalogue().proc;
};

void WriteJson(const Calculated& m, const ProcessesArgs& args, std::ostream& out) {
    out << "{\n  \"time\": " << JsonNumber(m.CalcTime)
        << ",\n  \"parameterFile\": " << JsonString(args.parFile)
        << ",\n  \"driverFile\": " << JsonString(args.driverFile) << ",\n  \"processes\": [\n";
    const int n = m.ModelDef.NumProcesses;
    // Entries are numbered from 1; the last one gets no trailing comma, so the array stays valid
    // JSON.
    for (int i = 1; i <= n; ++i) {
        const Tprocessvariable& p = m.proc[i];
        out << "    {\"index\": " << i << ", \"symbol\": " << JsonString(p.symbol)
            << ", \"value\": " << JsonNumber(p.value) << ", \"units\": " << JsonString(p.units)
            << "}" << (i < n ? ",\n" : "\n");
    }
    out << "  ]\n}\n";
}

void WriteText(const Calculated& m, std::ostream& out) {
    out << "Processes at time " << FormatGeneral(m.CalcTime, 15) << " (" << m.ModelDef.TimeUnit
        << ")\n";
    TextTable t({true, false, true, false});
    // The header is added as an ordinary first row, so it follows the same column layout as the
    // values.
    t.AddRow({"index", "symbol", "value", "units"});
    for (int i = 1; i <= m.ModelDef.NumProcesses; ++i) {
        const Tprocessvariable& p = m.proc[i];
        t.AddRow({std::to_string(i), std::string(p.symbol), FormatGeneral(p.value, 15),
                  std::string(p.units)});
    }
    t.Print(out);
}

}  // namespace

int ExecuteProcesses(const ProcessesArgs& args, std::ostream& out, std::ostream& err) {
    Calculated m;
    ConsoleMessages messages(err);
    RunSettings runSettings;
    try {
        // ParseNumberArg reports a refused value as UsageError, caught below; without --time the
        // calculation uses the start day.
        runSettings.StartTime = ParseNumberArg("--start", args.start);
        m.CalcTime =
            args.time.empty() ? runSettings.StartTime : ParseNumberArg("--time", args.time);
    } catch (const UsageError& e) {
        err << "tesmo-cli processes: " << e.what() << '\n';
        return kExitUsage;
    }
    // The main window's stop-time field starts one day after its start time; the driver
    // reader uses the stop time only past the last row of the file.
    runSettings.StopTime = runSettings.StartTime + 1;

    try {
        std::vector<ParamFileNote> notes;
        SiteValues site = ReadSiteValues(args.parFile, &notes);
        // The notes are printed before the drivers are read, so they appear even when the run then
        // fails.
        WriteParamFileWarnings(err, args.parFile, notes);
        std::shared_ptr<const DriverSeries> drivers;
        try {
            drivers = ReadDriverSeries(args.driverFile);
        } catch (const EMissingDriverFile&) {
            // A missing driver file also gets the shared console message, then is rethrown so the
            // outer handler reports it and returns kExitFailed.
            messages.ShowMessage(MsgKind::Error, kMissingDriverFile, MsgButtons::Ok);
            throw;
        }
        // A local driver table initialised from the catalogue's is handed to CalculateProcesses.
        DriverTable drive = TheCatalogue().drive;
        CalculateProcesses(*drivers, runSettings, m.CalcTime, site.par, site.stat, drive, m.proc);
    } catch (const std::exception& e) {
        err << "tesmo-cli: processes not calculated: " << e.what() << '\n';
        return kExitFailed;
    }
    // Output is written only after a successful calculation, so out never receives a partial
    // table.
    if (args.json) {
        WriteJson(m, args, out);
    } else {
        WriteText(m, out);
    }
    return kExitOk;
}

}  // namespace tesmo::cli
