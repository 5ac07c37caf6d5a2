// tesmo-cli ensemble and sensitivity end to end: the same files for any number of threads and
// for shards merged, the NetCDF file holding the CSV's numbers, failed members in the status
// table, fail-fast, refused arguments, and the tables of the three sensitivity methods.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <netcdf.h>

#include <cmath>
#include <map>

#include "app/cli_fixture.h"
#include "fileio/numtext.h"

namespace tesmo::testing {
namespace {

using ::testing::HasSubstr;

// Reads the whole file and splits it on '\n', dropping a trailing '\r' from each line so CRLF and
// LF files compare alike. A final newline gives no empty last entry: "a\r\nb\r\n" becomes {"a",
// "b"}. Blank lines in the middle are kept.
std::vector<std::string> Lines(const std::string& path) {
    std::vector<std::string> lines;
    std::istringstream in(ReadBytes(path));
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// Each test gets a fresh temporary directory holding a site and a five-member design with columns
// mF and Wr. Members are numbered 1 to 5 in row order, so the row "0,150" is member 3.
class EnsembleCli : public ::testing::Test {
  protected:
    void SetUp() override {
        // Member 3 has no foliage density, which fails its run on the first day.
        WriteBytes(design, "mF,Wr\n50,150\n44,120\n0,150\n57.5,200\n48,90\n");
    }

    // Builds the usual ensemble command, with NEP, ET and the maximum of LAI as outputs and -q.
    // The extra arguments go at the end, so a test can add --jobs, --shard or --fail-fast. The
    // result is returned without any check.
    CliResult Ensemble(const std::string& out, std::vector<std::string> more = {}) {
        std::vector<std::string> args = {"ensemble",       "--par",    site.par, "--drivers",
                                         site.drivers,     "--design", design,   "--outputs",
                                         "NEP,ET,LAI:max", "--out",    out,      "-q"};
        args.insert(args.end(), more.begin(), more.end());
        return RunInProcess(args);
    }

    // Declared before site and design because members are initialised in declaration order, and
    // both of those are built from dir.
    TempDir dir;
    SiteFiles site = WriteSite(dir, 400);
    std::string design = dir.File("members.csv");
};

// A status table is named from the stem of --out plus ".status.csv", so the .nc pass overwrites
// the status files of the .csv pass. The .nc pass compares them again on their own.
TEST_F(EnsembleCli, TheSameFilesOnAnyNumberOfThreadsAndFromMergedShards) {
    for (const std::string ext : {".csv", ".nc"}) {
        SCOPED_TRACE(ext);
        const std::string one = dir.File("one" + ext);
        const std::string two = dir.File("two" + ext);
        // The run with one job and the run with two must give byte-identical results and status
        // tables, so the order of the output cannot depend on which thread finishes first.
        ASSERT_EQ(Ensemble(one, {"--jobs", "1"}).status, 0);
        ASSERT_EQ(Ensemble(two, {"--jobs", "2"}).status, 0);
        EXPECT_EQ(ReadBytes(one), ReadBytes(two));
        EXPECT_EQ(ReadBytes(dir.File("one.status.csv")), ReadBytes(dir.File("two.status.csv")));

        // Shards given out of order; the failed member is in the second.
        const std::string s1 = dir.File("s1" + ext), s2 = dir.File("s2" + ext);
        // The shards also differ in their --jobs setting. Merged, they must still equal the
        // unsharded single-job run byte for byte.
        ASSERT_EQ(Ensemble(s2, {"--shard", "2/2"}).status, 0);
        ASSERT_EQ(Ensemble(s1, {"--shard", "1/2", "--jobs", "1"}).status, 0);
        const std::string merged = dir.File("merged" + ext);
        // The merge is given s2 before s1 and must still write members in member order. Its
        // summary counts all five members across both shards.
        const CliResult m = RunInProcess({"ensemble", "merge", s2, s1, "--out", merged});
        ASSERT_EQ(m.status, 0) << m.err;
        EXPECT_THAT(m.err, HasSubstr("5 members: 4 ok, 1 failed"));
        EXPECT_EQ(ReadBytes(merged), ReadBytes(one));
        EXPECT_EQ(ReadBytes(dir.File("merged.status.csv")), ReadBytes(dir.File("one.status.csv")));

        // A shard given twice holds members twice; one left out leaves a gap.
        const std::string bad = dir.File("bad" + ext);
        // Listing s1 twice repeats its members, and s2 on its own leaves members missing. Both
        // refusals exit with 1 rather than 2, and neither may create the output file.
        EXPECT_EQ(RunInProcess({"ensemble", "merge", s1, s1, "--out", bad}).status, 1);
        EXPECT_EQ(RunInProcess({"ensemble", "merge", s2, "--out", bad}).status, 1);
        EXPECT_FALSE(std::filesystem::exists(bad));
    }
}

// Built by hand rather than through Ensemble so that -q is left off and the summary reaches
// stderr. ET is also left out, so only NEP and LAI:max are asked for.
TEST_F(EnsembleCli, TheStatusTableAndTheResultsOfAFailedMember) {
    const CliResult r =
        RunInProcess({"ensemble", "--par", site.par, "--drivers", site.drivers, "--design", design,
                      "--outputs", "NEP,LAI:max", "--out", dir.File("r.csv")});
    ASSERT_EQ(r.status, 0) << r.err;
    // Without --fail-fast every member runs, which is why the count of members not run is 0 and
    // the exit status is still 0 with a member failed.
    EXPECT_THAT(r.err, HasSubstr("5 members: 4 ok, 1 failed, 0 not run"));
    EXPECT_THAT(r.err, HasSubstr("first failure: member 3: Floating point division by zero"));

    const std::vector<std::string> status = Lines(dir.File("r.status.csv"));
    // Holds a header plus one row for each of the five members, failed ones included.
    ASSERT_EQ(status.size(), 6u);
    EXPECT_EQ(status[0], "member,status,message,mF,Wr");
    EXPECT_EQ(status[1], "1,ok,,50,150");
    // The message is quoted as a CSV field and carries more detail after " (". The member's design
    // values follow after the message, so the line ends with the closing quote and then 0,150.
    EXPECT_THAT(status[3], ::testing::StartsWith("3,failed,\"Floating point division by zero ("));
    EXPECT_THAT(status[3], ::testing::EndsWith("\",0,150"));

    const std::vector<std::string> results = Lines(dir.File("r.csv"));
    EXPECT_EQ(results[0], "member,year,symbol,value");
    // Counts result rows by their first field, the member number. A failed member must add no
    // rows, and two ok members must have the same number of rows.
    std::map<std::string, int> rowsPerMember;
    for (std::size_t i = 1; i < results.size(); ++i)
        ++rowsPerMember[results[i].substr(0, results[i].find(','))];
    EXPECT_EQ(rowsPerMember.count("3"), 0u);
    EXPECT_EQ(rowsPerMember.size(), 4u);
    EXPECT_EQ(rowsPerMember["1"], rowsPerMember["5"]);

    // --fail-fast: the members after the failure are not run, and the exit status says so.
    const CliResult ff = Ensemble(dir.File("ff.csv"), {"--fail-fast"});
    // The same failure that left the exit status at 0 without --fail-fast makes it 1 here.
    EXPECT_EQ(ff.status, 1);
    EXPECT_THAT(ff.err, HasSubstr("stopped at the first failure"));
    const std::vector<std::string> ffStatus = Lines(dir.File("ff.status.csv"));
    // Index 4 is member 4 because index 0 is the header. The members after the failed member 3 are
    // listed as not run, with an empty message.
    EXPECT_THAT(ffStatus[4], ::testing::StartsWith("4,not run,,"));
    EXPECT_THAT(ffStatus[5], ::testing::StartsWith("5,not run,,"));
}

TEST_F(EnsembleCli, TheNetCdfFileHoldsTheNumbersOfTheCsv) {
    ASSERT_EQ(Ensemble(dir.File("r.csv")).status, 0);
    ASSERT_EQ(Ensemble(dir.File("r.nc")).status, 0);

    // member,year,symbol,value -> value by (member, year, symbol)
    std::map<std::tuple<int, int, std::string>, double> csv;
    for (const std::string& line : Lines(dir.File("r.csv"))) {
        std::istringstream in(line);
        std::string member, year, symbol, value;
        std::getline(in, member, ',');
        std::getline(in, year, ',');
        std::getline(in, symbol, ',');
        std::getline(in, value);
        // The header line is the only one whose first field is "member".
        if (member == "member") continue;
        csv[{std::stoi(member), std::stoi(year), symbol}] = *ParseNumber(value);
    }

    int nc = 0, memberDim = 0, yearDim = 0;
    ASSERT_EQ(nc_open(dir.File("r.nc").c_str(), NC_NOWRITE, &nc), NC_NOERR);
    std::size_t members = 0, years = 0;
    nc_inq_dimid(nc, "member", &memberDim);
    nc_inq_dimid(nc, "year", &yearDim);
    nc_inq_dimlen(nc, memberDim, &members);
    nc_inq_dimlen(nc, yearDim, &years);
    ASSERT_EQ(members, 5u);
    ASSERT_GE(years, 2u);
    for (const std::string symbol : {"NEP", "ET", "LAI"}) {
        int var = 0;
        ASSERT_EQ(nc_inq_varid(nc, symbol.c_str(), &var), NC_NOERR) << symbol;
        // Each variable is read as a members × years grid with member as the slower index, so
        // member m and year y sit at m*years+y. With 2 years, member 3 in year 2 is index 2*2+1 =
        // 5.
        std::vector<double> values(members * years);
        ASSERT_EQ(nc_get_var_double(nc, var, values.data()), NC_NOERR) << symbol;
        for (std::size_t m = 0; m < members; ++m) {
            for (std::size_t y = 0; y < years; ++y) {
                const double v = values[m * years + y];
                // The loop indices start at 0, but members and years in the CSV start at 1.
                const auto at = csv.find({int(m) + 1, int(y) + 1, symbol});
                // m == 2 is member 3, the failed one. Its cells are NaN in the NetCDF file, and it
                // has no rows in the CSV.
                if (m == 2) {
                    EXPECT_TRUE(std::isnan(v)) << "the failed member has no values";
                    EXPECT_EQ(at, csv.end());
                } else {
                    ASSERT_NE(at, csv.end()) << symbol << " member " << m + 1;
                    // This is an exact comparison, so the CSV text must carry enough digits to
                    // read back to the same double that the NetCDF file holds.
                    EXPECT_EQ(v, at->second) << symbol << " member " << m + 1;
                }
            }
        }
    }
    nc_close(nc);
}

// Each case adds arguments to a base that names only the site. It must exit with 2 and name the
// offending option or value on stderr.
TEST_F(EnsembleCli, RefusesArgumentsThatCannotWork) {
    const std::vector<std::string> base = {"ensemble", "--par", site.par, "--drivers",
                                           site.drivers};
    struct Case {
        std::vector<std::string> more;
        const char* says;
    };
    // The cases cover: no --out, an unknown extension, no design, both --design and --sample, lhs
    // without --n, an unsupported sampler, an unknown free parameter, a shard beyond its count,
    // --out naming the design file, and an unsupported aggregate.
    const std::vector<Case> cases = {
        {{"--design", design}, "--out is required"},
        {{"--design", design, "--out", dir.File("r.txt")}, "--out"},
        {{"--out", dir.File("r.csv")}, "--design"},
        {{"--design", design, "--sample", "lhs", "--out", dir.File("r.csv")}, "--design"},
        {{"--sample", "lhs", "--free", "mF", "--out", dir.File("r.csv")}, "--n"},
        {{"--sample", "halton", "--n", "4", "--free", "mF", "--out", dir.File("r.csv")}, "halton"},
        {{"--sample", "lhs", "--n", "4", "--free", "nosuch", "--out", dir.File("r.csv")}, "nosuch"},
        {{"--design", design, "--shard", "3/2", "--out", dir.File("r.csv")}, "3/2"},
        {{"--design", design, "--out", design}, "overwrite"},
        {{"--design", design, "--outputs", "NEP:median", "--out", dir.File("r.csv")}, "median"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = base;
        args.insert(args.end(), c.more.begin(), c.more.end());
        const CliResult r = RunInProcess(args);
        SCOPED_TRACE(r.err);
        EXPECT_EQ(r.status, 2);
        EXPECT_THAT(r.err, HasSubstr(c.says));
    }
    // No refused run may create r.csv. The design must be unchanged, including by the case that
    // named it as --out.
    EXPECT_FALSE(std::filesystem::exists(dir.File("r.csv")));
    EXPECT_EQ(ReadBytes(design), "mF,Wr\n50,150\n44,120\n0,150\n57.5,200\n48,90\n");

    // A design file with a fault names its line; nothing is written.
    WriteBytes(design, "mF,Wr\n50,150\n44\n");
    const CliResult r = Ensemble(dir.File("r.csv"));
    // A fault in the design's contents exits with 1, while the refused arguments above exit with
    // 2.
    EXPECT_EQ(r.status, 1);
    EXPECT_THAT(r.err, HasSubstr("line 3"));
    EXPECT_FALSE(std::filesystem::exists(dir.File("r.csv")));
}

TEST_F(EnsembleCli, SampledDesignsRepeatWithTheirSeed) {
    // mF is freed without a range and aNf within 1 to 2. --aggregate run gives one value per
    // member, so the results have no year column.
    const auto sample = [&](const std::string& out, const std::string& seed) {
        return RunInProcess({"ensemble",    "--par",  site.par,    "--drivers", site.drivers,
                             "--sample",    "lhs",    "--n",       "4",         "--free",
                             "mF",          "--free", "aNf=1:2",   "--seed",    seed,
                             "--aggregate", "run",    "--outputs", "NEP",       "--out",
                             dir.File(out), "-q"});
    };
    ASSERT_EQ(sample("a.csv", "7").status, 0);
    ASSERT_EQ(sample("b.csv", "7").status, 0);
    ASSERT_EQ(sample("c.csv", "8").status, 0);
    // The status table records each member's sampled values. Seed 7 must give the same values
    // twice, and seed 8 different ones.
    EXPECT_EQ(ReadBytes(dir.File("a.status.csv")), ReadBytes(dir.File("b.status.csv")));
    EXPECT_NE(ReadBytes(dir.File("a.status.csv")), ReadBytes(dir.File("c.status.csv")));
    const std::vector<std::string> status = Lines(dir.File("a.status.csv"));
    // Holds a header and the 4 sampled members. Its columns are the free parameters in the order
    // they were given.
    ASSERT_EQ(status.size(), 5u);
    EXPECT_EQ(status[0], "member,status,message,mF,aNf");
    const std::vector<std::string> results = Lines(dir.File("a.csv"));
    EXPECT_EQ(results[0], "member,symbol,value");
    // Holds a header plus one row for each of the 4 members, since NEP is the only output and each
    // member has one run-long value.
    EXPECT_EQ(results.size(), 5u);
}

TEST(SensitivityCli, EveryMethodWritesATableForEveryOutput) {
    TempDir dir;
    const SiteFiles site = WriteSite(dir, 400);
    struct Case {
        const char* method;
        std::vector<std::string> more;
        // The expected run count for two free parameters, as given in the cases below. For morris
        // it is 3 trajectories × (2+1) = 9, for sobol 8 × (2+2) = 32, and for oat 1 + 2×6 = 13.
        std::size_t runs;  // for 2 parameters
        const char* header;
    };
    const std::vector<Case> cases = {
        {"morris",
         {"--trajectories", "3", "--bootstrap", "50"},
         3 * (2 + 1),
         "parameter,mu,mu_star,mu_star_low,mu_star_high,sigma,effects"},
        {"sobol", {"--n", "8", "--bootstrap", "50"}, 8 * (2 + 2), "parameter,S1,"},
        {"oat", {}, 1 + 2 * 6, "parameter,median,sensitivity,elasticity,variance,"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        // The tables are named prefix.NEP.csv and prefix.ET.csv, and the run status goes to
        // prefix.runs.status.csv.
        const std::string prefix = dir.File(c.method);
        std::vector<std::string> args = {"sensitivity", "--method",  c.method,     "--par",
                                         site.par,      "--drivers", site.drivers, "--free",
                                         "mF",          "--free",    "aNf=1:2",    "--outputs",
                                         "NEP,ET",      "--out",     prefix,       "--no-plot"};
        args.insert(args.end(), c.more.begin(), c.more.end());
        const CliResult r = RunInProcess(args);
        ASSERT_EQ(r.status, 0) << r.err;
        // For morris this expects "9 runs: 9 ok, 0 failed".
        EXPECT_THAT(r.err, HasSubstr(std::to_string(c.runs) + " runs: " + std::to_string(c.runs) +
                                     " ok, 0 failed"));
        for (const std::string output : {"NEP", "ET"}) {
            const std::vector<std::string> table = Lines(prefix + "." + output + ".csv");
            // Holds a header and one row for each of the two free parameters.
            ASSERT_EQ(table.size(), 3u) << output;
            EXPECT_THAT(table[0], ::testing::StartsWith(c.header));
            // A row per parameter, whichever order the ranking gives them.
            EXPECT_THAT(table[1] + table[2], HasSubstr("mF,"));
            EXPECT_THAT(table[1] + table[2], HasSubstr("aNf,"));
        }
        // Holds a header plus one row for each run.
        EXPECT_EQ(Lines(prefix + ".runs.status.csv").size(), c.runs + 1);
    }
#ifdef TESMO_PLOT_PROGRAM
    // Where tesmo-plot is built, a bar chart per output.
    setenv("TESMO_PLOT", TESMO_PLOT_PROGRAM, 1);
    // --no-plot is left off, so the run draws through the program named in TESMO_PLOT. Any warning
    // from the drawing would show on stderr.
    const CliResult drawn =
        RunInProcess({"sensitivity", "--method", "morris", "--par", site.par, "--drivers",
                      site.drivers, "--free", "mF", "--free", "aNf=1:2", "--trajectories", "2",
                      "--outputs", "NEP,ET", "--out", dir.File("drawn")});
    ASSERT_EQ(drawn.status, 0) << drawn.err;
    EXPECT_THAT(drawn.err, ::testing::Not(HasSubstr("warning")));
    for (const std::string output : {"NEP", "ET"})
        EXPECT_EQ(ReadBytes(dir.File("drawn." + output + ".png")).substr(1, 3), "PNG") << output;
#endif
}

}  // namespace
}  // namespace tesmo::testing
