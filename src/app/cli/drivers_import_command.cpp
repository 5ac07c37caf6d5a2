/*
 * Registers "drivers import" and turns its text arguments into a WeatherImportRequest for
 * ImportWeatherFile. AddDriversImportCommand nests "import" under a "drivers" command that takes
 * exactly one subcommand. Every option is bound to a string in DriversImportArgs, so an empty
 * string means the option was not given. ExecuteDriversImport has ImportRequest and ImportOptions
 * parse the numbers, dates and KEY=VALUE pairs, then runs the import. It reports warnings on err
 * and, unless --quiet, the summary and notes on out. A refused option and a refused request both
 * give kExitUsage.
 */
#include "drivers_import_command.h"

#include <CLI/CLI.hpp>

#include "arg_numbers.h"
#include "exit_codes.h"
#include "fileio/numtext.h"
#include "site_args.h"
#include "sitedata/sitedataerror.h"
#include "sitedata/weatherimport.h"

namespace tesmo::cli {

CLI::App* AddDriversImportCommand(CLI::App& app, DriversImportArgs& a) {
    CLI::App* drivers = app.add_subcommand("drivers", "Make driver files from weather records.");
    // With this, "tesmo-cli drivers" on its own is refused by the parser.
    drivers->require_subcommand(1);
    CLI::App* cmd = drivers->add_subcommand(
        "import",
        "Write a driver file (one row per day, time 1 = the record's first day) and its site "
        "description NAME.site.json from a daily weather file: a Daymet single-pixel CSV or a "
        "plain daily CSV. Drivers the file lacks are derived: radiation from the temperature "
        "range (Hargreaves-Samani, capped at clear sky), soil temperature as a damped running "
        "mean of air temperature, CO2 from the built-in Mauna Loa record (or --co2), N "
        "deposition from a yearly total (--ndep) split NH4/NO3; the eight litter drivers are -1 "
        "(the model computes litterfall) and the two soil-N drivers 0.");
    cmd->footer(
        "Plain daily CSV: one header row, a date column (YYYY-MM-DD), tmax and tmin (oC), prcp\n"
        "(mm/day), and optionally srad (MJ m-2 day-1), tsoil (oC), co2 (ppm), nh4dep and no3dep\n"
        "(g N m-2 day-1). Other columns are ignored; --column maps other headings.\n"
        "Missing values (empty, NA, -9999, or a date without a row) are refused with file, line\n"
        "and column unless --max-gap or --missing-prcp zero fills them; what was filled is\n"
        "recorded in the site description.\n"
        "\n"
        "Examples:\n"
        "  tesmo-cli drivers import daymet.csv --out site.drr --ndep 0.8\n"
        "  tesmo-cli drivers import weather.csv --out site.drr --latitude 40.78 --ndep 0.8 \\\n"
        "      --column tmax=temp_max --column tmin=temp_min --column prcp=precipitation \\\n"
        "      --where location='New York'\n"
        "\n"
        "Exit status: 0 written, 1 the weather file could not be used, 2 an option was refused.");

    cmd->add_option("WEATHER", a.input, "Daily weather file (.csv)")->required()->type_name("FILE");
    cmd->add_option("--out", a.out,
                    "Driver file to write (NAME.drr); the site description goes to "
                    "NAME.site.json beside it")
        ->required()
        ->type_name("FILE");
    cmd->add_option("--format", a.format,
                    "daymet, csv, or auto (the default: Daymet when the file has Daymet's "
                    "preamble and year,yday table)")
        ->check(CLI::IsMember({"auto", "daymet", "csv"}))
        ->type_name("FORMAT");

    const std::string table = "Plain CSV";
    // expected(1) with TakeAll lets the option repeat with one value each time and keeps every
    // value in order. The mappings are checked only later, in ImportRequest.
    cmd->add_option("--column", a.columns,
                    "Read a quantity from a column of another name, e.g. tmax=temp_max; "
                    "quantities: tmax, tmin, prcp, srad, tsoil, co2, nh4dep, no3dep, and date")
        ->type_name("KEY=HEADING")
        ->expected(1)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
        ->group(table);
    cmd->add_option("--where", a.where,
                    "Use only the rows whose column HEADING holds VALUE, e.g. "
                    "location='New York'; repeat to require more")
        ->type_name("HEADING=VALUE")
        ->expected(1)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
        ->group(table);

    const std::string period = "Period and gaps";
    // --from and --to stay text here; ImportRequest parses them with DateArg only when they are
    // given.
    cmd->add_option("--from", a.from, "First day to use (default: the record's first)")
        ->type_name("YYYY-MM-DD")
        ->group(period);
    cmd->add_option("--to", a.to, "Last day to use (default: the record's last)")
        ->type_name("YYYY-MM-DD")
        ->group(period);
    cmd->add_option("--max-gap", a.maxGap,
                    "Fill runs of up to DAYS missing values of every quantity but precipitation "
                    "by linear interpolation between the neighbouring days (default 0: refuse)")
        ->type_name("DAYS")
        ->group(period);
    cmd->add_option("--missing-prcp", a.missingPrcp,
                    "refuse (the default) or zero: take missing precipitation as a dry day")
        ->check(CLI::IsMember({"refuse", "zero"}))
        ->type_name("RULE")
        ->group(period);

    const std::string site = "Site and derived drivers";
    cmd->add_option("--latitude", a.latitude,
                    "Degrees north (needed to derive radiation; a Daymet file gives it)")
        ->type_name("DEG")
        ->group(site);
    cmd->add_option("--longitude", a.longitude, "Degrees east, for the site description")
        ->type_name("DEG")
        ->group(site);
    cmd->add_option("--elevation", a.elevation, "Metres above sea level, for the site description")
        ->type_name("M")
        ->group(site);
    // One string carries both forms, and ImportOptions decides which one it is by whether the text
    // parses as a number.
    cmd->add_option("--co2", a.co2,
                    "CO2 when the file has no co2 column: a constant in ppm, or a monthly record "
                    "CSV with Date and CO2 columns (default: the built-in Mauna Loa record, "
                    "March 1958 to April 2020)")
        ->type_name("PPM|FILE")
        ->group(site);
    cmd->add_option("--ndep", a.ndep,
                    "Inorganic N deposition, wet plus dry, in g N m-2 yr-1 (8 kg N ha-1 yr-1 is "
                    "0.8), spread evenly over the days; needed when the file has no nh4dep and "
                    "no3dep columns")
        ->type_name("G")
        ->group(site);
    cmd->add_option("--nh4-share", a.nh4Share,
                    "Share of --ndep that is NH4; the rest is NO3 (default 0.4)")
        ->type_name("FRACTION")
        ->group(site);
    cmd->add_option("--krs", a.krs,
                    "Hargreaves-Samani coefficient for derived radiation: 0.16 for interior "
                    "(the default), 0.19 for coastal sites (FAO-56)")
        ->type_name("K")
        ->group(site);
    cmd->add_option("--soil-tau", a.soilTau,
                    "Time constant of the running mean that gives soil temperature (default 10 "
                    "days)")
        ->type_name("DAYS")
        ->group(site);
    cmd->add_option("--soil-damping", a.soilDamping,
                    "Amplitude of the soil's annual wave relative to the air's (default 0.8)")
        ->type_name("FRACTION")
        ->group(site);
    cmd->add_flag("--quiet,-q", a.quiet, "Say nothing but warnings and errors");
    return cmd;
}

namespace {

// Splits at the first '=', so the value may itself contain '='. An empty name is refused, but an
// empty value is kept. Example: "location=New York" gives ("location", "New York"), while "=x" and
// "tmax" throw UsageError.
std::pair<std::string, std::string> KeyValueArg(const std::string& option,
                                                const std::string& text) {
    const std::size_t eq = text.find('=');
    if (eq == std::string::npos || eq == 0) {
        throw UsageError(option + ": '" + text + "' is not written NAME=VALUE");
    }
    return {text.substr(0, eq), text.substr(eq + 1)};
}

// Maps an empty string to "not given", so the import can tell a missing latitude from a latitude
// of 0.
std::optional<double> OptionalNumber(const std::string& option, const std::string& text) {
    if (text.empty()) return std::nullopt;
    return ParseNumberArg(option, text);
}

// Options left empty keep the defaults of DriverImportOptions; only the options given are parsed,
// and they overwrite those defaults. Latitude, longitude, elevation and N deposition stay unset
// rather than taking a default.
DriverImportOptions ImportOptions(const DriversImportArgs& a) {
    DriverImportOptions o;
    o.latitude = OptionalNumber("--latitude", a.latitude);
    o.longitude = OptionalNumber("--longitude", a.longitude);
    o.elevation = OptionalNumber("--elevation", a.elevation);
    o.nDeposition = OptionalNumber("--ndep", a.ndep);
    if (!a.nh4Share.empty()) o.nh4Share = ParseNumberArg("--nh4-share", a.nh4Share);
    if (!a.krs.empty()) o.krs = ParseNumberArg("--krs", a.krs);
    if (!a.soilTau.empty()) o.soilTau = ParseNumberArg("--soil-tau", a.soilTau);
    if (!a.soilDamping.empty()) o.soilDamping = ParseNumberArg("--soil-damping", a.soilDamping);
    if (!a.maxGap.empty()) o.gaps.maxGapDays = ParseWholeArg("--max-gap", a.maxGap);
    // The parser allows only "refuse" and "zero", so anything but "zero" leaves missing
    // precipitation refused.
    o.gaps.missingPrecipitationIsZero = a.missingPrcp == "zero";
    if (!a.co2.empty()) {
        // Text that reads as a number is a constant concentration; anything else is taken as a
        // path, read whole and parsed as a monthly record. Example: "--co2 410" gives 410 ppm, and
        // "--co2 co2.csv" reads that file.
        if (const std::optional<double> ppm = ParseNumber(a.co2)) {
            o.co2Ppm = *ppm;
        } else {
            o.co2Record = ParseCo2Record(ReadWholeFile(a.co2), a.co2);
        }
    }
    return o;
}

// Builds the whole request before the import starts, so a malformed --column, --where, date or
// number throws UsageError before ImportWeatherFile is called.
WeatherImportRequest ImportRequest(const DriversImportArgs& a) {
    WeatherImportRequest r;
    r.weatherFile = a.input;
    r.driverFile = a.out;
    r.format = a.format == "daymet" ? WeatherFormat::Daymet
               : a.format == "csv"  ? WeatherFormat::Csv
                                    : WeatherFormat::Auto;
    for (const std::string& c : a.columns) {
        const auto [key, heading] = KeyValueArg("--column", c);
        // "date" names the date column rather than a weather quantity, so it is kept apart from
        // the column mappings.
        if (key == "date") {
            r.csv.dateColumn = heading;
            continue;
        }
        // An unknown quantity is refused with the list of accepted keys. Known ones are appended
        // in the order given, and repeated keys are not checked here.
        const std::optional<Weather> w = WeatherFromKey(key);
        if (!w) {
            throw UsageError("--column " + c + ": '" + key +
                             "' is none of date, tmax, tmin, prcp, srad, tsoil, co2, nh4dep, "
                             "no3dep");
        }
        r.csv.columns.emplace_back(*w, heading);
    }
    // Each --where becomes one (heading, value) condition, and all of them are passed on.
    for (const std::string& w : a.where)
        r.csv.where.push_back(KeyValueArg("--where", w));
    if (!a.from.empty()) r.from = DateArg("--from", a.from);
    if (!a.to.empty()) r.to = DateArg("--to", a.to);
    r.options = ImportOptions(a);
    return r;
}

}  // namespace

// UsageError comes from parsing the arguments, and EImportRequest from the import refusing the
// request; both are reported the same way and give kExitUsage. Any other exception is not caught
// here.
int ExecuteDriversImport(const DriversImportArgs& a, std::ostream& out, std::ostream& err) {
    WeatherImportReport report;
    try {
        report = ImportWeatherFile(ImportRequest(a));
    } catch (const UsageError& e) {
        err << "tesmo-cli drivers import: " << e.what() << '\n';
        return kExitUsage;
    } catch (const EImportRequest& e) {
        err << "tesmo-cli drivers import: " << e.what() << '\n';
        return kExitUsage;
    }
    // Warnings are printed even with --quiet.
    for (const std::string& w : report.warnings)
        err << "tesmo-cli drivers import: warning: " << w << '\n';
    if (!a.quiet) {
        // Reports the number of days and their first and last dates, e.g. "Wrote 365 days
        // (2010-01-01 to 2010-12-31) to site.drr and the site description to ...".
        out << "Wrote " << report.days << " days (" << FormatIsoDate(report.first) << " to "
            << FormatIsoDate(report.last) << ") to " << a.out << " and the site description to "
            << report.siteFile << '\n';
        for (const std::string& note : report.notes)
            out << "  " << note << '\n';
    }
    return kExitOk;
}

}  // namespace tesmo::cli
