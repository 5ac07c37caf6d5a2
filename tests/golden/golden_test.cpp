// Results never change by accident: every golden case is run through the built tesmo-cli and
// its output file must have the digest kept in expected.sha256; and runs on two threads at
// once must write the same bytes as the same runs one after the other.
//
// A change that is meant to alter results updates expected.sha256 in the same commit and says
// so; a failing case prints the line to put there and keeps the output for comparison.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "app/cli_fixture.h"
#include "golden/golden_cases.h"
#include "golden/run_adapter.h"
#include "support/sha256.h"

namespace tesmo::testing {
namespace {

std::map<std::string, std::string> ExpectedDigests() {
    std::map<std::string, std::string> digests;
    std::ifstream in(std::string(TESMO_GOLDEN_DIR) + "/expected.sha256");
    std::string digest;
    std::string file;
    while (in >> digest >> file)
        digests[file] = digest;
    return digests;
}

// Checks an output file against its golden digest; a mismatch keeps the file in the build
// folder, where it can be compared with an output of the previous program.
void ExpectGolden(const std::string& name, const std::string& path) {
    const std::string digest = Sha256Hex(ReadBytes(path));
    const auto expected = ExpectedDigests();
    const auto it = expected.find(name + ".out");
    ASSERT_NE(it, expected.end()) << "no digest for " << name << ".out; add the line\n"
                                  << digest << "  " << name << ".out";
    if (digest == it->second) return;
    const std::filesystem::path kept =
        std::filesystem::path(TESMO_GOLDEN_KEEP_DIR) / (name + ".out");
    std::filesystem::create_directories(kept.parent_path());
    std::filesystem::copy_file(path, kept, std::filesystem::copy_options::overwrite_existing);
    ADD_FAILURE() << name << ".out has changed (kept at " << kept.string()
                  << "); if the change is meant, expected.sha256 gets the line\n"
                  << digest << "  " << name << ".out";
}

class GoldenRun : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(GoldenRun, OutputHasItsGoldenDigest) {
    const GoldenCase& c = GetParam();
    TempDir dir;
    const std::string out = dir.File(c.name + ".out");
    const CliResult r = RunProgram(dir, GoldenRunArgs(c, out));
    ASSERT_EQ(r.status, 0) << r.err;
    ExpectGolden(c.name, out);
}

INSTANTIATE_TEST_SUITE_P(ExampleSite, GoldenRun, ::testing::ValuesIn(GoldenCases()),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             for (char& ch : name) {
                                 if (ch == '-') ch = '_';
                             }
                             return name;
                         });

const GoldenCase& Case(const std::string& name) {
    for (const GoldenCase& c : GoldenCases()) {
        if (c.name == name) return c;
    }
    throw std::runtime_error("no golden case " + name);
}

TEST(GoldenThreads, TwoRunsAtOnceWriteTheBytesOfTwoRunsInTurn) {
    TempDir dir;
    const std::vector<std::string> names = {"daily", "repeat-365"};
    std::vector<std::string> serial;
    for (const std::string& name : names) {
        serial.push_back(dir.File(name + ".serial.out"));
        RunCaseInProcess(GoldenRunArgs(Case(name), serial.back()));
    }

    std::vector<std::string> parallel;
    std::vector<std::exception_ptr> failures(names.size());
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < names.size(); ++i)
        parallel.push_back(dir.File(names[i] + ".parallel.out"));
    for (std::size_t i = 0; i < names.size(); ++i) {
        threads.emplace_back([&, i] {
            try {
                RunCaseInProcess(GoldenRunArgs(Case(names[i]), parallel[i]));
            } catch (...) {
                failures[i] = std::current_exception();
            }
        });
    }
    for (std::thread& t : threads)
        t.join();

    for (std::size_t i = 0; i < names.size(); ++i) {
        ASSERT_FALSE(failures[i]) << names[i] << " failed on its thread";
        EXPECT_TRUE(ReadBytes(serial[i]) == ReadBytes(parallel[i]))
            << names[i] << ": the run on a thread of its own wrote other bytes";
        ExpectGolden(names[i], serial[i]);
    }
}

}  // namespace
}  // namespace tesmo::testing
