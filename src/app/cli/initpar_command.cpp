/*
 * Registers init-par and writes a blank parameter template. Unless --force is given, an existing
 * file is left untouched and the command fails; otherwise an empty SiteValues is written, and the
 * catalogue's state and parameter counts are reported.
 */
#include "initpar_command.h"

#include <CLI/CLI.hpp>
#include <filesystem>
#include <system_error>

#include "exit_codes.h"
#include "fileio/paramfile.h"
#include "model/catalogue.h"

namespace tesmo::cli {

CLI::App* AddInitParCommand(CLI::App& app, InitParArgs& args) {
    CLI::App* cmd = app.add_subcommand(
        "init-par",
        "Write a parameter file that lists every state variable and parameter with the value "
        "0, as a template to fill in with a site's initial states and parameter values.");
    cmd->add_option("FILE", args.file, "Parameter file to create (.par)")->required();
    cmd->add_flag("--force", args.force, "Replace the file if it already exists");
    return cmd;
}

int ExecuteInitPar(const InitParArgs& args, std::ostream& out, std::ostream& err) {
    std::error_code ec;
    // With an error code, exists returns false when the check itself fails, so such a path counts
    // as absent and the write below reports any real problem.
    if (!args.force && std::filesystem::exists(args.file, ec)) {
        err << "tesmo-cli: " << args.file
            << " already exists; give --force to replace it with a blank template\n";
        return kExitFailed;
    }
    // The catalogue serves only the counts in the final message.
    const Catalogue& m = TheCatalogue();
    try {
        // A new parameter file starts with a residual of 0, like the main window's.
        WriteSiteValues(args.file, SiteValues{});
    } catch (const std::exception& e) {
        // A write failure gives kExitFailed, and no success line is printed.
        err << "tesmo-cli: cannot write the parameter file: " << e.what() << '\n';
        return kExitFailed;
    }
    out << "Wrote " << args.file << ": " << m.ModelDef.NumStates << " initial states and "
        << m.ModelDef.NumParameters << " parameters, all 0, to fill in\n";
    return kExitOk;
}

}  // namespace tesmo::cli
