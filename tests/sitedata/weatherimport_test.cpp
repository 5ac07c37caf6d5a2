// Weather files in, driver files and site descriptions out: the example's record gives the
// example's driver file byte for byte; Daymet's layout and calendar; derived drivers against
// known answers; missing values refused or filled by the stated rule; unit mistakes warned.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include "sitedata/driverimport.h"
#include "sitedata/sitedataerror.h"
#include "sitedata/weatherreaders.h"
#include "support/test_support.h"

namespace tesmo::testing {
namespace {

using ::testing::HasSubstr;

// TESMO_SOURCE_DIR is the source tree root. The example files and fixtures are read from under it.
const std::string kSource = TESMO_SOURCE_DIR;
const std::string kFixtures = kSource + "/tests/sitedata/fixtures";

// Driver positions used below.
constexpr std::size_t kCa = 0, kTamax = 1, kTs = 3, kPpt = 4, kII = 5, kDNH4 = 6, kDNO3 = 7;

// Rows are kept only where location is "New York", and three named columns are mapped to Tmax,
// Tmin and Prcp. The rest (CO2, radiation, deposition and soil temperature) is derived from the
// options.
TEST(WeatherImport, TheExampleRecordGivesTheExampleDriverFileByteForByte) {
    const std::string path = kSource + "/examples/data/weather.csv";
    WeatherCsvOptions csv;
    csv.columns = {
        {Weather::Tmax, "temp_max"}, {Weather::Tmin, "temp_min"}, {Weather::Prcp, "precipitation"}};
    csv.where = {{"location", "New York"}};
    DriverImportOptions options;
    options.latitude = 40.78;
    options.krs = 0.19;
    options.nDeposition = 0.8;
    options.co2Record =
        ParseCo2Record(ReadWholeFile(kSource + "/examples/data/co2-concentration.csv"), "co2.csv");
    const ImportedDrivers made =
        ImportDrivers(ReadWeatherCsv(ReadWholeFile(path), path, csv), options);
    // The driver file is compared byte for byte with the example's .drr, and the import must raise
    // no warnings.
    EXPECT_EQ(FormatDriverFile(made.rows), ReadBytes(kSource + "/examples/newyork.drr"));
    EXPECT_TRUE(made.warnings.empty());
    // The built-in record is the same record.
    options.co2Record.reset();
    // With co2Record cleared, the import falls back to the bundled record. Identical output means
    // the bundled values agree with the example CSV on these dates.
    const ImportedDrivers builtIn =
        ImportDrivers(ReadWeatherCsv(ReadWholeFile(path), path, csv), options);
    EXPECT_EQ(FormatDriverFile(builtIn.rows), FormatDriverFile(made.rows));
}

// The fixture starts on 28 December of the leap year 2012. Daymet leaves out 31 December, so the
// reader must add a sixth day.
TEST(WeatherImport, DaymetPreambleRadiationAndTheMissingLeapDay) {
    const std::string path = kFixtures + "/daymet-harvard.csv";
    const std::string text = ReadWholeFile(path);
    ASSERT_TRUE(LooksLikeDaymet(text));
    const WeatherRecord r = ReadDaymetCsv(text, path);
    EXPECT_EQ(r.latitude, 42.5378);
    EXPECT_EQ(r.longitude, -72.1715);
    EXPECT_EQ(r.elevation, 340.0);
    EXPECT_EQ(r.first, (CivilDate{2012, 12, 28}));  // yday 363 of a leap year
    // 28-30 December, 31 December (left out by Daymet), 1-2 January.
    ASSERT_EQ(r.Days(), 6u);
    // The expected value is the W m-2 srad times the row's dayl, divided by 1e6. That turns a mean
    // flux into a daily total.
    EXPECT_EQ(r[Weather::Srad].values[0], 196.52 * 32486.61 / 1e6);
    // Index 3 is the inserted 31 December. Its values and its source line are copies of index 2
    // (30 December), so any message about that day points at the 30 December line.
    EXPECT_EQ(r[Weather::Tmax].values[3], r[Weather::Tmax].values[2]);
    EXPECT_EQ(r[Weather::Prcp].values[3], r[Weather::Prcp].values[2]);
    EXPECT_EQ(r[Weather::Srad].values[3], r[Weather::Srad].values[2]);
    EXPECT_EQ(r.lines[3], r.lines[2]);
    ASSERT_EQ(r.notes.size(), 1u);
    EXPECT_THAT(r.notes[0], HasSubstr("31 December of 2012 is a copy of 30 December"));

    DriverImportOptions options;
    options.nDeposition = 0.5;
    const ImportedDrivers d = ImportDrivers(r, options);
    ASSERT_EQ(d.rows.size(), 6u);
    // Driver time counts days from 1 on the first day, so the sixth row has time 6.
    EXPECT_EQ(d.rows[5].time, 6.0);
    // A measured radiation column is used as is, not replaced by the derived value.
    EXPECT_EQ(d.rows[0].values[kII], 196.52 * 32486.61 / 1e6);  // measured, not derived
    EXPECT_EQ(d.site.origin, (CivilDate{2012, 12, 28}));
    EXPECT_EQ(d.site.latitude, 42.5378);
    EXPECT_THAT(d.site.source, HasSubstr("Daymet Software Version 4.0"));
    EXPECT_THAT(d.site.notes[0], HasSubstr("copy of 30 December"));
}

TEST(WeatherImport, DaymetRadiationNeedsDayLength) {
    const std::string text =
        "Latitude: 42.5  Longitude: -72.2\nElevation: 340 meters\n"
        "year,yday,srad (W/m^2),tmax (deg c),tmin (deg c),prcp (mm/day)\n2013,1,180,1,-5,0\n";
    try {
        ReadDaymetCsv(text, "d.csv");
        FAIL();
    } catch (const ESiteDataError& e) {
        EXPECT_THAT(e.Message(), HasSubstr("needs the dayl column"));
        EXPECT_EQ(e.Line(), 3);
        EXPECT_EQ(e.Field(), 3);
    }
    // Without srad and dayl the radiation is derived from the preamble's latitude.
    const std::string noRadiation =
        "Latitude: 42.5  Longitude: -72.2\nyear,yday,tmax (deg c),tmin (deg c),prcp (mm/day)\n"
        "2013,1,1,-5,0\n2013,2,2,-4,1.5\n";
    // Deposition is set only because the import otherwise refuses (see the N deposition check
    // further down).
    DriverImportOptions options;
    options.nDeposition = 0.5;
    const ImportedDrivers d = ImportDrivers(ReadDaymetCsv(noRadiation, "d.csv"), options);
    // With no coefficient set, the derivation uses 0.16. Here that is day 1, latitude 42.5 from
    // the preamble, tmax 1 and tmin -5.
    EXPECT_EQ(d.rows[0].values[kII], HargreavesSamaniRadiation(1, 42.5, 1, -5, 0.16));
}

// A preamble location the site description would refuse is refused here, before the import
// writes a description that cannot be read again.
TEST(WeatherImport, DaymetPreambleOutOfRangeIsRefused) {
    // Each case pairs a preamble with the part of the message its refusal must contain.
    const struct {
        const char* preamble;
        const char* says;
    } cases[] = {
        {"Latitude: 95  Longitude: -72.2", "latitude is not between -90 and 90"},
        // "longitude:" inside another line's text is taken as the longitude.
        {"Latitude: 42.5\nX & Y on Lambert Conformal Conic: 2longitude:179366.43",
         "longitude is not between -180 and 360"},
        {"Latitude: 42.5  Longitude: -72.2\nElevation: 12000 meters",
         "elevation is not between -500 and 9000 m"},
    };
    // One header and one data row follow each preamble, so only the preamble decides the outcome.
    for (const auto& c : cases) {
        const std::string text = std::string(c.preamble) +
                                 "\nyear,yday,tmax (deg c),tmin (deg c),prcp (mm/day)\n"
                                 "2013,1,1,-5,0\n";
        EXPECT_THAT([&] { ReadDaymetCsv(text, "d.csv"); },
                    ::testing::ThrowsMessage<ESiteDataError>(HasSubstr(c.says)))
            << c.preamble;
    }
}

// FAO-56, example 8: 20 degrees south on 3 September (day 246) receives Ra = 32.2 MJ m-2 day-1.
TEST(DerivedDrivers, RadiationAgainstFao56) {
    // The tolerance of 0.05 allows for 32.2 being rounded to one decimal.
    EXPECT_NEAR(ExtraterrestrialRadiation(246, -20.0), 32.2, 0.05);
    // Hargreaves-Samani: 0.16 sqrt(9) Ra, below the cap 0.75 Ra; a wide range meets the cap.
    const double ra = ExtraterrestrialRadiation(180, 45.0);
    // With tmax 20 and tmin 11, 0.16 times sqrt(9) gives 0.48 Ra, under the cap. With tmax 40 and
    // tmin 0, 0.16 times sqrt(40) is about 1.01 Ra, so the 0.75 Ra cap applies.
    EXPECT_DOUBLE_EQ(HargreavesSamaniRadiation(180, 45.0, 20, 11, 0.16), 0.16 * 3 * ra);
    EXPECT_DOUBLE_EQ(HargreavesSamaniRadiation(180, 45.0, 40, 0, 0.16), 0.75 * ra);
    // Polar night gives no radiation rather than a failure.
    EXPECT_EQ(ExtraterrestrialRadiation(355, 80.0), 0.0);
}

// Air 0 and 10 oC, tau 2, damping 0.5: Tbar = 5; first pass A = 2.5, 6.25; second pass
// A = 3.125, 6.5625; Ts = 5 + 0.5 (A - 5) = 4.0625, 5.78125.
TEST(DerivedDrivers, SoilTemperatureFilterByHand) {
    // A constant air temperature must give the same constant soil temperature: the filter adds no
    // drift or offset.
    EXPECT_EQ(SoilTemperatures({0, 10}, 2, 0.5), (std::vector<double>{4.0625, 5.78125}));
    EXPECT_EQ(SoilTemperatures({7, 7, 7}, 10, 0.8), (std::vector<double>{7, 7, 7}));
}

TEST(DerivedDrivers, Co2BetweenMonthlyMeansAndOutsideTheRecord) {
    // Each monthly value is placed on the 15th of its month. 31 January is 16 days into the 31
    // days between 15 January and 15 February, so the value is 396 + 1.55 × 16/31. Dates before
    // the first midpoint or after the last one throw.
    const Co2Record r = ParseCo2Record("Date,CO2\n2013-01-01,396.0\n2013-02-01,397.55\n", "c.csv");
    EXPECT_EQ(Co2On(r, {2013, 1, 15}), 396.0);
    EXPECT_EQ(Co2On(r, {2013, 1, 31}), 396.0 + (397.55 - 396.0) * 16 / 31);
    EXPECT_EQ(Co2On(r, {2013, 2, 15}), 397.55);
    EXPECT_THROW(Co2On(r, {2013, 1, 14}), ESiteDataError);
    EXPECT_THROW(Co2On(r, {2013, 2, 16}), ESiteDataError);
    const Co2Record& built = BundledCo2Record();
    // The bundled record runs from 15 March 1958 to 15 April 2020, again on mid-month dates.
    EXPECT_EQ(built.dates.front(), (CivilDate{1958, 3, 15}));
    EXPECT_EQ(built.dates.back(), (CivilDate{2020, 4, 15}));
}

// A plain daily CSV around a few problems; each case says where the import stops.
struct BadCase {
    const char* name;
    const char* text;
    GapRule rule;
    long line;
    int field;
    const char* says;
};

class BadWeather : public ::testing::TestWithParam<BadCase> {};

// Every case must throw an ESiteDataError with the file name, the line, the field and the message
// part.
TEST_P(BadWeather, IsRefusedNamingLineAndColumn) {
    const BadCase& c = GetParam();
    DriverImportOptions options;
    options.latitude = 45;
    options.nDeposition = 0.5;
    // From the cases below: the GapRule's first member is the longest gap filled, in days; the
    // second allows missing rain to be taken as 0.
    options.gaps = c.rule;
    try {
        ImportDrivers(ReadWeatherCsv(c.text, "w.csv"), options);
        FAIL() << c.name;
    } catch (const ESiteDataError& e) {
        EXPECT_THAT(e.Message(), HasSubstr(c.says));
        EXPECT_EQ(e.FileName(), "w.csv");
        EXPECT_EQ(e.Line(), c.line);
        EXPECT_EQ(e.Field(), c.field);
    }
}

// Kept short so the gap-rule test can append its own rows after it.
constexpr const char* kHead = "date,tmax,tmin,prcp\n";
INSTANTIATE_TEST_SUITE_P(
    Cases, BadWeather,
    ::testing::Values(
        BadCase{"no_tmin", "date,tmax,prcp\n2013-01-01,1,0\n", {}, 1, 0, "No column 'tmin'"},
        BadCase{"bad_date",
                "date,tmax,tmin,prcp\n2013-01-01,1,0,0\n01/02/2013,1,0,0\n",
                {},
                3,
                1,
                "is not a date written YYYY-MM-DD"},
        BadCase{"out_of_order",
                "date,tmax,tmin,prcp\n2013-01-02,1,0,0\n2013-01-01,1,0,0\n",
                {},
                3,
                1,
                "does not follow 2013-01-02 (line 2)"},
        BadCase{"not_a_number",
                "date,tmax,tmin,prcp\n2013-01-01,1,0,0\n2013-01-02,1,zero,0\n",
                {},
                3,
                3,
                "'zero' in column tmin is not a number"},
        BadCase{"short_row",
                "date,tmax,tmin,prcp\n2013-01-01,1,0\n",
                {},
                2,
                0,
                "The row has 3 fields, the header row 4"},
        BadCase{"negative_rain",
                "date,tmax,tmin,prcp\n2013-01-01,1,0,-2\n",
                {},
                2,
                4,
                "prcp (column prcp) is negative"},
        BadCase{"missing_tmax",
                "date,tmax,tmin,prcp\n2013-01-01,1,0,0\n2013-01-02,NA,0,0\n2013-01-03,3,0,0\n",
                {},
                3,
                2,
                "Missing tmax (column tmax) on 2013-01-02"},
        BadCase{"gap_too_long",
                "date,tmax,tmin,prcp\n2013-01-01,1,0,0\n2013-01-02,,0,0\n2013-01-03,-9999,0,0\n"
                "2013-01-04,3,0,0\n",
                {1, false},
                3,
                2,
                "the first of 2 missing days: gaps of up to 1 days"},
        BadCase{"gap_at_start",
                "date,tmax,tmin,prcp\n2013-01-01,1,NA,0\n2013-01-02,1,0,0\n",
                {5, false},
                2,
                3,
                "at the start or end of the record"},
        BadCase{"missing_rain",
                "date,tmax,tmin,prcp\n2013-01-01,1,0,0\n2013-01-02,1,0,NA\n2013-01-03,1,0,0\n",
                {5, false},
                3,
                4,
                "only taken as 0 when asked for"},
        BadCase{"missing_row",
                "date,tmax,tmin,prcp\n2013-01-01,1,0,0\n2013-01-03,1,0,0\n",
                {},
                0,
                0,
                "the file has no row for 2013-01-02; it would be between lines 2 and 3"}),
    [](const auto& info) { return std::string(info.param.name); });

// 2 January has NA and 3 January has no row, which makes two missing days. Tmax is filled on the
// line from 1 to 7 over three steps, giving 3 and 5. Missing rain is set to 0 because the rule
// allows it. Each fill is recorded in the site notes.
TEST(WeatherImport, GapRuleFillsWhatItMayAndSaysSo) {
    const std::string text =
        std::string(kHead) + "2013-01-01,1,-3,2\n2013-01-02,NA,-3,NA\n2013-01-04,7,-3,0\n";
    DriverImportOptions options;
    options.latitude = 45;
    options.nDeposition = 0.5;
    options.gaps = {2, true};
    const ImportedDrivers d = ImportDrivers(ReadWeatherCsv(text, "w.csv"), options);
    ASSERT_EQ(d.rows.size(), 4u);
    // 2 January and the missing row of 3 January: a straight line from 1 to 7.
    EXPECT_EQ(d.rows[1].values[kTamax], 3.0);
    EXPECT_EQ(d.rows[2].values[kTamax], 5.0);
    EXPECT_EQ(d.rows[1].values[kPpt], 0.0);
    EXPECT_EQ(d.rows[2].values[kPpt], 0.0);
    EXPECT_THAT(d.site.notes, ::testing::Contains(HasSubstr("2 missing tmax values filled by "
                                                            "linear interpolation")));
    EXPECT_THAT(d.site.notes,
                ::testing::Contains(HasSubstr("2 missing prcp values filled with 0")));
}

// Columns named srad, tsoil, co2, nh4dep and no3dep are used directly. Default options suffice
// here because nothing needs deriving.
TEST(WeatherImport, ColumnsGivenAreTakenAndTheRestDerived) {
    const std::string text =
        "date,tmax,tmin,prcp,srad,tsoil,co2,nh4dep,no3dep\n"
        "2013-06-01,25,15,0,22.5,14,401,0.001,0.002\n2013-06-02,26,14,3,20,14.5,402,0.001,0.002\n";
    const ImportedDrivers d = ImportDrivers(ReadWeatherCsv(text, "w.csv"), {});
    EXPECT_EQ(d.rows[1].values[kII], 20.0);
    EXPECT_EQ(d.rows[1].values[kTs], 14.5);
    EXPECT_EQ(d.rows[1].values[kCa], 402.0);
    EXPECT_EQ(d.rows[1].values[kDNO3], 0.002);
    // Index 8 holds -1 and index 17 holds 0, whatever the file gives.
    EXPECT_EQ(d.rows[1].values[8], -1.0);  // litter drivers: not prescribed
    EXPECT_EQ(d.rows[1].values[17], 0.0);  // soil NO3 driver
    // site.drivers records where each driver came from, naming the column and the file.
    EXPECT_EQ(d.site.drivers[3],
              (std::pair<std::string, std::string>{"Ts", "column tsoil of w.csv"}));
    // A value given for what the file has a column of is not used, and the user is told.
    DriverImportOptions unused;
    // A CO2 option is ignored when the file has a co2 column, and a warning says so.
    unused.co2Ppm = 380;
    EXPECT_THAT(ImportDrivers(ReadWeatherCsv(text, "w.csv"), unused).warnings,
                ::testing::ElementsAre(HasSubstr("the CO2 given as an option is not used")));

    // Without radiation, deposition or a latitude, each derivation asks for what it needs.
    const std::string bare = std::string(kHead) + "2013-06-01,25,15,0\n";
    // No radiation column and no latitude: the radiation derivation refuses first.
    DriverImportOptions options;
    options.nDeposition = 0.8;
    EXPECT_THAT([&] { ImportDrivers(ReadWeatherCsv(bare, "w.csv"), options); },
                ::testing::ThrowsMessage<Exception>(HasSubstr("needs the site's latitude")));
    // Latitude is now set but deposition is cleared, so the deposition derivation refuses next.
    options.latitude = 45;
    options.nDeposition.reset();
    EXPECT_THAT([&] { ImportDrivers(ReadWeatherCsv(bare, "w.csv"), options); },
                ::testing::ThrowsMessage<Exception>(HasSubstr("yearly inorganic N deposition")));
    options.nDeposition = 0.8;
    // The yearly total is split between NH4 and NO3 by nh4Share and spread evenly over 365.25
    // days. For example, 0.8 × 0.25 / 365.25 goes to NH4 per day.
    options.nh4Share = 0.25;
    const ImportedDrivers split = ImportDrivers(ReadWeatherCsv(bare, "w.csv"), options);
    EXPECT_EQ(split.rows[0].values[kDNH4], 0.8 * 0.25 / 365.25);
    EXPECT_EQ(split.rows[0].values[kDNO3], 0.8 * (1 - 0.25) / 365.25);
}

// Values in Kelvin and W m-2 are still imported. Each likely unit mistake only adds a warning.
TEST(WeatherImport, LikelyUnitMistakesAreWarnedAbout) {
    // Temperatures in Kelvin and radiation in W m-2.
    const std::string text =
        "date,tmax,tmin,prcp,srad\n2013-06-01,298.1,288.2,0,260\n2013-06-02,299.0,287.6,0,231\n";
    DriverImportOptions options;
    options.nDeposition = 0.8;
    const ImportedDrivers d = ImportDrivers(ReadWeatherCsv(text, "w.csv"), options);
    // There are three warnings. The first is about tmax and the third about srad. The tmax one
    // gives the count of days, the first date, the line and the value.
    ASSERT_EQ(d.warnings.size(), 3u);
    EXPECT_THAT(d.warnings[0],
                HasSubstr("tmax (tmax) lies outside -90 to 60 on 2 days, the first "
                          "2013-06-01, line 2 (298.1): expected oC; is it in Kelvin"));
    EXPECT_THAT(d.warnings[2], HasSubstr("is it in W m-2?"));
    // The warnings are also copied into the site description's notes.
    EXPECT_THAT(d.site.notes, ::testing::Contains(HasSubstr("Warning: srad")));
}

// Only rows whose site is A are kept, and `lines` keeps their line numbers in the file (2 and 4).
// A filter that matches no row is an error.
TEST(WeatherImport, RowSelectionAndRenamedColumns) {
    const std::string text =
        "site,day,hi,lo,rain\nA,2013-01-01,5,1,0\nB,2013-01-01,9,2,1\nA,2013-01-02,6,1,2\n";
    WeatherCsvOptions csv;
    csv.dateColumn = "day";
    csv.columns = {{Weather::Tmax, "hi"}, {Weather::Tmin, "lo"}, {Weather::Prcp, "rain"}};
    csv.where = {{"site", "A"}};
    const WeatherRecord r = ReadWeatherCsv(text, "w.csv", csv);
    EXPECT_EQ(r[Weather::Tmax].values, (std::vector<double>{5, 6}));
    EXPECT_EQ(r.lines, (std::vector<long>{2, 4}));
    csv.where = {{"site", "C"}};
    EXPECT_THAT([&] { ReadWeatherCsv(text, "w.csv", csv); },
                ::testing::ThrowsMessage<ESiteDataError>(HasSubstr("No data row matches")));
}

// The file has a names header, a units header and one line per row. Each of the 19 fields (time
// plus 18 drivers) is 26 characters wide, so each row is 494 characters.
TEST(WeatherImport, DriverFileLayout) {
    DriverRow row;
    row.time = 1;
    row.values.fill(-1);
    const std::vector<std::string> lines = SplitCrlf(FormatDriverFile({row}));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].substr(0, 52), "Time                      CO2 Atm                   ");
    EXPECT_EQ(lines[1].substr(0, 26), "days                      ");
    EXPECT_EQ(lines[2].size(), 19u * 26u);
    // The second field shows the value format: 12 decimals and a signed three-digit exponent,
    // padded to 26 characters.
    EXPECT_EQ(lines[2].substr(26, 26), "-1.000000000000E+000      ");
}

}  // namespace
}  // namespace tesmo::testing
