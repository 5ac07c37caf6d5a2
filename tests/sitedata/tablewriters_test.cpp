// CSV and NetCDF tables: every value reads back as the same double; the NetCDF file has the CF
// time coordinate, the site's location, every column in the group "tesmo" and the PEcAn
// standard variables converted by one division; a failed write leaves the old file alone.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <netcdf.h>

#include <filesystem>

#include "fileio/numtext.h"
#include "model/exceptions.h"
#include "output_fixture.h"
#include "sitedata/csvtext.h"
#include "sitedata/outputcolumns.h"
#include "sitedata/outputreader.h"
#include "sitedata/tablewriter.h"
#include "support/test_support.h"

namespace tesmo::testing {
namespace {

using ::testing::HasSubstr;

// Values whose text needs every digit, tiny and huge ones, negative ones.
const std::vector<FixtureRow> kRows = {
    {1, {{"Ps", 1.0 / 3.0}, {"NEP", -2.5e-7}, {"Rp", 0.1}, {"Rs", 0.2}, {"CTP", 12345.678901234}}},
    {2, {{"Ps", 7.123456789012e-300}, {"NEP", 3.0}, {"ET", 2.75}, {"LAI", 5.5}}},
    {3.5, {{"Ps", -1.5e300}, {"Qg", 0.3}}},
};

// One record as read back from the output file: its time and its full row of catalogue values, in
// file order. The tests compare the exported tables against these values with exact equality.
struct Table {
    std::vector<double> times;
    std::vector<std::vector<double>> rows;
};

// Each callback copies CatalogueColumns().size() doubles starting at the pointer it is given, so
// the reader must hand over at least one value per catalogue column.
Table ReadBack(const std::string& path) {
    Table t;
    ReadOutputRows(path, [&](double time, const double* values) {
        t.times.push_back(time);
        t.rows.emplace_back(values, values + CatalogueColumns().size());
    });
    return t;
}

class TableWriters : public ::testing::Test {
  protected:
    // Every test starts from this state: the three fixture rows are written as an output file and
    // read back once as the reference `native`. The export columns are also set here, while
    // origin, latitude and longitude are left for each test to set before Export.
    TableWriters() {
        out = dir.File("run.out");
        WriteBytes(out, OutputFileText(kRows));
        native = ReadBack(out);
        info.columns = OutputTableColumns();
    }

    // The writer is chosen from the target's extension: a null result fails only this helper,
    // because ASSERT returns from Export, not from the test. Rows are streamed straight from the
    // output file. As the last test shows, the target keeps its old content until Finish.
    void Export(const std::string& target) {
        std::unique_ptr<TableWriter> w = OpenTableByExtension(target, info);
        ASSERT_TRUE(w);
        ReadOutputRows(out, [&](double time, const double* values) { w->Row(time, values); });
        w->Finish();
    }

    TempDir dir;
    std::string out;
    Table native;
    TableInfo info;
};

// Time 1 is written as the origin day itself, and time 3.5 as noon two days later. So model day t
// is shown as origin plus (t - 1) days.
TEST_F(TableWriters, CsvHoldsEveryValueToTheLastBit) {
    info.origin = CivilDate{2012, 12, 31};
    const std::string csvPath = dir.File("run.csv");
    Export(csvPath);
    const std::string written = ReadBytes(csvPath);
    CsvText csv(written, csvPath);
    std::vector<std::string> fields;
    ASSERT_TRUE(csv.NextRecord(fields));
    // The header is time, then date, then one field per catalogue column, running from Ca to Qn.
    ASSERT_EQ(fields.size(), 2 + CatalogueColumns().size());
    EXPECT_EQ(fields[0], "time");
    EXPECT_EQ(fields[1], "date");
    EXPECT_EQ(fields[2], "Ca");
    EXPECT_EQ(fields.back(), "Qn");
    for (std::size_t r = 0; r < native.rows.size(); ++r) {
        ASSERT_TRUE(csv.NextRecord(fields));
        // Exact equality is intended: the exported text must parse back to the very double the
        // output file gave.
        EXPECT_EQ(ParseNumber(fields[0]), native.times[r]);
        for (std::size_t k = 0; k < native.rows[r].size(); ++k)
            ASSERT_EQ(ParseNumber(fields[k + 2]), native.rows[r][k]) << r << " " << k;
    }
    EXPECT_FALSE(csv.NextRecord(fields));
    const std::string& text = written;
    EXPECT_THAT(text, HasSubstr("\r\n1,2012-12-31,0,"));
    EXPECT_THAT(text, HasSubstr("\r\n3.5,2013-01-02T12:00:00,"));
    // The fixture wrote 1/3 with 13 significant digits. Both files therefore hold that rounded
    // value, and the bit-exact check is against it.
    EXPECT_THAT(text, HasSubstr(",0.3333333333333,"));  // the 13 digits of the output file
    // Without a calendar there is no date column.
    info.origin.reset();
    // This writes over the CSV made above. With no origin there is no date column, so Ca follows
    // time directly.
    Export(csvPath);
    EXPECT_EQ(ReadBytes(csvPath).substr(0, 8), "time,Ca,");
}

// The whole variable is read into n doubles, so n must equal the variable's length.
std::vector<double> Series(int group, const char* name, std::size_t n) {
    int var = 0;
    EXPECT_EQ(nc_inq_varid(group, name, &var), NC_NOERR) << name;
    std::vector<double> v(n);
    EXPECT_EQ(nc_get_var_double(group, var, v.data()), NC_NOERR) << name;
    return v;
}

// A null variable name reads a global attribute (NC_GLOBAL). A missing attribute returns "(none)"
// so that a test can assert its absence. NetCDF text is not null-terminated, so the string is
// sized from nc_inq_attlen.
std::string TextAttribute(int group, const char* variable, const char* name) {
    int var = NC_GLOBAL;
    if (variable) {
        EXPECT_EQ(nc_inq_varid(group, variable, &var), NC_NOERR);
    }
    std::size_t length = 0;
    if (nc_inq_attlen(group, var, name, &length) != NC_NOERR) return "(none)";
    std::string text(length, '\0');
    EXPECT_EQ(nc_get_att_text(group, var, name, text.data()), NC_NOERR);
    return text;
}

// Model times 1, 2 and 3.5 become 0, 1 and 2.5 "days since" the origin, the same shift the CSV
// date column applies.
TEST_F(TableWriters, NetCdfHoldsEveryColumnAndTheStandardVariables) {
    info.origin = CivilDate{2012, 12, 31};
    info.latitude = 42.5;
    info.longitude = -72.2;
    const std::string path = dir.File("run.nc");
    Export(path);

    int nc = 0;
    ASSERT_EQ(nc_open(path.c_str(), NC_NOWRITE, &nc), NC_NOERR);
    const std::size_t n = native.times.size();
    EXPECT_EQ(TextAttribute(nc, nullptr, "Conventions"), "CF-1.8");
    EXPECT_EQ(TextAttribute(nc, "time", "units"), "days since 2012-12-31 00:00:00");
    EXPECT_EQ(TextAttribute(nc, "time", "calendar"), "proleptic_gregorian");
    EXPECT_EQ(Series(nc, "time", n), (std::vector<double>{0, 1, 2.5}));
    EXPECT_EQ(Series(nc, "lat", 1)[0], 42.5);
    EXPECT_EQ(TextAttribute(nc, "lon", "units"), "degrees_east");

    int group = 0;
    // The model's own columns sit in the subgroup "tesmo"; the standard variables are read from
    // the root group.
    ASSERT_EQ(nc_inq_grp_ncid(nc, "tesmo", &group), NC_NOERR);
    const std::span<const OutputColumn> columns = CatalogueColumns();
    for (std::size_t k = 0; k < columns.size(); ++k) {
        const std::string symbol(columns[k].symbol);
        const std::vector<double> v = Series(group, symbol.c_str(), n);
        for (std::size_t r = 0; r < n; ++r)
            ASSERT_EQ(v[r], native.rows[r][k]) << symbol << " row " << r;
    }
    EXPECT_EQ(TextAttribute(group, "DlambdaCSW", "long_name"), "Driver: Sapwood Litter");
    EXPECT_EQ(TextAttribute(group, "Cf", "units"), "g C m-2 ground");

    // Standard variables: the model's values over one exact factor.
    auto col = [&](const char* s) { return *FindOutputColumn(s); };
    const std::vector<double> gpp = Series(nc, "GPP", n);
    const std::vector<double> nee = Series(nc, "NEE", n);
    const std::vector<double> resp = Series(nc, "TotalResp", n);
    for (std::size_t r = 0; r < n; ++r) {
        const std::vector<double>& row = native.rows[r];
        // 86400000 is 86400 seconds per day times 1000. One division turns each per-day model
        // value into the kg C m-2 s-1 checked below. NEE is minus NEP, and TotalResp is Rp plus
        // Rs.
        EXPECT_EQ(gpp[r], row[col("Ps")] / 86400000.0);
        EXPECT_EQ(nee[r], -row[col("NEP")] / 86400000.0);
        EXPECT_EQ(resp[r], (row[col("Rp")] + row[col("Rs")]) / 86400000.0);
    }
    // The stock is divided by 1000 only, with no per-second step.
    EXPECT_EQ(Series(nc, "TotLivBiom", n)[0], native.rows[0][col("CTP")] / 1000);
    // 12345.678901234 was rounded to 13 significant digits when the fixture was written.
    EXPECT_EQ(native.rows[0][col("CTP")], 12345.67890123);  // the 13 digits of the output file
    // Evap is divided by 86400 only, with no mass conversion, and LAI is copied unchanged.
    EXPECT_EQ(Series(nc, "Evap", n)[1], 2.75 / 86400);
    EXPECT_EQ(Series(nc, "LAI", n)[1], 5.5);
    EXPECT_EQ(Series(nc, "Qs", n)[2], 0.3 / 86400);
    EXPECT_EQ(TextAttribute(nc, "GPP", "units"), "kg C m-2 s-1");
    EXPECT_EQ(TextAttribute(nc, "AutoResp", "standard_name"), "plant_respiration_carbon_flux");
    EXPECT_EQ(TextAttribute(nc, "GPP", "coordinates"), "lat lon");
    nc_close(nc);
}

// With no origin, the time axis keeps raw model days with plain "days" units and no standard_name.
// With no location set, there is no lat variable.
TEST_F(TableWriters, NetCdfWithoutACalendarKeepsModelDays) {
    const std::string path = dir.File("days.nc");
    Export(path);
    int nc = 0;
    ASSERT_EQ(nc_open(path.c_str(), NC_NOWRITE, &nc), NC_NOERR);
    EXPECT_EQ(TextAttribute(nc, "time", "units"), "days");
    EXPECT_EQ(TextAttribute(nc, "time", "standard_name"), "(none)");
    EXPECT_EQ(Series(nc, "time", 3), (std::vector<double>{1, 2, 3.5}));
    int var = 0;
    EXPECT_EQ(nc_inq_varid(nc, "lat", &var), NC_ENOTVAR);
    nc_close(nc);
}

// Time 1 after time 2 passes the CSV writer. The NetCDF writer throws at row 3 and leaves no file
// behind.
TEST_F(TableWriters, NetCdfRefusesTimesThatDoNotIncrease) {
    // Two runs appended to one output file: fine as CSV, not as a CF time axis.
    WriteBytes(out, OutputFileText({{1, {}}, {2, {}}, {1, {}}}));
    Export(dir.File("appended.csv"));
    EXPECT_THAT([&] { Export(dir.File("appended.nc")); },
                ::testing::ThrowsMessage<EInOutError>(HasSubstr("do not increase at row 3")));
    EXPECT_FALSE(std::filesystem::exists(dir.File("appended.nc")));
}

// Each target is first filled with "previous". A writer that gets one row and is destroyed without
// Finish must leave those bytes untouched.
TEST_F(TableWriters, AnUnfinishedOrFailedWriteLeavesThePreviousFile) {
    for (const char* name : {"keep.csv", "keep.nc"}) {
        const std::string target = dir.File(name);
        WriteBytes(target, "previous");
        {
            std::unique_ptr<TableWriter> w = OpenTableByExtension(target, info);
            w->Row(1, native.rows[0].data());
        }  // abandoned without Finish
        EXPECT_EQ(ReadBytes(target), "previous") << name;
    }
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.Path()))
        ++files;
    // A count of exactly three entries means neither writer left a scratch file in the folder.
    EXPECT_EQ(files, 3u);  // run.out and the two targets: no scratch file is left
    // A missing folder makes OpenCsvTable throw, while an unknown extension only yields a null
    // writer.
    EXPECT_THROW(OpenCsvTable(dir.File("no/such/folder/x.csv"), info), EInOutError);
    EXPECT_FALSE(OpenTableByExtension(dir.File("x.txt"), info));
}

}  // namespace
}  // namespace tesmo::testing
