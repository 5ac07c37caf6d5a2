// The site-data commands of tesmo-cli end to end: a weather record imported, run, exported to
// CSV and NetCDF and read back (with the NetCDF library and with ncdump) to the last digit; the
// example compared with a fixture of observations, figures worked out by hand; refusals and
// their exit status.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <netcdf.h>

#include <cmath>
#include <cstdlib>
#include <regex>

#include "app/cli_fixture.h"
#include "fileio/numtext.h"
#include "sitedata/csvtext.h"
#include "sitedata/outputcolumns.h"
#include "sitedata/outputreader.h"

namespace tesmo::testing {
namespace {

using ::testing::HasSubstr;

// The root of the source tree, used to reach the fixtures under tests/.
const std::string kSource = TESMO_SOURCE_DIR;

// Holds a native output file read into memory. values[row] holds that row's numbers in the order
// of CatalogueColumns().
struct Rows {
    std::vector<double> times;
    std::vector<std::vector<double>> values;
};

// ReadOutputRows calls the lambda once for each data row. The lambda copies exactly
// CatalogueColumns().size() numbers from v.
Rows ReadNative(const std::string& path) {
    Rows rows;
    ReadOutputRows(path, [&](double time, const double* v) {
        rows.times.push_back(time);
        rows.values.emplace_back(v, v + CatalogueColumns().size());
    });
    return rows;
}

// The numbers of one variable in ncdump's text: "NAME = a, b, c ;" after the blanks that
// indent the variable's group (one for the root group, three for a group in it).
std::vector<double> NcdumpValues(const std::string& dump, const std::string& indent,
                                 const std::string& name) {
    // The leading "\n" plus the indent match only a variable at that group's depth. This keeps
    // "Ps" in the group apart from any name in the root that ends the same way.
    const std::size_t at = dump.find("\n" + indent + name + " = ");
    const std::size_t from = dump.find('=', at) + 1;
    const std::size_t to = dump.find(';', from);
    std::vector<double> values;
    if (at == std::string::npos) return values;
    // The text between '=' and ';' is taken. For "   Ps = 1, 2,\n    3 ;" the tokens are 1, 2 and
    // 3, and a token that does not parse becomes NaN.
    std::string text = dump.substr(from, to - from);
    for (char& c : text)
        if (c == ',' || c == '\n') c = ' ';
    std::istringstream in(text);
    for (std::string token; in >> token;)
        values.push_back(ParseNumber(token).value_or(NAN));
    return values;
}

// Cli runs the built program in the test directory. Other tests here call RunInProcess instead.
class SiteDataCli : public ::testing::Test {
  protected:
    CliResult Cli(const std::vector<std::string>& args) { return RunProgram(dir, args); }

    TempDir dir;
};

TEST_F(SiteDataCli, ImportRunExportAndReadBackToTheLastDigit) {
    const std::string drr = dir.File("ny.drr");
    const std::string out = dir.File("ny.out");
    // Imports only the New York rows of the shared weather CSV and maps its column names onto
    // tmax, tmin and prcp. Latitude, longitude, krs and ndep are given on the command line.
    CliResult r = Cli({"drivers",
                       "import",
                       kExamples + "/data/weather.csv",
                       "--out",
                       drr,
                       "--where",
                       "location=New York",
                       "--column",
                       "tmax=temp_max",
                       "--column",
                       "tmin=temp_min",
                       "--column",
                       "prcp=precipitation",
                       "--latitude",
                       "40.78",
                       "--longitude",
                       "-73.97",
                       "--krs",
                       "0.19",
                       "--ndep",
                       "0.8"});
    ASSERT_EQ(r.status, 0) << r.err;
    // 2012 to 2015 is 366 + 3 × 365 = 1461 days, because 2012 is a leap year.
    EXPECT_THAT(r.out, HasSubstr("Wrote 1461 days (2012-01-01 to 2015-12-31)"));
    // Stopping at 121 leaves 121 rows, which keeps the row-by-row checks short.
    r = Cli({"run", "--quiet", "--par", kExamples + "/newyork.par", "--drivers", drr, "--out", out,
             "--stop", "121"});
    ASSERT_EQ(r.status, 0) << r.err;
    const Rows native = ReadNative(out);
    ASSERT_EQ(native.times.size(), 121u);

    // CSV
    r = Cli({"export", out, dir.File("ny.csv"), "--site", drr});
    ASSERT_EQ(r.status, 0) << r.err;
    // The export's whole stdout is this one line, with nothing else printed.
    EXPECT_EQ(r.out, "Wrote 121 rows to " + dir.File("ny.csv") + "\n");
    const std::string written = ReadBytes(dir.File("ny.csv"));
    CsvText csv(written, "ny.csv");
    std::vector<std::string> fields;
    // This first record is the header, so it is skipped.
    ASSERT_TRUE(csv.NextRecord(fields));
    for (std::size_t row = 0; row < native.times.size(); ++row) {
        ASSERT_TRUE(csv.NextRecord(fields));
        ASSERT_EQ(ParseNumber(fields[0]), native.times[row]);
        // Row 120 is day 121. Counting 31 + 29 + 31 + 30 = 121 from 2012-01-01 makes it 30 April.
        if (row == 120) {
            EXPECT_EQ(fields[1], "2012-04-30");
        }
        // The value fields start at index 2, after time and date, and must read back exactly to
        // the native values.
        for (std::size_t k = 0; k < native.values[row].size(); ++k)
            ASSERT_EQ(ParseNumber(fields[k + 2]), native.values[row][k]) << row << ":" << k;
    }

    // NetCDF, through the library
    const std::string nc = dir.File("ny.nc");
    r = Cli({"export", out, nc, "--site", drr});
    ASSERT_EQ(r.status, 0) << r.err;
    int id = 0;
    int group = 0;
    ASSERT_EQ(nc_open(nc.c_str(), NC_NOWRITE, &id), NC_NOERR);
    // The model's own columns are kept in a group named "tesmo" and not in the root.
    ASSERT_EQ(nc_inq_grp_ncid(id, "tesmo", &group), NC_NOERR);
    const std::span<const OutputColumn> columns = CatalogueColumns();
    std::vector<double> v(native.times.size());
    for (std::size_t k = 0; k < columns.size(); ++k) {
        int var = 0;
        ASSERT_EQ(nc_inq_varid(group, std::string(columns[k].symbol).c_str(), &var), NC_NOERR);
        ASSERT_EQ(nc_get_var_double(group, var, v.data()), NC_NOERR);
        for (std::size_t row = 0; row < v.size(); ++row)
            ASSERT_EQ(v[row], native.values[row][k]) << columns[k].symbol << " " << row;
    }
    nc_close(id);

    // NetCDF, through ncdump with every digit a double has
    if (std::system("ncdump > /dev/null 2>&1; test $? -ne 127") != 0) GTEST_SKIP() << "no ncdump";
    const std::string dumpPath = dir.File("dump.txt");
    // -p 9,17 prints floats with 9 and doubles with 17 significant digits, enough to read each
    // double back unchanged.
    ASSERT_EQ(std::system(("ncdump -p 9,17 '" + nc + "' > '" + dumpPath + "'").c_str()), 0);
    const std::string dump = ReadBytes(dumpPath);
    EXPECT_THAT(dump, HasSubstr("time:units = \"days since 2012-01-01 00:00:00\""));
    EXPECT_THAT(dump, HasSubstr("lat = 40.78"));
    const std::size_t ps = *FindOutputColumn("Ps");
    // Ps sits in the tesmo group, indented by three blanks. GPP and time sit in the root, indented
    // by one.
    const std::vector<double> dumpedPs = NcdumpValues(dump, "   ", "Ps");
    const std::vector<double> dumpedGpp = NcdumpValues(dump, " ", "GPP");
    const std::vector<double> dumpedTime = NcdumpValues(dump, " ", "time");
    ASSERT_EQ(dumpedPs.size(), native.times.size());
    ASSERT_EQ(dumpedGpp.size(), native.times.size());
    for (std::size_t row = 0; row < native.times.size(); ++row) {
        // Time in the file counts days since the origin from 0, so native time 1 is 0, which is
        // 2012-01-01.
        EXPECT_EQ(dumpedTime[row], native.times[row] - 1);
        EXPECT_EQ(dumpedPs[row], native.values[row][ps]);
        // This is an exact comparison, so the value in the file must equal this one double
        // division of the native Ps.
        EXPECT_EQ(dumpedGpp[row], native.values[row][ps] / 86400000.0);
    }
}

// A run writes a table with every bit of each value; rounded to the output file's 13 digits it
// is the export of the same run's output file. The calendar and location come from the site
// description beside the driver file, found without being named.
TEST_F(SiteDataCli, RunTablesRoundToTheExportOfTheRunsOutputFile) {
    const std::vector<std::string> run = {"run",       "--quiet",
                                          "--par",     kExamples + "/newyork.par",
                                          "--drivers", kExamples + "/newyork.drr",
                                          "--stop",    "60"};
    // The file format follows the extension of the target: native output, CSV or NetCDF. Each run
    // is otherwise the same command.
    auto runInto = [&](const std::string& target) {
        std::vector<std::string> args = run;
        args.insert(args.end(), {"--out", target});
        const CliResult r = RunInProcess(args);
        EXPECT_EQ(r.status, 0) << r.err;
    };
    const std::string out = dir.File("ny.out");
    runInto(out);
    runInto(dir.File("run.csv"));
    runInto(dir.File("run.nc"));
    ASSERT_EQ(RunInProcess({"export", out, dir.File("export.csv"), "--site",
                            kExamples + "/newyork.drr", "--quiet"})
                  .status,
              0);
    const Rows native = ReadNative(out);
    ASSERT_EQ(native.times.size(), 60u);
    // Formats a value as the native output file does and parses it back. This gives the value the
    // output file would hold.
    auto toOutputDigits = [](double v) { return *ParseNumber(FormatSci13(v)); };

    // CSV: the same header, dates and times; values that round to the exported ones, and more
    // digits than those where the output file has cut some off.
    const std::string runText = ReadBytes(dir.File("run.csv"));
    const std::string exportText = ReadBytes(dir.File("export.csv"));
    CsvText ran(runText, "run.csv");
    CsvText exported(exportText, "export.csv");
    std::vector<std::string> a;
    std::vector<std::string> b;
    // The run's table and the export must have identical headers, and the second column must be
    // the date that comes from the site description.
    ASSERT_TRUE(ran.NextRecord(a) && exported.NextRecord(b));
    EXPECT_EQ(a, b);
    EXPECT_EQ(a[1], "date");
    long moreDigits = 0;
    for (std::size_t row = 0; row < native.times.size(); ++row) {
        ASSERT_TRUE(ran.NextRecord(a) && exported.NextRecord(b));
        ASSERT_EQ(a[0], b[0]);
        ASSERT_EQ(a[1], b[1]);
        for (std::size_t k = 2; k < a.size(); ++k) {
            const double full = *ParseNumber(a[k]);
            // Each full-precision value must round to the exported value.
            ASSERT_EQ(toOutputDigits(full), *ParseNumber(b[k])) << row << ":" << k;
            // Counts the cells where the table kept more digits than the output file. More than
            // 1000 such cells shows that rounding is not simply matched by chance.
            moreDigits += full != *ParseNumber(b[k]);
        }
    }
    // The run's table must have no row beyond the 60 rows of the output file.
    EXPECT_FALSE(ran.NextRecord(a));
    EXPECT_GT(moreDigits, 1000);

    // NetCDF: the columns round to the output file's; time, location and standard variables.
    int id = 0;
    int group = 0;
    ASSERT_EQ(nc_open(dir.File("run.nc").c_str(), NC_NOWRITE, &id), NC_NOERR);
    ASSERT_EQ(nc_inq_grp_ncid(id, "tesmo", &group), NC_NOERR);
    std::vector<double> v(native.times.size());
    const std::span<const OutputColumn> columns = CatalogueColumns();
    for (std::size_t k = 0; k < columns.size(); ++k) {
        int var = 0;
        ASSERT_EQ(nc_inq_varid(group, std::string(columns[k].symbol).c_str(), &var), NC_NOERR);
        ASSERT_EQ(nc_get_var_double(group, var, v.data()), NC_NOERR);
        for (std::size_t row = 0; row < v.size(); ++row)
            ASSERT_EQ(toOutputDigits(v[row]), native.values[row][k]) << columns[k].symbol;
    }
    // Reads a root-group variable with one value per row. EXPECT is used here because a lambda
    // returning a vector cannot use ASSERT.
    auto rootSeries = [&](const char* name) {
        int var = 0;
        std::vector<double> values(native.times.size());
        EXPECT_EQ(nc_inq_varid(id, name, &var), NC_NOERR) << name;
        EXPECT_EQ(nc_get_var_double(id, var, values.data()), NC_NOERR) << name;
        return values;
    };
    const std::vector<double> time = rootSeries("time");
    const std::vector<double> gpp = rootSeries("GPP");
    int psVar = 0;
    ASSERT_EQ(nc_inq_varid(group, "Ps", &psVar), NC_NOERR);
    ASSERT_EQ(nc_get_var_double(group, psVar, v.data()), NC_NOERR);
    for (std::size_t row = 0; row < v.size(); ++row) {
        EXPECT_EQ(time[row], native.times[row] - 1);
        // Here GPP is checked against the unrounded Ps that the run wrote to run.nc itself, not
        // against the output file's rounded value.
        EXPECT_EQ(gpp[row], v[row] / 86400000.0);
    }
    double lat = 0;
    int latVar = 0;
    ASSERT_EQ(nc_inq_varid(id, "lat", &latVar), NC_NOERR);
    ASSERT_EQ(nc_get_var_double(id, latVar, &lat), NC_NOERR);
    // The run was given no latitude, so this value can only come from the site description beside
    // newyork.drr.
    EXPECT_EQ(lat, 40.78);
    nc_close(id);
}

// The example against three days of observed evapotranspiration, each 0.1, -0.2 and 0.4
// mm/day above the model's value for its day (the rows at times 549-551 end 1-3 July 2013),
// with sd 0.5. By hand: residuals -0.1, 0.2, -0.4; bias -0.1; RMSE sqrt(0.21 / 3) =
// 0.264575; observed mean 3.027596, squares about it 0.181026 + 0.193317 + 0.748483 =
// 1.122826, NSE 1 - 0.21 / 1.122826 = 0.812972; R^2 0.916277; log-likelihood
// 3 (-ln(2 pi) / 2 - ln 0.5) - 0.21 / (2 x 0.25) = -1.097374.
TEST_F(SiteDataCli, CompareTheExampleWithObservedEvapotranspiration) {
    const std::string out = dir.File("ny.out");
    // Runs to 600 so the output covers the observed days at times 549 to 551.
    ASSERT_EQ(Cli({"run", "--quiet", "--par", kExamples + "/newyork.par", "--drivers",
                   kExamples + "/newyork.drr", "--out", out, "--stop", "600"})
                  .status,
              0);
    const std::string obs = kSource + "/tests/app/fixtures/newyork-et.csv";
    // --site gives the calendar, so the dated observations can be matched to model times.
    const CliResult r = Cli({"compare", out, obs, "--site", kExamples + "/newyork.drr", "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    // Pulls the number that follows "key": in the JSON. A missing key fails the expectation and
    // gives NaN.
    auto figure = [&](const std::string& key) {
        const std::regex pattern("\"" + key + "\": ([-0-9.eE]+)");
        std::smatch m;
        EXPECT_TRUE(std::regex_search(r.out, m, pattern)) << key << " in " << r.out;
        return m.empty() ? NAN : std::stod(m[1]);
    };
    EXPECT_EQ(figure("n"), 3);
    EXPECT_NEAR(figure("bias"), -0.1, 1e-9);
    EXPECT_NEAR(figure("rmse"), 0.264575131106, 1e-9);
    EXPECT_NEAR(figure("nse"), 0.812971894287, 1e-9);
    EXPECT_NEAR(figure("r2"), 0.916276659901, 1e-9);
    EXPECT_NEAR(figure("log_likelihood"), -1.097374057934, 1e-9);
    // All three observations carry an sd.
    EXPECT_EQ(figure("with_sd"), 3);
    EXPECT_THAT(r.out, HasSubstr("\"sigma_estimated\": null"));

    // Uses --origin instead of --site. The table prints figures rounded to five significant
    // digits, such as 0.26458 for an RMSE of 0.264575.
    const CliResult table = Cli({"compare", out, obs, "--origin", "2012-01-01"});
    ASSERT_EQ(table.status, 0) << table.err;
    EXPECT_THAT(table.out,
                HasSubstr("ET        3  -0.1  0.26458  0.91628  0.81297  -1.0974  mm H2O "
                          "day-1"));

    // The pairs and, where tesmo-plot is built, the picture.
    const std::string pairs = dir.File("pairs.csv");
    std::string plotArgs;
#ifdef TESMO_PLOT_PROGRAM
    // Points the CLI at the built plotter, which --plot needs.
    setenv("TESMO_PLOT", TESMO_PLOT_PROGRAM, 1);
    const std::string png = dir.File("et.png");
    const CliResult drawn = RunInProcess({"compare", out, obs, "--site", kExamples + "/newyork.drr",
                                          "--pairs", pairs, "--plot", png});
    ASSERT_EQ(drawn.status, 0) << drawn.err;
    EXPECT_EQ(ReadBytes(png).substr(1, 3), "PNG");
#else
    ASSERT_EQ(
        Cli({"compare", out, obs, "--site", kExamples + "/newyork.drr", "--pairs", pairs}).status,
        0);
#endif
    // The row gives the model value and then the observed value, which is 0.1 higher, matching the
    // first residual of -0.1. The sd of 0.5 follows, and the line ends in CRLF.
    EXPECT_THAT(ReadBytes(pairs), HasSubstr("ET,mm H2O day-1,548,2013-07-01,2.502124933896,"
                                            "2.602124933896,0.5\r\n"));
}

TEST_F(SiteDataCli, DaymetFileIsRecognisedAndItsSiteRecorded) {
    const std::string drr = dir.File("harvard.drr");
    // The file is imported without --column options, so its columns must be recognised from the
    // file itself. Only ndep is given.
    const CliResult r =
        Cli({"drivers", "import", kSource + "/tests/sitedata/fixtures/daymet-harvard.csv", "--out",
             drr, "--ndep", "0.5"});
    ASSERT_EQ(r.status, 0) << r.err;
    // Counting from 28 December 2012 to 2 January 2013 gives 4 + 2 = 6 days. The import reports
    // that it filled 31 December as a copy of 30 December.
    EXPECT_THAT(r.out, HasSubstr("Wrote 6 days (2012-12-28 to 2013-01-02)"));
    EXPECT_THAT(r.out, HasSubstr("31 December of 2012 is a copy of 30 December"));
    // The site description is written beside the driver file, using its stem and ".site.json".
    const std::string site = ReadBytes(dir.File("harvard.site.json"));
    EXPECT_THAT(site, HasSubstr("\"origin\": \"2012-12-28\""));
    EXPECT_THAT(site, HasSubstr("\"latitude\": 42.5378"));
    EXPECT_THAT(site, HasSubstr("\"elevation\": 340.0"));
    // Holds two header lines plus the six days.
    EXPECT_EQ(SplitCrlf(ReadBytes(drr)).size(), 2u + 6u);
}

TEST_F(SiteDataCli, RefusalsSayWhyWithTheirExitStatus) {
    const std::string weather = dir.File("w.csv");
    WriteBytes(weather,
               "date,tmax,tmin,prcp\n2013-01-01,1,0,0\n2013-01-02,NA,0,0\n"
               "2013-01-03,3,0,0\n");
    const std::string fluxnet = dir.File("f.csv");
    // The TIMESTAMP column makes compare treat this file as FLUXNET. Its dates need an origin or a
    // site to line up with model times.
    WriteBytes(fluxnet, "TIMESTAMP,NEE_VUT_REF\n20130101,1\n");
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string says;
    };
    const std::string drr = dir.File("w.drr");
    // Refused arguments exit with 2. Data that cannot be used, such as the missing value or a file
    // that is not an output file, exits with 1.
    const std::vector<Case> cases = {
        {{"drivers", "import", weather, "--out", drr, "--latitude", "95", "--ndep", "1"},
         2,
         "latitude must lie between -90 and 90"},
        {{"drivers", "import", weather, "--out", drr, "--column", "tmx=a"}, 2, "'tmx' is none of"},
        {{"drivers", "import", weather, "--out", drr, "--latitude", "45", "--ndep", "1"},
         1,
         "Missing tmax (column tmax) on 2013-01-02: gaps are only filled when asked for (" +
             weather + ", line 3, field 2)"},
        {{"drivers", "import", weather, "--out", weather, "--ndep", "1"}, 2, "overwrite"},
        {{"run", "--par", kExamples + "/newyork.par", "--drivers", kExamples + "/newyork.drr",
          "--out", weather, "--stop", "5", "--append"},
         2,
         "is a table, which a run writes whole when it ends"},
        {{"run", "--par", kExamples + "/newyork.par", "--drivers", kExamples + "/newyork.drr",
          "--out", dir.File("x.csv"), "--stop", "5", "--origin", "2013-02-30"},
         2,
         "'2013-02-30' is not a date"},
        {{"export", kExamples + "/newyork.drr", dir.File("x.csv")},
         1,
         "not an output file of the model"},
        {{"export", dir.File("missing.out"), dir.File("x.txt")}, 2, "must end in .csv or .nc"},
        {{"compare", dir.File("missing.out"), fluxnet}, 2, "FLUXNET timestamps are dates"},
        {{"compare", dir.File("missing.out"), fluxnet, "--aggregate", "month"},
         2,
         "months and years need the calendar"},
        {{"compare", dir.File("missing.out"), fluxnet, "--origin", "2013-02-30"},
         2,
         "'2013-02-30' is not a date"},
    };
    for (const Case& c : cases) {
        const CliResult r = RunInProcess(c.args);
        EXPECT_EQ(r.status, c.status) << c.says << "\n" << r.err;
        EXPECT_THAT(r.err, HasSubstr(c.says));
    }
    EXPECT_FALSE(std::filesystem::exists(drr));  // nothing is written on a refusal
    EXPECT_FALSE(std::filesystem::exists(dir.File("x.csv")));
    // The weather file must be unchanged, although it was named as --out both for an import and
    // for an appending run.
    EXPECT_THAT(ReadBytes(weather), HasSubstr("2013-01-02,NA,0,0"));
}

}  // namespace
}  // namespace tesmo::testing
