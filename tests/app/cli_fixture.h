// Running tesmo-cli in tests: in-process through RunCli, or as the built program with its
// standard output and error captured; and a realistic site written as files.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/test_support.h"

namespace tesmo::testing {

struct CliResult {
    int status = -1;
    std::string out;
    std::string err;
};

// The example site's folder in the source tree.
inline const std::string kExamples = std::string(TESMO_SOURCE_DIR) + "/examples";

// RunCli with the given arguments (without the program name).
CliResult RunInProcess(const std::vector<std::string>& args, bool errIsTerminal = false);

// The built tesmo-cli, its output captured in files of `dir`.
CliResult RunProgram(const TempDir& dir, const std::vector<std::string>& args);

// Starts the built program without waiting; returns its process id.
int StartProgram(const TempDir& dir, const std::vector<std::string>& args);
// Waits for it; its exit status, or 128 + the signal that ended it.
int WaitProgram(int pid);

// site.par (the realistic site's states and parameters) and site.drr (days 1..lastDay with
// the realistic site's drivers) in `dir`.
struct SiteFiles {
    std::string par;
    std::string drivers;
};
SiteFiles WriteSite(const TempDir& dir, int lastDay = 400, int badDay = 0);

// Number of data rows of an output file and their times.
std::vector<double> OutputTimes(const std::string& path);

}  // namespace tesmo::testing
