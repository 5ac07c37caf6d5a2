/*
 * Turns a daily weather record into the model's driver rows, plus a site description of how each
 * driver was made. ImportDrivers checks the options, fills gaps, refuses negative precipitation
 * and deposition and collects unit warnings. It then fills each driver slot in turn, either from a
 * record column or by a derivation from deriveddrivers.h, and pairs every slot with a method text
 * through describe. The warnings are copied into the site notes at the end. FormatDriverFile
 * writes the rows in the driver-file writer's header and row format.
 */
#include "sitedata/driverimport.h"

#include <algorithm>
#include <cmath>

#include "fileio/driverfile.h"
#include "fileio/numtext.h"
#include "model/fpenv.h"
#include "sitedata/sitedataerror.h"

namespace tesmo {

namespace {

// The mean year length in days, used to spread a yearly deposition total evenly over the days.
constexpr double kDaysPerYear = 365.25;

std::string Num(double v) {
    return FormatGeneral(v, 15);
}

// Positions of the drivers in a row (catalogue order).
enum DriverIndex {
    kCa,
    kTamax,
    kTamin,
    kTs,
    kPpt,
    kII,
    kDNH4,
    kDNO3,
    kFirstLitter,
    // The eight litter drivers occupy kFirstLitter to kLastLitter.
    kLastLitter = kFirstLitter + 7,
    kDNnh4,
    kDNno3
};
// Ties the enum to the catalogue. If the catalogue's driver count changes, this fails to compile
// instead of leaving values in the wrong slots.
static_assert(kDNno3 + 1 == kNumDrivers);

std::string ColumnText(const WeatherRecord& record, Weather w) {
    return "column " + record[w].heading + " of " + FileNameOf(record.file);
}

// Days of a column whose value lies outside [lo, hi]: a warning naming the first.
void WarnOutside(const WeatherRecord& record, Weather w, double lo, double hi,
                 const std::string& why, std::vector<std::string>& warnings) {
    const WeatherColumn& c = record[w];
    if (!c.present) return;
    std::size_t count = 0;
    std::size_t first = 0;
    for (std::size_t d = 0; d < c.values.size(); ++d) {
        // NaN values fail both comparisons and are not counted. The post-increment records the
        // index of the first offending day only.
        if (c.values[d] < lo || c.values[d] > hi) {
            if (count++ == 0) first = d;
        }
    }
    if (count == 0) return;
    std::string where = FormatIsoDate(record.DateOf(first));
    // A line of 0 means no file line is known for that day, so the text leaves the line out.
    if (record.lines[first] != 0) where += ", line " + std::to_string(record.lines[first]);
    warnings.push_back(std::string(WeatherKey(w)) + " (" + record[w].heading + ") lies outside " +
                       Num(lo) + " to " + Num(hi) + " on " + std::to_string(count) +
                       (count == 1 ? " day" : " days") + ", the first " + where + " (" +
                       Num(c.values[first]) + "): " + why);
}

void RefuseNegative(const WeatherRecord& record, Weather w) {
    const WeatherColumn& c = record[w];
    if (!c.present) return;
    // Reports the first negative day with its file line and field, whereas WarnOutside only warns.
    for (std::size_t d = 0; d < c.values.size(); ++d) {
        if (c.values[d] < 0) {
            FailAt(record.file, record.lines[d], c.field,
                   std::string(WeatherKey(w)) + " (column " + c.heading + ") is negative on " +
                       FormatIsoDate(record.DateOf(d)));
        }
    }
}

}  // namespace

// Each range test is written so that a NaN fails it, unless the option is absent. Longitude
// accepts both the -180 to 180 and the 0 to 360 conventions. A soilTau of 1 or more keeps each
// filter step between the previous A and the day's Ta.
void CheckImportOptions(const DriverImportOptions& o) {
    auto need = [](bool ok, const std::string& what) {
        if (!ok) throw Exception(what);
    };
    need(!o.latitude || (*o.latitude >= -90 && *o.latitude <= 90),
         "The latitude must lie between -90 and 90 degrees");
    need(!o.longitude || (*o.longitude >= -180 && *o.longitude <= 360),
         "The longitude must lie between -180 and 360 degrees");
    need(!o.co2Ppm || (*o.co2Ppm > 0 && std::isfinite(*o.co2Ppm)),
         "The CO2 concentration must be a positive number of ppm");
    need(!o.nDeposition || (*o.nDeposition >= 0 && std::isfinite(*o.nDeposition)),
         "The N deposition must be a number of g N m-2 yr-1, 0 or more");
    need(o.nh4Share >= 0 && o.nh4Share <= 1, "The NH4 share of N deposition must be 0 to 1");
    need(o.krs > 0 && o.krs < 1, "The Hargreaves-Samani coefficient must lie between 0 and 1");
    need(o.soilTau >= 1 && std::isfinite(o.soilTau),
         "The soil-temperature time constant must be 1 day or more");
    need(o.soilDamping >= 0 && o.soilDamping <= 1,
         "The soil-temperature damping must lie between 0 and 1");
    need(o.gaps.maxGapDays >= 0, "The longest gap to fill must be 0 days or more");
}

ImportedDrivers ImportDrivers(WeatherRecord record, const DriverImportOptions& options) {
    CheckImportOptions(options);
    // The record is a copy, so filling changes only this copy. The negative checks come after
    // filling, so filled values are checked too.
    FillGaps(record, options.gaps);
    RefuseNegative(record, Weather::Prcp);
    RefuseNegative(record, Weather::Nh4dep);
    RefuseNegative(record, Weather::No3dep);

    ImportedDrivers result;
    SiteDescription& site = result.site;
    std::vector<std::string>& warnings = result.warnings;
    site.origin = record.first;
    site.source = record.source;
    // An option overrides the file's value; otherwise the file's value, which may be absent, is
    // kept.
    site.latitude = options.latitude ? options.latitude : record.latitude;
    site.longitude = options.longitude ? options.longitude : record.longitude;
    site.elevation = options.elevation ? options.elevation : record.elevation;
    // Only when both are given; differences up to 0.01 degree are not warned about.
    if (options.latitude && record.latitude &&
        std::fabs(*options.latitude - *record.latitude) > 0.01) {
        warnings.push_back("The latitude given (" + Num(*options.latitude) +
                           ") differs from the file's (" + Num(*record.latitude) +
                           "); the one given is used");
    }

    const std::string kelvin = "expected oC; is it in Kelvin or Fahrenheit?";
    WarnOutside(record, Weather::Tmax, -90, 60, kelvin, warnings);
    WarnOutside(record, Weather::Tmin, -90, 60, kelvin, warnings);
    WarnOutside(record, Weather::Tsoil, -60, 60, kelvin, warnings);
    WarnOutside(record, Weather::Srad, 0, 45,
                "expected MJ m-2 day-1 (no place gets more than about 45); is it in W m-2?",
                warnings);
    WarnOutside(record, Weather::Prcp, 0, 1000, "expected mm day-1", warnings);
    WarnOutside(record, Weather::Co2, 150, 2000, "expected ppm (ml m-3)", warnings);
    for (const Weather w : {Weather::Nh4dep, Weather::No3dep}) {
        WarnOutside(record, w, 0, 0.05,
                    "expected g N m-2 day-1 (0.05 is 180 kg N ha-1 yr-1); is it a yearly total "
                    "or in kg N ha-1?",
                    warnings);
    }
    {
        const std::vector<double>& hi = record[Weather::Tmax].values;
        const std::vector<double>& lo = record[Weather::Tmin].values;
        std::size_t count = 0;
        std::size_t first = 0;
        for (std::size_t d = 0; d < hi.size(); ++d) {
            // This is only a warning and the values stay as they are. A derived radiation then
            // takes the range of such days as 0.
            if (lo[d] > hi[d] && count++ == 0) first = d;
        }
        if (count > 0) {
            warnings.push_back("tmin is above tmax on " + std::to_string(count) +
                               (count == 1 ? " day" : " days") + ", the first " +
                               FormatIsoDate(record.DateOf(first)) +
                               "; are the two columns swapped?");
        }
    }

    const std::size_t days = record.Days();
    result.rows.resize(days);
    // Time 1 is the record's first day.
    for (std::size_t d = 0; d < days; ++d)
        result.rows[d].time = static_cast<double>(d + 1);
    // set fills one driver's slot in every row from a function of the day index. column yields
    // such a function, reading a record column by reference, which stays valid because record
    // lives for the whole function.
    auto set = [&](int driver, auto&& valueOn) {
        for (std::size_t d = 0; d < days; ++d)
            result.rows[d].values[static_cast<std::size_t>(driver)] = valueOn(d);
    };
    auto column = [&](Weather w) {
        return [&v = record[w].values](std::size_t d) { return v[d]; };
    };
    std::vector<std::pair<std::string, std::string>>& how = site.drivers;
    const auto& catalogue = DriverCatalogue();
    // describe appends the driver's catalogue symbol and its method text to site.drivers, in the
    // order the drivers are set below.
    auto describe = [&](int driver, std::string text) {
        how.emplace_back(std::string(catalogue[static_cast<std::size_t>(driver)].symbol),
                         std::move(text));
    };

    // A value given for a driver the record has a column of would silently not be used.
    if (record[Weather::Co2].present && (options.co2Ppm || options.co2Record)) {
        warnings.push_back("The record has a co2 column; the CO2 given as an option is not used");
    }
    // This warning looks only at nh4dep; a record with just one of the two deposition columns is
    // refused further down.
    if (record[Weather::Nh4dep].present && options.nDeposition) {
        warnings.push_back(
            "The record has deposition columns; the deposition given as an option is not used");
    }

    // CO2
    if (record[Weather::Co2].present) {
        set(kCa, column(Weather::Co2));
        describe(kCa, ColumnText(record, Weather::Co2));
    } else if (options.co2Ppm) {
        set(kCa, [&](std::size_t) { return *options.co2Ppm; });
        describe(kCa, "constant " + Num(*options.co2Ppm) + " ppm");
    } else {
        // A record given in the options takes precedence over the bundled one. Co2On throws
        // ESiteDataError for any weather day outside the chosen record, and that error leaves
        // ImportDrivers.
        const Co2Record& co2 = options.co2Record ? *options.co2Record : BundledCo2Record();
        set(kCa, [&](std::size_t d) { return Co2On(co2, record.DateOf(d)); });
        describe(kCa, "monthly means of " + co2.source +
                          ", each at the 15th of its month, linear in between");
    }

    set(kTamax, column(Weather::Tmax));
    describe(kTamax, ColumnText(record, Weather::Tmax));
    set(kTamin, column(Weather::Tmin));
    describe(kTamin, ColumnText(record, Weather::Tmin));

    if (record[Weather::Tsoil].present) {
        set(kTs, column(Weather::Tsoil));
        describe(kTs, ColumnText(record, Weather::Tsoil));
    } else {
        // The daily mean air temperature is the average of Tmax and Tmin; the description reports
        // Tbar of this same series.
        std::vector<double> air(days);
        for (std::size_t d = 0; d < days; ++d)
            air[d] = (record[Weather::Tmax].values[d] + record[Weather::Tmin].values[d]) / 2;
        const std::vector<double> soil =
            SoilTemperatures(air, options.soilTau, options.soilDamping);
        set(kTs, [&](std::size_t d) { return soil[d]; });
        // The mean is recomputed here only for the description text, formatted with precision 4.
        double sum = 0;
        for (const double ta : air)
            sum += ta;
        describe(kTs,
                 "damped, lagged running mean of the daily mean air temperature Ta = "
                 "(Tmax + Tmin) / 2: A += (Ta - A) / " +
                     Num(options.soilTau) + ", Ts = Tbar + " + Num(options.soilDamping) +
                     " (A - Tbar), Tbar = " + FormatGeneral(sum / static_cast<double>(days), 4) +
                     " oC the record's mean; run twice round the record, the second pass "
                     "kept");
    }

    set(kPpt, column(Weather::Prcp));
    describe(kPpt, ColumnText(record, Weather::Prcp));

    if (record[Weather::Srad].present) {
        set(kII, column(Weather::Srad));
        // The Daymet remark is appended only when the source text contains Daymet; the column's
        // values are used as they stand.
        describe(kII, ColumnText(record, Weather::Srad) +
                          (record.source.find("Daymet") != std::string::npos
                               ? ": srad x dayl / 1e6 (Daymet's srad is the mean over the "
                                 "daylight period)"
                               : ""));
    } else {
        // The latitude is whichever of the option and the file's value site.latitude took above.
        if (!site.latitude) {
            throw Exception(
                "The record has no radiation (srad), and deriving it from the temperature range "
                "needs the site's latitude");
        }
        const double lat = *site.latitude;
        set(kII, [&](std::size_t d) {
            return HargreavesSamaniRadiation(DayOfYear(record.DateOf(d)), lat,
                                             record[Weather::Tmax].values[d],
                                             record[Weather::Tmin].values[d], options.krs);
        });
        describe(kII, "Hargreaves-Samani: " + Num(options.krs) +
                          " sqrt(Tmax - Tmin) Ra, Ra the extraterrestrial radiation at latitude " +
                          Num(lat) + " (FAO-56 eqs. 21-25 and 50), at most the clear-sky 0.75 Ra");
    }

    const bool nh4 = record[Weather::Nh4dep].present;
    const bool no3 = record[Weather::No3dep].present;
    // Both deposition columns or neither are accepted; with only one of them, the exception names
    // both.
    if (nh4 != no3) {
        throw Exception("The record gives only one of nh4dep and no3dep; give both columns");
    }
    if (nh4) {
        set(kDNH4, column(Weather::Nh4dep));
        describe(kDNH4, ColumnText(record, Weather::Nh4dep));
        set(kDNO3, column(Weather::No3dep));
        describe(kDNO3, ColumnText(record, Weather::No3dep));
    } else {
        if (!options.nDeposition) {
            throw Exception(
                "The record has no N deposition (nh4dep, no3dep): give the yearly inorganic N "
                "deposition of the site");
        }
        const double total = *options.nDeposition;
        // For example, 1 g N m-2 yr-1 with share 0.4 gives 0.4 / 365.25, about 0.001095 g of NH4-N
        // a day, and 0.6 / 365.25, about 0.001643 g of NO3-N a day.
        const double dnh4 = total * options.nh4Share / kDaysPerYear;
        const double dno3 = total * (1 - options.nh4Share) / kDaysPerYear;
        set(kDNH4, [&](std::size_t) { return dnh4; });
        set(kDNO3, [&](std::size_t) { return dno3; });
        const std::string spread = "of " + Num(total) +
                                   " g N m-2 yr-1 inorganic deposition, spread evenly over "
                                   "365.25 days a year";
        describe(kDNH4, Num(options.nh4Share * 100) + " % " + spread);
        describe(kDNO3, Num((1 - options.nh4Share) * 100) + " % " + spread);
    }

    // The litter drivers get -1 on every day, and the two remaining drivers get 0 on every day.
    for (int i = kFirstLitter; i <= kLastLitter; ++i) {
        set(i, [](std::size_t) { return -1.0; });
        describe(i, "-1: not prescribed, the model computes its own litterfall");
    }
    set(kDNnh4, [](std::size_t) { return 0.0; });
    describe(kDNnh4, "0");
    set(kDNno3, [](std::size_t) { return 0.0; });
    describe(kDNno3, "0");

    // The warnings are copied last, after every check above has added its own, so the notes carry
    // all of them.
    site.notes = record.notes;
    for (const std::string& w : warnings)
        site.notes.push_back("Warning: " + w);
    return result;
}

std::string FormatDriverFile(const std::vector<DriverRow>& rows) {
    // This object lives for the whole function, so its constructor and destructor bracket the
    // formatting of every row.
    const StandardFloatingPoint environment;
    std::string text = DriverFileHeader();
    // Reserves about 26 characters per value, covering the time plus every driver in each row, so
    // the string need not regrow as rows are appended.
    text.reserve(text.size() + rows.size() * (kNumDrivers + 1) * 26 + 2);
    for (const DriverRow& row : rows)
        AppendDriverRow(text, row.time, row.values.data(), kNumDrivers);
    return text;
}

}  // namespace tesmo
