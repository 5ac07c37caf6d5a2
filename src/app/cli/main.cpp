// tesmo-cli: the Tesmo model from the command line.
#include <unistd.h>

#include <iostream>

#include "cli_app.h"

int main(int argc, char** argv) {
    return tesmo::cli::RunCli(argc, argv, std::cout, std::cerr, isatty(STDERR_FILENO) != 0);
}
