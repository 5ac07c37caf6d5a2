/*
 * Parses the arguments with the CLI's own run command definition, reads the site and the drivers,
 * and runs the model into an output file, throwing on failure.
 */
#include "golden/run_adapter.h"

#include <CLI/CLI.hpp>

#include "fileio/driverseries.h"
#include "fileio/outputfile.h"
#include "fileio/paramfile.h"
#include "run/runmodel.h"
#include "run_command.h"

namespace tesmo::testing {

void RunCaseInProcess(const std::vector<std::string>& args) {
    cli::RunArgs a;
    CLI::App app;
    cli::AddRunCommand(app, a);
    // CLI11's vector form of parse takes the arguments last first.
    std::vector<std::string> reversed(args.rbegin(), args.rend());
    app.parse(reversed);

    SiteValues site = ReadSiteValues(a.parFile);
    RunSettings runSettings;
    cli::ApplyRunArgs(a, runSettings, site.stat);
    const auto drivers = ReadDriverSeries(a.driverFile);
    OutputFileSink output(a.outFile, a.append);
    RunModel(site, runSettings, *drivers, output).ThrowIfFailed();
}

}  // namespace tesmo::testing
