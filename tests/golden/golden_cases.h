// The runs whose output files are kept as golden digests: the example site for its four years
// with daily output, and the run options that take other paths through the run (end-only
// output, longer steps, repeated drivers, held and reset states, output step and offset, a
// later drive time, the steady-state stop).
#pragma once

#include <string>
#include <vector>

namespace tesmo::testing {

struct GoldenCase {
    std::string name;               // also the output file's name, NAME.out
    std::vector<std::string> args;  // `tesmo-cli run` options besides --par, --drivers, --out
};

const std::vector<GoldenCase>& GoldenCases();

// The full argument list of `tesmo-cli run` for a case of the example site, writing `outPath`.
std::vector<std::string> GoldenRunArgs(const GoldenCase& c, const std::string& outPath);

}  // namespace tesmo::testing
