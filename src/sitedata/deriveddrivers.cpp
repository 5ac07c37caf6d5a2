/*
 * Derives the drivers a weather record lacks: daily shortwave radiation from the temperature range
 * and the sun's geometry, soil temperature by filtering the daily mean air temperature, and CO2
 * from a monthly record. HargreavesSamaniRadiation builds on ExtraterrestrialRadiation.
 * ParseCo2Record turns CSV text into a Co2Record whose dates strictly increase, and Co2On relies
 * on that order for its binary search. BundledCo2Record parses the compiled-in text once and hands
 * out the same record on every call.
 */
#include "sitedata/deriveddrivers.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "sitedata/csvtext.h"
#include "sitedata/sitedataerror.h"

namespace tesmo {

// The text of the bundled record, compiled in from the record file.
extern const std::string_view kBundledCo2Csv;

double ExtraterrestrialRadiation(int dayOfYear, double latitude) {
    constexpr double kPi = std::numbers::pi;
    constexpr double kSolarConstant = 0.0820;  // MJ m-2 min-1
    const double j = dayOfYear;
    const double phi = latitude * (kPi / 180.0);
    const double dr = 1 + 0.033 * std::cos(2 * kPi * j / 365);        // eq. 23
    const double delta = 0.409 * std::sin(2 * kPi * j / 365 - 1.39);  // eq. 24
    const double x = -std::tan(phi) * std::tan(delta);
    // Clamping covers polar day and night, where x leaves [-1, 1] and acos would give NaN. At high
    // latitude in summer x falls below -1 and ws becomes pi, so the sun never sets; in winter x
    // exceeds 1 and ws becomes 0. At the equator x is 0 and ws is pi/2.
    const double ws = std::acos(std::max(-1.0, std::min(1.0, x)));  // eq. 25, polar day/night
    // 24 x 60 turns the per-minute solar constant into a daily total, and ws is the sunset hour
    // angle in radians.
    return 24.0 * 60.0 / kPi * kSolarConstant * dr *
           (ws * std::sin(phi) * std::sin(delta) +
            std::cos(phi) * std::cos(delta) * std::sin(ws));  // eq. 21
}

double HargreavesSamaniRadiation(int dayOfYear, double latitude, double tmax, double tmin,
                                 double krs) {
    const double ra = ExtraterrestrialRadiation(dayOfYear, latitude);
    // A day with tmin above tmax counts as a zero range and gives zero radiation, not the root of
    // a negative number. With krs 0.16, a 16 degree range gives 0.64 Ra; a 25 degree range would
    // give 0.8 Ra, which the cap below cuts to 0.75 Ra.
    const double rs = krs * std::sqrt(std::max(0.0, tmax - tmin)) * ra;
    const double clearSky = 0.75 * ra;
    return clearSky < rs ? clearSky : rs;
}

std::vector<double> SoilTemperatures(const std::vector<double>& airMeans, double tau,
                                     double damping) {
    std::vector<double> soil(airMeans.size());
    if (airMeans.empty()) return soil;
    double sum = 0;
    for (const double ta : airMeans)
        sum += ta;
    const double tbar = sum / static_cast<double>(airMeans.size());
    double a = tbar;
    // The first pass warms the filter up from Tbar. The second pass starts from the state left at
    // the record's end and overwrites every soil value.
    for (int pass = 0; pass < 2; ++pass) {
        for (std::size_t d = 0; d < airMeans.size(); ++d) {
            // With tau 10, Tbar 10 and a first Ta of 20, A becomes 11; with damping 0.8, Ts
            // becomes 10.8.
            a += (airMeans[d] - a) / tau;
            soil[d] = tbar + damping * (a - tbar);
        }
    }
    return soil;
}

Co2Record ParseCo2Record(std::string_view text, const std::string& name) {
    CsvText csv(text, name);
    std::vector<std::string> headings;
    if (!csv.NextRecord(headings)) FailAt(name, 0, 0, "The CO2 record is empty: no header row");
    const int dateCol = FindHeading(headings, "Date");
    const int co2Col = FindHeading(headings, "CO2");
    if (dateCol < 0 || co2Col < 0) {
        csv.Fail(0, "A CO2 record needs the columns Date and CO2 in its header row");
    }
    Co2Record record;
    record.source = FileNameOf(name);
    std::vector<std::string> fields;
    while (csv.NextRecord(fields)) {
        if (fields.size() != headings.size()) {
            csv.Fail(0, "The row has " + std::to_string(fields.size()) +
                            " fields, the header row " + std::to_string(headings.size()));
        }
        const std::string& dateText = fields[static_cast<std::size_t>(dateCol)];
        std::optional<CivilDate> month = ParseIsoDate(dateText);
        if (!month) {
            csv.Fail(dateCol + 1, Quoted(dateText) + " is not a date written YYYY-MM-DD");
        }
        // Setting every day to 15 also makes two rows of the same month equal, so the order check
        // below refuses them as duplicates.
        month->day = 15;  // the monthly mean stands for the middle of its month
        const std::optional<double> ppm =
            ValueField(csv, fields[static_cast<std::size_t>(co2Col)], co2Col + 1, "CO2");
        // The negated comparison also refuses a NaN value.
        if (!ppm || !(*ppm > 0)) csv.Fail(co2Col + 1, "CO2 must be a positive number of ppm");
        if (!record.dates.empty() && *month <= record.dates.back()) {
            csv.Fail(dateCol + 1, "The months must come in order, each once");
        }
        record.dates.push_back(*month);
        record.ppm.push_back(*ppm);
    }
    if (record.dates.empty()) FailAt(name, 0, 0, "The CO2 record has no data rows");
    return record;
}

const Co2Record& BundledCo2Record() {
    // The static is initialised on the first call only, and the language guarantees that happens
    // once, even with concurrent callers.
    static const Co2Record record = [] {
        Co2Record r = ParseCo2Record(kBundledCo2Csv, "Mauna Loa CO2 record");
        r.source =
            "the Mauna Loa record built into the program (Scripps CO2 Program, Keeling et al.)";
        return r;
    }();
    return record;
}

double Co2On(const Co2Record& record, const CivilDate& date) {
    // upper_bound needs sorted dates, which ParseCo2Record ensures; k counts the monthly dates on
    // or before date. k of 0 means the date lies before the first 15th, so the first half of the
    // first month is outside the record. k at the end with a different last date means the date
    // lies after the last 15th.
    const auto after = std::upper_bound(record.dates.begin(), record.dates.end(), date);
    const auto k = static_cast<std::size_t>(after - record.dates.begin());
    if (k == 0 || (k == record.dates.size() && record.dates.back() != date)) {
        throw ESiteDataError("The CO2 record, " + record.source + ", covers " +
                             FormatIsoDate(record.dates.front()) + " to " +
                             FormatIsoDate(record.dates.back()) + ", not " + FormatIsoDate(date) +
                             ": give a constant CO2 or a record that covers the weather");
    }
    // On exactly the last date there is no later month to interpolate towards.
    if (k == record.dates.size()) return record.ppm.back();
    const double v0 = record.ppm[k - 1];
    const double v1 = record.ppm[k];
    const auto elapsed = static_cast<double>(DaysBetween(record.dates[k - 1], date));
    const auto span = static_cast<double>(DaysBetween(record.dates[k - 1], record.dates[k]));
    // Suppose 15 January has 400 ppm, 15 February has 403 ppm and the date is 25 January. Then
    // elapsed is 10, span is 31 and the result is about 400.97.
    return v0 + (v1 - v0) * elapsed / span;
}

}  // namespace tesmo
