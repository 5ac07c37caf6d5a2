// tesmo-cli: the Tesmo model from the command line.
//
// Started by an MPI launcher (mpirun, srun), rank 0 runs the command and the other ranks serve
// it: they run the members of its ensembles and sensitivity analyses and touch no file. Any
// other command runs on rank 0 alone.
#include <unistd.h>

#include <cstdlib>
#include <exception>
#include <iostream>

#include "cli_app.h"
#include "exit_codes.h"

#ifdef TESMO_HAVE_MPI
#include "study/mpi/mpiexecutor.h"
#endif

#ifndef TESMO_HAVE_MPI
namespace {

// The number of processes an MPI launcher started, from its environment; 1 without one.
int LaunchedProcesses() {
    for (const char* name : {"OMPI_COMM_WORLD_SIZE", "PMI_SIZE"}) {
        if (const char* v = std::getenv(name)) return std::atoi(v);
    }
    return 1;
}

}  // namespace
#endif

int main(int argc, char** argv) {
    const bool terminal = isatty(STDERR_FILENO) != 0;
#ifdef TESMO_HAVE_MPI
    if (tesmo::MpiSession::Launched()) {
        try {
            tesmo::MpiSession session(&argc, &argv);
            if (session.Rank() != 0) return session.ServeRankZero();
            return tesmo::cli::RunCli(argc, argv, std::cout, std::cerr, terminal,
                                      &session.Executor());
        } catch (const std::exception& e) {
            std::cerr << "tesmo-cli: " << e.what() << '\n';
            return tesmo::cli::kExitFailed;
        }
    }
#else
    if (LaunchedProcesses() > 1) {
        std::cerr << "tesmo-cli: started as one of " << LaunchedProcesses()
                  << " MPI processes, but this tesmo-cli was built without MPI: each process "
                     "would run the whole command. Build with an MPI library installed "
                     "(libopenmpi-dev), or run one process with --jobs.\n";
        return tesmo::cli::kExitUsage;
    }
#endif
    return tesmo::cli::RunCli(argc, argv, std::cout, std::cerr, terminal);
}
