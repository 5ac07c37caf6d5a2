// The bundled example site run through the built tesmo-cli: its first year must stay finite,
// close its water and carbon budgets and land in the range that such forests show; the
// annual summary must read the same figures; the driver file must be what its tool writes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/cli_fixture.h"
#include "fileio/driverfile.h"
#include "fileio/driverseries.h"
#include "fileio/numtext.h"
#include "model/catalogue.h"
#include "model/symbols.h"

namespace tesmo::testing {
namespace {

using ::testing::HasSubstr;

// The data rows of an output file, each as its 227 numbers.
std::vector<std::vector<double>> ReadRows(const std::string& path) {
    std::vector<std::vector<double>> rows;
    std::istringstream in(ReadBytes(path));
    std::string line;
    for (int n = 1; std::getline(in, line); ++n) {
        if (n <= 2) continue;
        std::istringstream fields(line);
        std::vector<double> row;
        for (std::string token; fields >> token;) {
            const std::optional<double> v = ParseNumber(token);
            EXPECT_TRUE(v.has_value()) << "line " << n << ": " << token;
            row.push_back(v.value_or(NAN));
        }
        if (!row.empty()) rows.push_back(std::move(row));
    }
    return rows;
}

class ExampleSite : public ::testing::Test {
  protected:
    // Column of a state or named process in a data row.
    std::size_t Col(const std::string& symbol) const {
        for (int i = 1; i <= m.ModelDef.NumStates; ++i) {
            if (m.stat[i].symbol == symbol) return static_cast<std::size_t>(18 + i);
        }
        return static_cast<std::size_t>(18 + GetArrayIndex(vtProcess, symbol));
    }

    const Catalogue& m = TheCatalogue();
    TempDir dir;
};

TEST_F(ExampleSite, FirstYearIsFiniteBalancedAndPlausible) {
    const std::string out = dir.File("year.out");
    const CliResult r = RunProgram(
        dir, {"run", "--par", kExamples + "/newyork.par", "--drivers", kExamples + "/newyork.drr",
              "--out", out, "--start", "1", "--stop", "366"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto rows = ReadRows(out);
    ASSERT_EQ(rows.size(), 366u);
    for (const auto& row : rows) {
        ASSERT_EQ(row.size(), 227u);
        for (double v : row)
            ASSERT_TRUE(std::isfinite(v)) << "time " << row[0];
    }
    const auto& first = rows.front();
    const auto& last = rows.back();
    auto at = [&](const std::vector<double>& row, const char* s) { return row[Col(s)]; };

    // Budgets over the year: the yearly totals must account for the change of the pools.
    const double water = at(last, "Wr") + at(last, "Wg") + at(last, "Ws") - at(first, "Wr") -
                         at(first, "Wg") - at(first, "Ws");
    EXPECT_NEAR(water, at(last, "PptT") - at(last, "PptIT") - at(last, "EtT") - at(last, "QgT"),
                1e-4);
    EXPECT_NEAR(at(last, "CTP") - at(first, "CTP"), at(last, "NPPT") - at(last, "lambdaCT"), 1e-3);
    EXPECT_NEAR(at(last, "CTS") - at(first, "CTS"), at(last, "lambdaCT") - at(last, "RST"), 1e-3);

    // The precipitation that reached the model is the record's: 365 days of New York in 2012.
    double rain = 0.0;
    for (std::size_t i = 1; i < rows.size(); ++i)
        rain += rows[i][5];
    EXPECT_NEAR(at(last, "PptT"), rain, 1e-6);
    EXPECT_GT(rain, 700.0);

    // A spun-up temperate deciduous forest: broad published ranges, so a broken equation or
    // parameter shows up while honest recalibration does not.
    double laiMax = 0.0, laiMin = 1e9;
    for (const auto& row : rows) {
        laiMax = std::max(laiMax, at(row, "LAI"));
        laiMin = std::min(laiMin, at(row, "LAI"));
        for (const char* pool : {"Cf", "Csw", "Chw", "Cr", "Cl", "Nl", "Ch", "Nnh4", "Nno3"}) {
            ASSERT_GT(at(row, pool), 0.0) << pool << " at time " << row[0];
        }
    }
    EXPECT_GT(laiMax, 3.0);
    EXPECT_LT(laiMax, 8.0);
    EXPECT_LT(laiMin, 0.5);  // deciduous: bare in winter
    EXPECT_GT(at(last, "PsT"), 900.0);
    EXPECT_LT(at(last, "PsT"), 2500.0);
    EXPECT_GT(at(last, "NPPT"), 300.0);
    EXPECT_LT(at(last, "NPPT"), 1200.0);
    EXPECT_GT(at(last, "EtT"), 300.0);
    EXPECT_LT(at(last, "EtT"), 900.0);
    EXPECT_GT(at(last, "NminT"), 2.0);
    EXPECT_LT(at(last, "NminT"), 25.0);
    const double ctp = at(last, "CTP"), cts = at(last, "CTS");
    EXPECT_NEAR(ctp, at(first, "CTP"), 0.02 * ctp);  // spun up: no drift to speak of
    EXPECT_NEAR(cts, at(first, "CTS"), 0.02 * cts);

    // The annual summary reads the same year-end figures from their own columns.
    const CliResult s = RunProgram(dir, {"summary", "--json", out});
    ASSERT_EQ(s.status, 0) << s.err;
    EXPECT_THAT(s.out, HasSubstr("\"year\": 1, \"from\": 1, \"to\": 366, \"rows\": 366"));
    const std::size_t gpp = s.out.find("\"gpp\": ");
    ASSERT_NE(gpp, std::string::npos);
    EXPECT_EQ(std::stod(s.out.substr(gpp + 7)), at(last, "PsT"));
    const std::size_t et = s.out.find("\"et\": ");
    ASSERT_NE(et, std::string::npos);
    EXPECT_EQ(std::stod(s.out.substr(et + 6)), at(last, "EtT"));
}

TEST_F(ExampleSite, DriverFileIsWhatItsToolWrites) {
    if (std::system("python3 --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "no python3";
    const std::string made = dir.File("made.drr");
    const std::string command = "python3 '" + kExamples + "/tools/make-drivers' --cli '" +
                                TESMO_CLI_PROGRAM + "' --out '" + made + "' > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::string shipped = ReadBytes(kExamples + "/newyork.drr");
    EXPECT_EQ(ReadBytes(made), shipped);
    EXPECT_EQ(ReadBytes(dir.File("made.site.json")), ReadBytes(kExamples + "/newyork.site.json"));
    const auto lines = SplitCrlf(shipped);
    ASSERT_EQ(lines.size(), 2u + 1461u);
    EXPECT_EQ(lines[2].substr(0, 26), "1.000000000000E+000       ");
    EXPECT_EQ(lines.back().substr(0, 26), "1.461000000000E+003       ");
}

TEST_F(ExampleSite, DriverFileIsWhatTheModelsOwnWriterWrites) {
    // Read every row with the model's reader and write it again with its writer.
    const auto series = ReadDriverSeries(kExamples + "/newyork.drr");
    ASSERT_EQ(series->Rows(), 1461u);

    const std::string again = dir.File("again.drr");
    DriverFileWriter writer(again);
    DriverTable row = m.drive;
    for (std::size_t r = 0; r < series->Rows(); ++r) {
        for (int i = 1; i <= 18; ++i)
            row[i].value = series->Values(r)[i - 1];
        writer.WriteRow(series->Time(r), row);
    }
    writer.Close();
    EXPECT_EQ(ReadBytes(again), ReadBytes(kExamples + "/newyork.drr"));
}

}  // namespace
}  // namespace tesmo::testing
