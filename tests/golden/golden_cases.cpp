/*
 * Holds the golden cases in a static table built on the first call. Builds a case's full argument
 * list by putting the example site's parameter, driver and output paths ahead of the case's own
 * options.
 */
#include "golden/golden_cases.h"

namespace tesmo::testing {

const std::vector<GoldenCase>& GoldenCases() {
    // A case's name also names its output file and its line in expected.sha256; the first case
    // must stay daily, as environment_test.cpp asserts.
    static const std::vector<GoldenCase> cases = {
        {"daily", {"--stop", "1462"}},
        {"end-only", {"--stop", "1462", "--end-only"}},
        {"two-day-steps", {"--stop", "1462", "--time-step", "2"}},
        {"half-day-steps", {"--stop", "400", "--time-step", "0.5", "--discrete-step", "1"}},
        {"repeat-365", {"--stop", "2200", "--repeat-drivers-every", "365", "--output-step", "5"}},
        {"repeat-1461",
         {"--stop", "3000", "--repeat-drivers-every", "1461", "--output-step", "10"}},
        {"hold", {"--stop", "1462", "--hold", "Wg", "--hold", "Cs", "--output-step", "7"}},
        {"reset", {"--stop", "1462", "--reset-every", "100", "--reset", "Wr", "--reset", "Ws"}},
        {"offset-and-drive-time",
         {"--stop", "1000", "--output-offset", "200", "--output-step", "3", "--initial-drive-time",
          "366"}},
        {"steady-state",
         {"--stop", "20000", "--repeat-drivers-every", "365", "--steady-percent", "2",
          "--steady-every", "365", "--end-only"}},
    };
    return cases;
}

std::vector<std::string> GoldenRunArgs(const GoldenCase& c, const std::string& outPath) {
    const std::string examples = std::string(TESMO_SOURCE_DIR) + "/examples/";
    std::vector<std::string> args = {"run",       "--quiet",
                                     "--par",     examples + "newyork.par",
                                     "--drivers", examples + "newyork.drr",
                                     "--out",     outPath};
    // For daily this gives run --quiet, then --par, --drivers and --out with their paths, then
    // --stop 1462.
    args.insert(args.end(), c.args.begin(), c.args.end());
    return args;
}

}  // namespace tesmo::testing
