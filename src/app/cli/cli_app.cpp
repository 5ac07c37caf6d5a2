/*
 * Builds the tesmo-cli parser, registers every subcommand with its own argument struct, parses
 * argv, runs the one subcommand that was given and maps the outcome to an exit status. The
 * argument structs live in this function and are bound to the parser by reference, so they must
 * outlive both the parse and the call that executes the command. Parse errors, usage errors and
 * other exceptions each become one of the exit codes.
 */
#include "cli_app.h"

#include <CLI/CLI.hpp>

#include "calibrate_command.h"
#include "catalogue_command.h"
#include "compare_command.h"
#include "drivers_import_command.h"
#include "ensemble_command.h"
#include "exit_codes.h"
#include "export_command.h"
#include "initpar_command.h"
#include "processes_command.h"
#include "run_command.h"
#include "sensitivity_command.h"
#include "spinup_command.h"
#include "summary_command.h"

namespace tesmo::cli {

int RunCli(int argc, const char* const* argv, std::ostream& out, std::ostream& err,
           bool errIsTerminal, MemberExecutor* members) {
    CLI::App app(
        "tesmo-cli runs the Tesmo model of the carbon, nitrogen and water cycles of a forest "
        "stand and its soil from the command line.",
        "tesmo-cli");
    // Exactly one subcommand must be given; otherwise parsing fails and the usage status is
    // returned.
    app.require_subcommand(1);
    app.footer("Run 'tesmo-cli COMMAND --help' for the options of a command.");

    RunArgs runArgs;
    CatalogueArgs catalogueArgs;
    ProcessesArgs processesArgs;
    InitParArgs initParArgs;
    SummaryArgs summaryArgs;
    DriversImportArgs importArgs;
    CompareArgs compareArgs;
    ExportArgs exportArgs;
    CalibrateArgs calibrateArgs;
    SpinupArgs spinupArgs;
    EnsembleArgs ensembleArgs;
    SensitivityArgs sensitivityArgs;
    CLI::App* run = AddRunCommand(app, runArgs);
    CLI::App* catalogue = AddCatalogueCommand(app, catalogueArgs);
    CLI::App* processes = AddProcessesCommand(app, processesArgs);
    CLI::App* initPar = AddInitParCommand(app, initParArgs);
    CLI::App* summary = AddSummaryCommand(app, summaryArgs);
    CLI::App* driversImport = AddDriversImportCommand(app, importArgs);
    CLI::App* compare = AddCompareCommand(app, compareArgs);
    CLI::App* exportCmd = AddExportCommand(app, exportArgs);
    CLI::App* calibrate = AddCalibrateCommand(app, calibrateArgs);
    CLI::App* spinup = AddSpinupCommand(app, spinupArgs);
    const EnsembleCommand ensemble = AddEnsembleCommand(app, ensembleArgs);
    CLI::App* sensitivity = AddSensitivityCommand(app, sensitivityArgs);

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // CLI11 reports --help as a parse error whose exit status is 0, so it ends with kExitOk;
        // real parse errors give kExitUsage.
        const int status = app.exit(e, out, err);
        return status == 0 ? kExitOk : kExitUsage;
    }

    try {
        if (run->parsed()) return ExecuteRun(runArgs, out, err, errIsTerminal);
        if (catalogue->parsed()) return ExecuteCatalogue(catalogueArgs, out);
        if (processes->parsed()) return ExecuteProcesses(processesArgs, out, err);
        if (initPar->parsed()) return ExecuteInitPar(initParArgs, out, err);
        if (summary->parsed()) return ExecuteSummaryCommand(summaryArgs, out);
        if (driversImport->parsed()) return ExecuteDriversImport(importArgs, out, err);
        if (compare->parsed()) return ExecuteCompare(compareArgs, out, err);
        if (exportCmd->parsed()) return ExecuteExport(exportArgs, out, err);
        if (calibrate->parsed()) {
            return ExecuteCalibrate(calibrateArgs, out, err, errIsTerminal);
        }
        if (spinup->parsed()) return ExecuteSpinup(spinupArgs, out, err, errIsTerminal);
        // Merge is tested before ensemble, so that a merge invocation reaches ExecuteEnsembleMerge
        // even if the ensemble command also reports being parsed.
        if (ensemble.merge->parsed()) return ExecuteEnsembleMerge(ensembleArgs, out, err);
        if (ensemble.ensemble->parsed()) {
            return ExecuteEnsemble(ensembleArgs, members, out, err, errIsTerminal);
        }
        if (sensitivity->parsed()) {
            return ExecuteSensitivity(sensitivityArgs, members, out, err, errIsTerminal);
        }
    } catch (const UsageError& e) {
        err << "tesmo-cli: " << e.what() << '\n';
        return kExitUsage;
    } catch (const std::exception& e) {
        err << "tesmo-cli: " << e.what() << '\n';
        return kExitFailed;
    }
    // Reached only when no registered subcommand reports being parsed.
    return kExitUsage;
}

}  // namespace tesmo::cli
