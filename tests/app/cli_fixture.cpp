/*
 * Runs the command line two ways: RunInProcess passes the arguments to RunCli with string streams
 * for standard output and error, while StartProgram spawns the built program with both streams
 * sent to files in the folder, truncated at each start. RunProgram waits for the program before
 * reading those files, so it reads them only after the program has ended. WriteSite writes a
 * realistic site's parameter and driver files for either way of running.
 */
#include "app/cli_fixture.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sstream>

#include "cli_app.h"
#include "fileio/paramfile.h"
#include "model/sitevalues.h"
#include "run/run_fixture.h"
#include "support/realistic_site.h"

extern char** environ;

namespace tesmo::testing {

// The program name goes first as argv[0]; the pointers refer into args, which outlives the call,
// and the list needs no terminating null since its size is passed.
CliResult RunInProcess(const std::vector<std::string>& args, bool errIsTerminal) {
    std::vector<const char*> argv{"tesmo-cli"};
    for (const auto& a : args)
        argv.push_back(a.c_str());
    std::ostringstream out;
    std::ostringstream err;
    CliResult result;
    result.status =
        cli::RunCli(static_cast<int>(argv.size()), argv.data(), out, err, errIsTerminal);
    result.out = out.str();
    result.err = err.str();
    return result;
}

// posix_spawn needs writable char pointers and a null-terminated list, so the arguments are copied
// into strings that live until it returns. It returns an error number rather than -1 on failure;
// either way the caller gets -1.
int StartProgram(const TempDir& dir, const std::vector<std::string>& args) {
    std::vector<char*> argv;
    std::string program = TESMO_CLI_PROGRAM;
    argv.push_back(program.data());
    std::vector<std::string> copies = args;
    for (auto& a : copies)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, dir.File("stdout.txt").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, dir.File("stderr.txt").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

int WaitProgram(int pid) {
    int status = 0;
    // A failed start's -1 passes straight through, so RunProgram reports -1 without waiting. A
    // signal gives 128 plus its number, as shells report it, for example 130 for SIGINT.
    if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

CliResult RunProgram(const TempDir& dir, const std::vector<std::string>& args) {
    CliResult result;
    result.status = WaitProgram(StartProgram(dir, args));
    result.out = ReadBytes(dir.File("stdout.txt"));
    result.err = ReadBytes(dir.File("stderr.txt"));
    return result;
}

// badDay, 0 by default, is passed on to WriteSiteDrivers along with days 1 to lastDay.
SiteFiles WriteSite(const TempDir& dir, int lastDay, int badDay) {
    SiteValues site;
    FillRealisticStates(site.stat);
    FillRealisticParameters(site.par);
    DriverTable drive = TheCatalogue().drive;
    FillRealisticDrivers(drive);
    SiteFiles files{dir.File("site.par"), dir.File("site.drr")};
    WriteSiteValues(files.par, site);
    WriteSiteDrivers(drive, files.drivers, 1, lastDay, badDay);
    return files;
}

std::vector<double> OutputTimes(const std::string& path) {
    return ReadOutput(path).Times();
}

}  // namespace tesmo::testing
