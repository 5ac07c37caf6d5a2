// tesmo-cli's commands called in-process: option checks, the mapping of options to the run
// options, and the catalogue, processes and init-par commands.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>

#include "app/cli_fixture.h"
#include "exit_codes.h"
#include "fileio/driverseries.h"
#include "fileio/numtext.h"
#include "fileio/outputlock.h"
#include "fileio/paramfile.h"
#include "json_text.h"
#include "model/catalogue.h"
#include "model/catalogue_index.h"
#include "run/balance.h"
#include "run/calculateprocesses.h"
#include "run/run_fixture.h"
#include "run_command.h"
#include "support/realistic_site.h"
#include "support/sha256.h"

namespace tesmo::testing {
namespace {

using ::testing::HasSubstr;

// Each test gets a fresh temporary folder holding a 20-day realistic site, and an output path that
// no file occupies yet. Members are initialized in declaration order, so dir must stay above site
// and output, which are both built from it.
class CliCommands : public ::testing::Test {
  protected:
    // The run command most tests share: the fixture's site and output and a stop at day 11. Extra
    // options are appended after these, so the base options always come first.
    std::vector<std::string> RunArgs(std::vector<std::string> extra) const {
        std::vector<std::string> args{"run",   "--par", site.par, "--drivers", site.drivers,
                                      "--out", output,  "--stop", "11"};
        args.insert(args.end(), extra.begin(), extra.end());
        return args;
    }

    TempDir dir;
    SiteFiles site = WriteSite(dir, 20);
    std::string output = dir.File("site.out");
};

// Each case adds options to an otherwise good run and must be refused with the usage status and
// its message before any output file exists, since the fixture never creates one. Against the
// default step of 1 and days 1 to 11: 0.5 is below the step, 2.5 and 1.5 are not multiples of it,
// 20 exceeds the run length and an offset of 12 exceeds the simulation length.
TEST_F(CliCommands, RefusesOptionValuesTheRunCannotUse) {
    struct Case {
        std::vector<std::string> extra;
        const char* message;
    };
    // Symbol lookup is by exact case: 'wr' is refused here where 'Wr' is accepted in the run
    // options test, and 'Ca' is refused for --hold because it names a driver. --reset-every and
    // --reset are each refused without the other, as is --steady-percent without --steady-every.
    const Case cases[] = {
        {{"--output-step", "2.5"},
         "--output-step 2.5: Output time step must be a multiple of integrator time step. Output "
         "time step changed to current integrator time_step. \n"},
        {{"--output-step", "0.5"}, "Output time step is less than integrator time step."},
        {{"--output-step", "20"}, "Output time step is greater than run length."},
        {{"--discrete-step", "0.5"}, "Discrete time step is less than integrator time step."},
        {{"--discrete-step", "1.5"},
         "Discrete time step must be a multiple of integrator time step."},
        {{"--output-offset", "12"},
         "--output-offset 12: Output offset is greater than simulation length. \n"},
        {{"--output-offset", "2.5"}, "--output-offset: '2.5' is not a whole number"},
        {{"--start", "11"}, "the stop day must come after the start day"},
        {{"--start", "1,5"}, "--start: '1,5' is not a number"},
        {{"--time-step", "0"}, "--time-step: '0' must be greater than 0"},
        {{"--time-step", "nan"}, "is not a number"},
        {{"--hold", "Xyz"}, "--hold Xyz: Could not find symbol, Xyz in array."},
        {{"--hold", "Ca"}, "Could not find symbol, Ca in array."},  // a driver, not a state
        {{"--reset-every", "5", "--reset", "wr"}, "Could not find symbol, wr in array."},
        {{"--reset-every", "0", "--reset", "Wr"}, "--reset-every: '0' must be 1 or more"},
        {{"--reset-every", "5"}, "mark the states to reset with --reset SYMBOL"},
        {{"--reset", "Wr"}, "reset only with --reset-every"},
        {{"--steady-percent", "0.1"}, "--steady-every"},
        {{"--steady-percent", "-1", "--steady-every", "5"}, "must be 0 or more"},
        {{"--repeat-drivers-every", "x"}, "is not a whole number"},
        {{"--balance-tolerance", "P=1e-3"},
         "--balance-tolerance P=1e-3: the element is C (carbon), N (nitrogen) or W (water)"},
        {{"--balance-tolerance", "C=-1e-3"}, "--balance-tolerance: '-1e-3' must be 0 or more"},
        {{"--balance-tolerance", "water=x"}, "--balance-tolerance: 'x' is not a number"},
        {{"--bogus"}, "--bogus"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extra.front());
        const CliResult r = RunInProcess(RunArgs(c.extra));
        EXPECT_EQ(r.status, cli::kExitUsage);
        EXPECT_THAT(r.err, HasSubstr(c.message));
        EXPECT_FALSE(std::filesystem::exists(output)) << "a refused run must not touch the output";
    }
    // Naming the parameter or driver file as the output must be refused with that input's bytes
    // unchanged; the loop takes the fixture's strings by address so each pass uses them directly.
    for (const std::string* input : {&site.par, &site.drivers}) {
        const std::string before = ReadBytes(*input);
        const CliResult r = RunInProcess(
            {"run", "--par", site.par, "--drivers", site.drivers, "--out", *input, "--stop", "11"});
        EXPECT_EQ(r.status, cli::kExitUsage);
        EXPECT_THAT(r.err, HasSubstr("the run would overwrite it"));
        EXPECT_EQ(ReadBytes(*input), before);
    }
    // Without --stop there is no run length, so even an otherwise complete command is a usage
    // error.
    const CliResult noStop =
        RunInProcess({"run", "--par", site.par, "--drivers", site.drivers, "--out", output});
    EXPECT_EQ(noStop.status, cli::kExitUsage);
    EXPECT_THAT(noStop.err, HasSubstr("--stop"));
}

// ApplyRunArgs is called directly, without parsing a command line. With only the stop given, every
// other setting takes its default: start day 1, all steps 1, no offset, a normal run, and the
// balance checked with relative tolerances of 1e-8 for carbon and nitrogen and 1e-6 for water.
TEST_F(CliCommands, OptionsBecomeTheRunOptions) {
    cli::RunArgs a;
    a.stop = "3651";
    RunSettings m;
    // ApplyRunArgs writes the Reset and HoldConstant marks asked for by --reset and --hold into
    // these catalogue states.
    statearray marks = TheCatalogue().stat;
    cli::ApplyRunArgs(a, m, marks);
    EXPECT_EQ(m.StartTime, 1);
    EXPECT_EQ(m.StopTime, 3651);
    EXPECT_TRUE(m.RunOptions.NormalRun);
    EXPECT_EQ(m.RunOptions.TimeStep, 1);
    EXPECT_EQ(m.RunOptions.DiscreteStep, 1);
    EXPECT_EQ(m.RunOptions.OutputStep, 1);
    EXPECT_EQ(m.RunOptions.OutputOffset, 0);
    EXPECT_FALSE(m.RunOptions.OutputEndOnly || m.RunOptions.AppendOutput);
    EXPECT_TRUE(m.RunOptions.UseRunTime);
    EXPECT_EQ(m.RunOptions.InitialDriveTime, 1);
    EXPECT_FALSE(m.RunOptions.RepeatDrivers || m.RunOptions.ResetStates || m.RunOptions.RunToSS);
    EXPECT_TRUE(m.Balance.enabled);
    EXPECT_EQ(m.Balance.tolerances.relative, (std::array<double, 3>{1e-8, 1e-8, 1e-6}));

    // With every option set: a given initial drive time turns UseRunTime off, and with repeating,
    // resetting and the steady-state options set NormalRun is off.
    a.start = "0";
    a.timeStep = "0.5";
    a.outputOffset = "10";
    a.endOnly = true;
    a.append = true;
    a.initialDriveTime = "100";
    a.repeatEvery = "365";
    a.resetEvery = "730";
    a.reset = {"Wr", "Cl"};
    a.hold = {"Nnh4"};
    a.steadyPercent = "0.1";
    a.steadyEvery = "365";
    // Bare values and named elements mix: in C, N, W order the result is 1e-6, 0, 1e-4, with 'w'
    // and 'Nitrogen' both accepted as element names.
    a.balanceTolerance = {"1e-6", "w=1e-4", "Nitrogen=0"};
    // A fresh RunSettings, so nothing from the first call carries over; marks, in contrast, keeps
    // what the first call left.
    RunSettings s;
    cli::ApplyRunArgs(a, s, marks);
    const TRunOptions& o = s.RunOptions;
    EXPECT_EQ(s.StartTime, 0);
    EXPECT_EQ(o.TimeStep, 0.5);
    EXPECT_EQ(o.DiscreteStep, 0.5);  // unset steps follow the time step
    EXPECT_EQ(o.OutputStep, 0.5);
    EXPECT_EQ(o.OutputOffset, 10);
    EXPECT_TRUE(o.OutputEndOnly);
    EXPECT_TRUE(o.AppendOutput);
    EXPECT_FALSE(o.UseRunTime);
    EXPECT_EQ(o.InitialDriveTime, 100);
    EXPECT_FALSE(o.NormalRun);
    EXPECT_TRUE(o.RepeatDrivers);
    EXPECT_EQ(o.RepeatDriveTime, 365);
    EXPECT_TRUE(o.ResetStates);
    EXPECT_EQ(o.ResetStateTime, 730);
    EXPECT_TRUE(o.RunToSS);
    // A steady percent of 0.1 becomes a criterion of 0.1 / 100 = 0.001.
    EXPECT_DOUBLE_EQ(o.SSCriteria, 0.001);
    EXPECT_EQ(o.SSTime, 365);
    EXPECT_EQ(s.Balance.tolerances.relative, (std::array<double, 3>{1e-6, 0, 1e-4}));
    // Only the states named by --reset and --hold are marked; Cf and Wr stand for the unmarked
    // rest.
    EXPECT_TRUE(marks[st::Wr].Reset && marks[st::Cl].Reset && !marks[st::Cf].Reset);
    EXPECT_TRUE(marks[st::Nnh4].HoldConstant && !marks[st::Wr].HoldConstant);

    a.useRunTime = true;  // the initial drive time then only says where repeats return
    RunSettings r;
    cli::ApplyRunArgs(a, r, marks);
    EXPECT_TRUE(r.RunOptions.UseRunTime);
    EXPECT_EQ(r.RunOptions.InitialDriveTime, 100);
}

// Days 1 to 11 with an output step of 1 give 11 rows, and 11 - 1 = 10 days simulated. When
// standard error is not a terminal the report holds no carriage return, so no progress bar, and
// the three closure lines end it.
TEST_F(CliCommands, RunReportsWhatItDidUnlessQuiet) {
    CliResult r = RunInProcess(RunArgs({}));
    EXPECT_EQ(r.status, cli::kExitOk);
    EXPECT_THAT(r.err, HasSubstr("11 rows written to " + output + "; 10 days simulated in "));
    EXPECT_THAT(r.err, HasSubstr("days/s)"));
    EXPECT_THAT(r.err, ::testing::Not(HasSubstr("\r")));  // no bar when not a terminal
    // The three closures, after the summary line.
    EXPECT_THAT(r.err, ::testing::ContainsRegex("days/s\\)\n"
                                                "Carbon closure [^\n]+ g C m-2 \\([^\n]+\n"
                                                "Nitrogen closure [^\n]+\n"
                                                "Water closure [^\n]+ mm H2O [^\n]+\n$"));
    // The 20-day driver file covers the stop at day 11 and the balance closes, so no warning of
    // any kind.
    EXPECT_THAT(r.err, ::testing::Not(HasSubstr("warning")));

    // As a terminal, standard error gets the bar redrawn with carriage returns; at the end it is
    // full, 30 marks for 11 of 11 days.
    r = RunInProcess(RunArgs({}), /*errIsTerminal=*/true);
    EXPECT_EQ(r.status, cli::kExitOk);
    EXPECT_THAT(r.err, HasSubstr("\r100% [##############################] days 11 of 11"));
    EXPECT_THAT(r.err, HasSubstr("elapsed 0:0"));
    EXPECT_THAT(r.err, HasSubstr("remaining"));

    // --quiet silences the bar and the report alike, while the output still gets its 11 rows.
    r = RunInProcess(RunArgs({"--quiet"}), /*errIsTerminal=*/true);
    EXPECT_EQ(r.status, cli::kExitOk);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(OutputTimes(output).size(), 11u);
}

// The end of a run's report on a balance that went beyond its tolerance: the warning came from
// the run; the closure lines come unless quiet, the error and exit status 1 only when strict.
TEST(CliBalance, StrictMakesABrokenBalanceAnError) {
    // The balance's calls follow a run's order for one step: Start on the first day's states,
    // AfterIntegration and AfterEvaluation for the step from day 1 to 2, and only then Report.
    MassBalance balance;
    statearray states = TheCatalogue().stat;
    const DriverTable drivers = TheCatalogue().drive;
    balance.Start(states, 1);
    states[st::Cl].value = 1;  // carbon from nowhere in the step to day 2
    balance.AfterIntegration(states, drivers, 1, 2);
    balance.AfterEvaluation(states, TheCatalogue().proc, false, 1, 2);
    const BalanceReport broken = balance.Report();
    ASSERT_TRUE(broken.Broken());

    const std::string error =
        "tesmo-cli: the mass balance does not close (--strict-balance): Carbon beyond its "
        "tolerance from day 2\n";
    // Quiet drops only the closure lines and strict adds only the error line and the failure
    // status, so each of the four combinations has its own expected text; BalanceLines gives the
    // closure lines the report prints.
    const struct {
        bool quiet, strict;
        int status;
        std::string err;
    } cases[] = {
        {false, false, cli::kExitOk, BalanceLines(broken)},
        {false, true, cli::kExitFailed, BalanceLines(broken) + error},
        {true, true, cli::kExitFailed, error},
        {true, false, cli::kExitOk, ""},
    };
    for (const auto& c : cases) {
        std::ostringstream err;
        EXPECT_EQ(cli::ReportBalance(broken, c.quiet, c.strict, err), c.status);
        EXPECT_EQ(err.str(), c.err);
    }
    // With no report at all there is nothing to print or fail on, even when strict.
    std::ostringstream none;
    EXPECT_EQ(cli::ReportBalance(std::nullopt, false, true, none), cli::kExitOk);
    EXPECT_EQ(none.str(), "");
}

// The lines of a file, each with its line end.
std::vector<std::string> LinesWithEnds(const std::string& bytes) {
    std::vector<std::string> lines;
    for (std::size_t a = 0, b; (b = bytes.find('\n', a)) != std::string::npos; a = b + 1)
        lines.push_back(bytes.substr(a, b + 1 - a));
    return lines;
}

// Concatenates the lines unchanged, so Joined(LinesWithEnds(x)) gives x back whenever x ends with
// '\n'.
std::string Joined(const std::vector<std::string>& lines) {
    std::string bytes;
    for (const auto& line : lines)
        bytes += line;
    return bytes;
}

// Each case damages the parameter file or prepares or locks the output, runs, and checks status
// and message; a renamed state only warns and the run goes on, while every other case fails with
// status 1.
TEST_F(CliCommands, DamagedInputIsRefusedAndOtherNamesWarned) {
    const std::vector<std::string> par = LinesWithEnds(ReadBytes(site.par));
    const Catalogue& m = TheCatalogue();
    auto name = [&](int i) { return std::string(m.stat[i].name.substr(0, 25)); };
    // Two header lines and one data row, each ending in CRLF, standing for an earlier run's
    // output.
    const std::string rows = "names\r\nunits\r\n1 2 3\r\n";
    struct Case {
        const char* what;
        std::string parBytes;  // "" keeps the good file
        std::string outBytes;  // "" leaves no output file before the run
        bool lockOutput;       // another run holds the output file
        std::string out;       // the output file
        bool append;
        int status;
        std::string message;
    };
    auto withLine = [&](std::size_t k, const std::string& line) {
        auto lines = par;
        lines[k] = line;
        return Joined(lines);
    };
    auto without = [&](std::size_t k) {
        auto lines = par;
        lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(k));
        return Joined(lines);
    };
    const Case cases[] = {
        {"a renamed state", withLine(1, PadRight("leaf carbon", 25) + par[1].substr(25)), "", false,
         output, false, 0,
         "tesmo-cli: warning: " + site.par + ", line 2: name 'leaf carbon', expected '" + name(1) +
             "'\ntesmo-cli: warning: " + site.par +
             ": the values are taken by their position in the file\n"},
        {"a deleted state", without(6), "", false, output, false, 1,
         "cannot read the parameter file: expected '" + name(6) + "' at line 7, found '" + name(7) +
             "'"},
        {"a cut parameter file", Joined({par.begin(), par.begin() + 100}), "", false, output, false,
         1, "cannot read the parameter file: File ends early (" + site.par + ", line 101)"},
        {"an output file in use", "", rows, true, output, false, 1,
         "the run failed: The output file is in use by another run (" + output + ")"},
        {"appending after a partial row", "", rows + "4 5", false, output, true, 1,
         std::string("the run failed: ") + kOutputEndsInsideRow + " (" + output + ", line 4)"},
        {"an output folder that is not there", "", "", false, dir.File("no/x.out"), false, 1,
         "the run failed: The output file's folder does not exist: " + dir.File("no")},
    };
    // Read once so each case can restore the good file, which the renamed, deleted and cut cases
    // would otherwise leave damaged for the next.
    const std::string goodPar = ReadBytes(site.par);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteBytes(site.par, c.parBytes.empty() ? goodPar : c.parBytes);
        // No output file is left from the case before.
        std::filesystem::remove(output);
        if (!c.outBytes.empty()) WriteBytes(output, c.outBytes);
        // An exclusive flock held on the test's own descriptor stands for another run; LOCK_NB
        // makes a lock that cannot be taken fail the test at once instead of blocking.
        const int holder = c.lockOutput ? ::open(output.c_str(), O_RDONLY) : -1;
        if (c.lockOutput) {
            ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
        }
        std::vector<std::string> args{"run",   "--par", site.par, "--drivers", site.drivers,
                                      "--out", c.out,   "--stop", "11"};
        if (c.append) args.push_back("--append");
        const CliResult r = RunInProcess(args);
        // Closing the descriptor releases the lock before the next case.
        if (holder >= 0) ::close(holder);
        EXPECT_EQ(r.status, c.status);
        EXPECT_THAT(r.err, HasSubstr(c.message));
        // Only where an output existed before the run can its bytes be compared.
        if (!c.outBytes.empty()) {
            EXPECT_EQ(ReadBytes(output), c.outBytes);  // the refused run left it alone
        }
    }
}

// A 3-day driver file against a stop at day 11 still runs to the end with the last row held,
// writing all 11 rows, but warns; the fixture's 20-day site gives no warning.
TEST_F(CliCommands, WarnsWhereTheDriverDataEndBeforeTheStop) {
    // A second folder, so the fixture's site files stay as they are.
    TempDir other;
    const SiteFiles shortSite = WriteSite(other, 3);
    const CliResult r = RunInProcess({"run", "--par", shortSite.par, "--drivers", shortSite.drivers,
                                      "--out", output, "--stop", "11"});
    EXPECT_EQ(r.status, cli::kExitOk);
    EXPECT_THAT(r.err, HasSubstr("tesmo-cli: warning: The driver data end at day 3; their last "
                                 "row holds from there to the end of the run.\n"));
    EXPECT_EQ(OutputTimes(output).size(), 11u);

    EXPECT_THAT(RunInProcess(RunArgs({})).err, ::testing::Not(HasSubstr("warning")));
}

// Unlike a refused option, a driver file that cannot be read fails the run with the failure
// status, and the earlier output keeps its bytes: a header with no data rows, and a row of three
// values, too few for the drivers.
TEST_F(CliCommands, ADamagedOrEmptyDriverFileLeavesTheOutputAlone) {
    WriteBytes(output, "results of an earlier run");
    const struct {
        std::string text;
        const char* message;
    } cases[] = {
        {"names\r\nunits\r\n", "the run failed: Driver file has no data rows ("},
        {"names\r\nunits\r\n1 2 3\r\n", "the run failed: Missing value ("},
    };
    for (const auto& c : cases) {
        WriteBytes(site.drivers, c.text);
        const CliResult r = RunInProcess(RunArgs({}));
        EXPECT_EQ(r.status, cli::kExitFailed);
        EXPECT_THAT(r.err, HasSubstr(c.message));
        EXPECT_EQ(ReadBytes(output), "results of an earlier run");
    }
}

// Each command's help goes to standard output with success; its own name and more than 300 bytes
// stand for a real text. The run help must also name each listed option, and no arguments at all
// is a usage error.
TEST_F(CliCommands, HelpExplainsEveryCommand) {
    for (const char* command : {"run", "catalogue", "processes", "init-par"}) {
        SCOPED_TRACE(command);
        const CliResult r = RunInProcess({command, "--help"});
        EXPECT_EQ(r.status, cli::kExitOk);
        EXPECT_THAT(r.out, HasSubstr(command));
        EXPECT_GT(r.out.size(), 300u);
    }
    const CliResult run = RunInProcess({"run", "--help"});
    for (const char* option : {"--par",           "--drivers",
                               "--out",           "--start",
                               "--stop",          "--time-step",
                               "--discrete-step", "--output-step",
                               "--output-offset", "--end-only",
                               "--append",        "--initial-drive-time",
                               "--use-run-time",  "--repeat-drivers-every",
                               "--reset-every",   "--reset",
                               "--hold",          "--steady-percent",
                               "--steady-every",  "--quiet"}) {
        EXPECT_THAT(run.out, HasSubstr(option));
    }
    const CliResult none = RunInProcess({});
    EXPECT_EQ(none.status, cli::kExitUsage);
}

// The text listing gives each kind's count; the regexes check that entry 1 of the states is Cf and
// entry 1 of the processes is dCfdt.
TEST_F(CliCommands, CatalogueListsEveryEntryInFileOrder) {
    const CliResult text = RunInProcess({"catalogue"});
    EXPECT_EQ(text.status, cli::kExitOk);
    EXPECT_THAT(text.out, HasSubstr("Kelvra Tesmo 6.4.4.1"));
    EXPECT_THAT(text.out, HasSubstr("Drivers (18)"));
    EXPECT_THAT(text.out, HasSubstr("State variables (61)"));
    EXPECT_THAT(text.out, HasSubstr("Processes (208;"));
    EXPECT_THAT(text.out, HasSubstr("Parameters (112)"));
    EXPECT_THAT(text.out, ::testing::ContainsRegex("\n +1  Cf +[A-Za-z]"));
    EXPECT_THAT(text.out, ::testing::ContainsRegex("\n +1  dCfdt .*groundt-1 +0 +0\n"));

    const CliResult json = RunInProcess({"catalogue", "--json"});
    EXPECT_EQ(json.status, cli::kExitOk);
    // Each JSON entry carries one "index" key, so counting its occurrences counts the entries: 18
    // + 61 + 208 + 112 = 399.
    std::size_t entries = 0;
    for (auto pos = json.out.find("\"index\""); pos != std::string::npos;
         pos = json.out.find("\"index\"", pos + 1)) {
        ++entries;
    }
    EXPECT_EQ(entries, 18u + 61 + 208 + 112);
    EXPECT_THAT(json.out, HasSubstr("{\"index\": 1, \"symbol\": \"dCfdt\""));
    EXPECT_THAT(json.out, HasSubstr("\"numParams\": "));
    EXPECT_THAT(json.out, HasSubstr("\"timeUnit\": \"days\""));
}

// Every file layout hangs on the catalogue, so any change to a symbol, name, units, position,
// count, category or parameter owner must be meant: such a change updates this digest and says
// so in its commit.
TEST_F(CliCommands, CatalogueIsUnchanged) {
    // The digest covers the whole JSON text, so a change to its layout or number format changes it
    // as surely as a change to an entry.
    const CliResult json = RunInProcess({"catalogue", "--json"});
    ASSERT_EQ(json.status, cli::kExitOk);
    EXPECT_EQ(Sha256Hex(json.out),
              "26b4cee247c2b03186193c95cf40ccfc40765febe0b229bc0f0a3bd7b94baa1d");
}

TEST(JsonText, EscapesQuotesBackslashesAndControlCharacters) {
    EXPECT_EQ(cli::JsonString("g C m-2"), "\"g C m-2\"");
    EXPECT_EQ(cli::JsonString("a\"b\\c"), "\"a\\\"b\\\\c\"");
    EXPECT_EQ(cli::JsonString("\r\n\t\x01"), "\"\\r\\n\\t\\u0001\"");
    EXPECT_EQ(cli::JsonNumber(1.5e-7), "1.5E-7");
    EXPECT_EQ(cli::JsonNumber(1.0 / 0.0), "null");
}

// Process values computed here with CalculateProcesses at time 5 must match what the processes
// command prints for the same files, as FormatGeneral gives them with 15; the driver check
// confirms that time 5 picked day 5's drivers.
TEST_F(CliCommands, ProcessesAreThoseOfTheParameterEditorsCalculation) {
    SiteValues values = ReadSiteValues(site.par);
    RunSettings runSettings;
    runSettings.StartTime = 1;
    runSettings.StopTime = 2;
    EquationTables m;
    CalculateProcesses(*ReadDriverSeries(site.drivers), runSettings, 5, values.par, values.stat,
                       m.drive, m.proc);
    EXPECT_EQ(m.drive[drv::Ca].value, CaOfDay(5));

    const CliResult text =
        RunInProcess({"processes", "--par", site.par, "--drivers", site.drivers, "--time", "5"});
    EXPECT_EQ(text.status, cli::kExitOk);
    EXPECT_THAT(text.out, HasSubstr("Processes at time 5 (days)"));
    // Entries from the first to the last, 1 and 208, with some between; each line holds the index,
    // two spaces, the symbol, padding, and the value followed by two spaces.
    for (const int i : std::vector<int>{1, st::Wr, pr::Ps, pr::ET, 208}) {
        EXPECT_THAT(text.out, ::testing::ContainsRegex("\n +" + std::to_string(i) + "  " +
                                                       std::string(m.proc[i].symbol) + " +" +
                                                       FormatGeneral(m.proc[i].value, 15) + "  "))
            << m.proc[i].symbol;
    }
    const CliResult json = RunInProcess(
        {"processes", "--par", site.par, "--drivers", site.drivers, "--time", "5", "--json"});
    EXPECT_EQ(json.status, cli::kExitOk);
    EXPECT_THAT(json.out,
                HasSubstr("{\"index\": 208, \"symbol\": \"" + std::string(m.proc[208].symbol) +
                          "\", \"value\": " + FormatGeneral(m.proc[208].value, 15)));

    // A missing driver file fails with both the error line and the file-not-found reason on
    // standard error.
    const CliResult missing =
        RunInProcess({"processes", "--par", site.par, "--drivers", dir.File("none.drr")});
    EXPECT_EQ(missing.status, cli::kExitFailed);
    EXPECT_THAT(missing.err, HasSubstr("Cannot read driver file. File does not exist."));
    EXPECT_THAT(missing.err, HasSubstr("File not found"));
}

// A fresh template reads back with every state and parameter 0; an existing file keeps its bytes
// unless --force is given. With --force the file has 1 + 61 + 112 + 1 = 175 CRLF lines.
TEST_F(CliCommands, InitParWritesABlankTemplateAndKeepsExistingFiles) {
    const std::string file = dir.File("new.par");
    CliResult r = RunInProcess({"init-par", file});
    EXPECT_EQ(r.status, cli::kExitOk);
    const SiteValues m = ReadSiteValues(file);
    for (int i = 1; i <= 61; ++i)
        EXPECT_EQ(m.stat[i].value, 0);
    for (int i = 1; i <= 112; ++i)
        EXPECT_EQ(m.par[i].value, 0);
    EXPECT_EQ(m.residual, 999);  // a residual of 0 reads as 999

    WriteBytes(file, "precious");
    r = RunInProcess({"init-par", file});
    EXPECT_EQ(r.status, cli::kExitFailed);
    EXPECT_THAT(r.err, HasSubstr("already exists; give --force"));
    EXPECT_EQ(ReadBytes(file), "precious");

    r = RunInProcess({"init-par", "--force", file});
    EXPECT_EQ(r.status, cli::kExitOk);
    EXPECT_EQ(SplitCrlf(ReadBytes(file)).size(), 1u + 61 + 112 + 1);
}

}  // namespace
}  // namespace tesmo::testing
