/*
 * Finds the tesmo-plot executable and runs it as a child process. FindPlotProgram yields a full
 * path, which RunProgram passes directly to posix_spawn, so the search decides which file runs
 * rather than a shell.
 */
#include "plot_program.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

extern char** environ;

namespace tesmo::cli {

namespace fs = std::filesystem;

namespace {

// A candidate counts only if it is a regular file that this process may execute.
bool IsProgram(const fs::path& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec) && access(path.c_str(), X_OK) == 0;
}

}  // namespace

std::optional<std::string> FindPlotProgram() {
    // A non-empty TESMO_PLOT that names no executable gives nullopt instead of falling back to the
    // other places.
    if (const char* given = std::getenv("TESMO_PLOT"); given && *given) {
        if (IsProgram(given)) return std::string(given);
        return std::nullopt;
    }
    std::error_code ec;
    // /proc/self/exe is the Linux link to this executable; when it cannot be read, the search
    // moves on to PATH.
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        const fs::path folder = self.parent_path();
        for (const fs::path& candidate :
             {folder / "tesmo-plot", folder.parent_path() / "desktop" / "tesmo-plot"}) {
            if (IsProgram(candidate)) return candidate.string();
        }
    }
    if (const char* path = std::getenv("PATH")) {
        std::string_view rest(path);
        // Splits PATH at colons. Empty entries are skipped, and a trailing colon ends the loop
        // because the remaining view is then empty.
        while (!rest.empty()) {
            const std::size_t colon = rest.find(':');
            const std::string_view dir = rest.substr(0, colon);
            if (!dir.empty() && IsProgram(fs::path(dir) / "tesmo-plot")) {
                return (fs::path(dir) / "tesmo-plot").string();
            }
            if (colon == std::string_view::npos) break;
            rest.remove_prefix(colon + 1);
        }
    }
    return std::nullopt;
}

int RunProgram(const std::string& program, const std::vector<std::string>& args) {
    std::vector<char*> argv;
    std::vector<std::string> owned;
    owned.reserve(args.size() + 1);
    owned.push_back(program);
    owned.insert(owned.end(), args.begin(), args.end());
    // argv points into the strings of owned, which stay alive until posix_spawn returns; the final
    // null pointer ends the list, as spawn requires.
    for (std::string& a : owned)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    // The program's own report goes nowhere: this program's output may be JSON. Its errors
    // stay on standard error.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    // posix_spawn does not search PATH, so program must be a path to the file.
    const int started = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0) return -1;
    int status = 0;
    // The SIGINT handler is installed without SA_RESTART, so a Ctrl-C can interrupt waitpid with
    // EINTR; the wait is then retried.
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    // A signal becomes 128 plus its number, as shells report it: a child ended by SIGINT (2) gives
    // 130.
    return 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

}  // namespace tesmo::cli
