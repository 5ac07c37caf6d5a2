// tesmo-cli spinup: the options as the engine gets them, the files and exit status of each way
// a spin-up ends, and Ctrl-C in the built program.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "app/cli_fixture.h"
#include "exit_codes.h"
#include "fileio/driverseries.h"
#include "fileio/paramfile.h"
#include "model/catalogue_index.h"
#include "spinup_command.h"
#include "study/spinup.h"

namespace tesmo::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Each test gets its own TempDir, and the constructor writes `perturbed` into it before any test
// body runs.
class SpinupCli : public ::testing::Test {
  protected:
    // Six of the example's states are scaled to 0.7 of their values, so a spin-up from `perturbed`
    // starts away from the states the example converges to.
    SpinupCli() {
        SiteValues site = ReadSiteValues(examples + "newyork.par");
        for (int s : {st::Cs, st::Ce, st::Ci, st::Ch, st::Na, st::Nh})
            site.stat[s].value *= 0.7;
        WriteSiteValues(perturbed, site);
    }

    // The driver file and output path are fixed, and `extra` goes last. For example,
    // Args(perturbed, {"--max-years", "3"}) gives spinup --par perturbed --drivers drivers
    // --out-par spun --max-years 3.
    std::vector<std::string> Args(const std::string& par, std::vector<std::string> extra) const {
        std::vector<std::string> args{"spinup", "--par",     par, "--drivers",
                                      drivers,  "--out-par", spun};
        args.insert(args.end(), extra.begin(), extra.end());
        return args;
    }

    // Members are initialised in declaration order. `dir` must precede `perturbed` and `spun`,
    // whose initialisers call dir.File, and `examples` must precede `drivers`.
    const std::string examples = std::string(TESMO_SOURCE_DIR) + "/examples/";
    const std::string drivers = examples + "newyork.drr";
    TempDir dir;
    const std::string perturbed = dir.File("perturbed.par");
    const std::string spun = dir.File("spun.par");
};

// Each case must end with the usage status and its own message, without the Ctrl-C notice a
// started spin-up prints. The cycle-days cases mark the limits: 0 is below 1, and 2000 exceeds the
// 1461 days the example record holds.
TEST_F(SpinupCli, RefusesOptionValuesItCannotUse) {
    struct Case {
        std::vector<std::string> extra;
        const char* message;
    };
    const Case cases[] = {
        {{"--pools", "CTS,Nope"}, "--pools Nope: 'Nope' is neither a state nor a named process"},
        {{"--pools", "CTS,CTS"}, "--pools CTS: named twice"},
        {{"--pools", "CTS,LAI"}, "give its tolerance with --tolerance LAI=VALUE"},
        {{"--pools", "CTS", "--tolerance", "N=0.1"}, "--tolerance N=0.1: no nitrogen pool"},
        {{"--tolerance", "Ch=1"}, "Ch is not among the watched pools"},
        {{"--tolerance", "C=0"}, "must be greater than 0"},
        {{"--tolerance", "C=x"}, "--tolerance"},
        {{"--max-years", "0"}, "--max-years: '0' must be greater than 0"},
        {{"--cycle-days", "0"}, "--cycle-days: '0' must be 1 or more"},
        {{"--cycle-days", "2000"}, "longer than the driver record (1461 days)"},
        {{"--max-years", "5"}, "The year limit (5) leaves no room"},
    };
    for (const Case& c : cases) {
        const CliResult r = RunInProcess(Args(perturbed, c.extra));
        EXPECT_EQ(r.status, cli::kExitUsage) << c.message;
        EXPECT_THAT(r.err, HasSubstr(c.message));
        EXPECT_THAT(r.err, Not(HasSubstr("Ctrl-C"))) << "refused before it starts";
    }
    // This is checked once after all the cases: no refused run created the output file.
    EXPECT_FALSE(std::filesystem::exists(spun));

    // Naming the driver file itself as --out-par is refused as well.
    const CliResult r =
        RunInProcess({"spinup", "--par", perturbed, "--drivers", drivers, "--out-par", drivers});
    EXPECT_EQ(r.status, cli::kExitUsage);
    EXPECT_THAT(r.err, HasSubstr("that is the driver file"));
}

// SpinupOptionsOf is called directly, without a process. A bare value covers every pool, N= covers
// the nitrogen pools and CTS= covers one pool, and the narrowest wins whatever the order. So CTP
// and LAI keep 2, CTS gets 7 and NTS gets 0.01.
TEST_F(SpinupCli, TolerancesApplyFromTheWidestToTheNarrowestWhateverTheOrder) {
    cli::SpinupArgs a;
    a.pools = {"CTP", "CTS", "NTS", "LAI"};
    a.tolerances = {"CTS=7", "N=0.01", "2"};
    const SpinupOptions o = cli::SpinupOptionsOf(a);
    ASSERT_EQ(o.pools.size(), 4u);
    EXPECT_EQ(o.pools[0].tolerance, 2);
    EXPECT_EQ(o.pools[1].tolerance, 7);
    EXPECT_EQ(o.pools[2].tolerance, 0.01);
    EXPECT_EQ(o.pools[3].tolerance, 2);
    EXPECT_EQ(cli::SpinupOptionsOf({}).pools[2].tolerance, 0.05);
}

// With 365-day cycles and a 3-year cap, the run stops after 3 cycles. It exits with the
// not-converged status and still writes both the states and the report.
TEST_F(SpinupCli, AtTheLimitWritesTheStatesReachedAndExitsThree) {
    const std::string report = dir.File("spinup.csv");
    const CliResult r = RunInProcess(
        Args(perturbed, {"--cycle-days", "365", "--max-years", "3", "--report", report}));
    EXPECT_EQ(r.status, cli::kExitNotConverged);
    EXPECT_THAT(r.err, HasSubstr("did not converge within 3 years; remaining drift: CTP "));
    EXPECT_THAT(r.err, HasSubstr("; CTS "));
    EXPECT_THAT(r.err, HasSubstr("(tolerance 0.5)"));
    EXPECT_THAT(r.err, HasSubstr("not converged, are written to " + spun));

    // The file holds the end of the last cycle, as the engine hands it back.
    SpinupOptions o;
    o.cycleDays = 365;
    o.maxYears = 3;
    const SpinupResult engine = RunSpinup(ReadSiteValues(perturbed), *ReadDriverSeries(drivers), o);
    ASSERT_EQ(engine.cycles.size(), 3u);
    const SiteValues written = ReadSiteValues(spun);
    for (int i = 1; i <= TheCatalogue().ModelDef.NumStates; ++i) {
        const double v = engine.site.stat[i].value;
        EXPECT_NEAR(written.stat[i].value, v, 1e-13 * std::fabs(v)) << i;
    }
    const SiteValues start = ReadSiteValues(perturbed);
    for (int i = 1; i <= TheCatalogue().ModelDef.NumParameters; ++i)
        EXPECT_EQ(written.par[i].value, start.par[i].value) << i;

#ifdef TESMO_PLOT_PROGRAM
    // The picture of the report, by tesmo-plot.
    setenv("TESMO_PLOT", TESMO_PLOT_PROGRAM, 1);
    const std::string png = dir.File("spinup.png");
    const CliResult drawn = RunInProcess(
        Args(perturbed, {"--cycle-days", "365", "--max-years", "2", "--plot", png, "-q"}));
    EXPECT_EQ(drawn.status, cli::kExitNotConverged) << drawn.err;
    EXPECT_EQ(ReadBytes(png).substr(1, 3), "PNG");
#endif

    const std::string csv = ReadBytes(report);
    EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 5);  // header, initial values, 3 cycles
    EXPECT_THAT(csv, Not(HasSubstr(",1,1,0\r\n")));          // no row marked converged
}

// Converging in 2 cycles after 8 years means each default cycle spans the whole 1461-day record,
// about 4 years.
TEST_F(SpinupCli, ConvergedFromTheExamplesOwnStates) {
    const CliResult r = RunInProcess(Args(examples + "newyork.par", {}));
    EXPECT_EQ(r.status, cli::kExitOk) << r.err;
    EXPECT_THAT(r.err, HasSubstr("converged after 8 years (2 cycles)"));
    EXPECT_THAT(r.out, HasSubstr("CTS "));
    EXPECT_TRUE(std::filesystem::exists(spun));
}

// The built program runs as a separate process so that SIGINT can be sent to it. A tolerance of
// 1e-12 keeps it from converging before the signal arrives.
TEST(SpinupProgram, CtrlCEndsAfterTheCycleAndWritesTheStatesReached) {
    TempDir dir;
    const std::string examples = std::string(TESMO_SOURCE_DIR) + "/examples/";
    const std::string spun = dir.File("spun.par");
    const int pid = StartProgram(
        dir, {"spinup", "--par", examples + "newyork.par", "--drivers", examples + "newyork.drr",
              "--out-par", spun, "--cycle-days", "365", "--tolerance", "1e-12"});
    ASSERT_GT(pid, 0);
    // The first line comes once Ctrl-C is taken over.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // The loop polls stderr every 20 ms for the Ctrl-C notice, for up to 30 seconds.
    while (ReadBytes(dir.File("stderr.txt")).find("Ctrl-C") == std::string::npos &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // A further 200 ms passes before the signal, so a cycle is under way; the run ends once that
    // cycle is finished.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    kill(pid, SIGINT);
    EXPECT_EQ(WaitProgram(pid), cli::kExitCancelled);
    const std::string err = ReadBytes(dir.File("stderr.txt"));
    EXPECT_THAT(err, HasSubstr("cancelled after "));
    EXPECT_THAT(err, HasSubstr("The states reached, not converged, are written to " + spun));
    EXPECT_NO_THROW(ReadSiteValues(spun));
}

}  // namespace
}  // namespace tesmo::testing
