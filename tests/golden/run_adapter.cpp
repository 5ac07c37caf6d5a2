#include "golden/run_adapter.h"

#include <CLI/CLI.hpp>

#include "fileio/paramfile.h"
#include "model/model.h"
#include "run/observer.h"
#include "run/simulation.h"
#include "run_command.h"

namespace tesmo::testing {

void RunCaseInProcess(const std::vector<std::string>& args) {
    cli::RunArgs a;
    CLI::App app;
    cli::AddRunCommand(app, a);
    std::vector<std::string> reversed(args.rbegin(), args.rend());
    app.parse(reversed);

    Model m;
    cli::ApplyRunArgs(a, m);
    double residual = 0;
    ReadParamFile(m, a.parFile, m.ModelDef.NumParameters, m.par, m.ModelDef.NumStates, m.stat,
                  residual);
    statearray saved;
    IRunObserver quiet;
    RunSimulation(m, a.driverFile, a.outFile, saved, quiet);
}

}  // namespace tesmo::testing
