/*
 * Reads daily FLUXNET-style CSV observations into an ObservationSet. kVariables maps each
 * recognised flux column to a model variable, with a sign or unit conversion, an uncertainty
 * column and a fallback quality column. ReadFluxnetDaily finds which of these the header holds.
 * For each dated row it keeps every value that passes the quality filter, together with its
 * converted uncertainty. Per-variable counters feed one summary note each, and LooksLikeFluxnet
 * inspects only the first non-blank line.
 */
#include <cmath>
#include <limits>

#include "fileio/numtext.h"
#include "sitedata/csvtext.h"
#include "sitedata/observations.h"
#include "sitedata/sitedataerror.h"

namespace tesmo {

namespace {

constexpr double kLatentHeat = 2.45e6;  // J kg-1

struct FluxnetVariable {
    const char* column;
    const char* model;
    double factor;           // model value = factor x file value (1, -1 or the LE conversion)
    const char* sd;          // its random uncertainty column
    const char* fallbackQc;  // quality column when it has none of its own
    const char* how;
};

// GPP and RECO fall back to NEE's quality column when the file lacks one of their own.
const FluxnetVariable kVariables[] = {
    {"NEE_VUT_REF", "NEP", -1.0, "NEE_VUT_REF_RANDUNC", nullptr, "sign reversed"},
    {"GPP_NT_VUT_REF", "Ps", 1.0, "GPP_NT_VUT_REF_RANDUNC", "NEE_VUT_REF_QC", ""},
    {"RECO_NT_VUT_REF", "Reco", 1.0, "RECO_NT_VUT_REF_RANDUNC", "NEE_VUT_REF_QC", ""},
    {"LE_F_MDS", "ET", 0.0, "LE_RANDUNC", nullptr, "W m-2 x 86400 / 2.45e6 to mm d-1"},
};

// A factor of 0 marks the latent-heat conversion: 100 W m-2 becomes 100 x 86400 / 2.45e6, about
// 3.53 mm d-1.
double ToModel(const FluxnetVariable& v, double x) {
    // LE: the daily mean flux times the seconds of a day, over the latent heat.
    return v.factor == 0.0 ? x * 86400.0 / kLatentHeat : v.factor * x;
}

// Holds, for each variable found, the column indices of its value, quality and uncertainty, and
// the counters reported in the notes.
struct Found {
    const FluxnetVariable* variable;
    int value;
    int qc;  // -1: none
    int sd;  // -1: none
    std::string qcName;
    long kept = 0;
    long missing = 0;
    long lowQuality = 0;
    long noQuality = 0;
    long badSd = 0;
};

}  // namespace

bool LooksLikeFluxnet(std::string_view text) {
    CsvText csv(text, "");
    std::vector<std::string> headings;
    std::string error;
    std::string_view line;
    // A blank line splits into a single empty field and is skipped, so the first other line
    // decides. TIMESTAMP_START is accepted too, so such a file reaches ReadFluxnetDaily, which
    // explains that it is not a daily file.
    while (csv.NextLine(line)) {
        const std::optional<std::vector<std::string>> split = SplitCsvLine(line, error);
        if (!split) return false;
        if (split->size() == 1 && split->front().empty()) continue;
        return FindHeading(*split, "TIMESTAMP") >= 0 || FindHeading(*split, "TIMESTAMP_START") >= 0;
    }
    return false;
}

ObservationSet ReadFluxnetDaily(std::string_view text, const std::string& name,
                                const ModelCalendar& calendar, const FluxnetOptions& options) {
    // The negated test also refuses a NaN.
    if (!(options.minQuality >= 0 && options.minQuality <= 1)) {
        throw Exception("The least quality to keep must lie between 0 and 1");
    }
    CsvText csv(text, name);
    std::vector<std::string> headings;
    if (!csv.NextRecord(headings)) FailAt(name, 0, 0, "The file is empty: no header row");
    const int stamp = FindHeading(headings, "TIMESTAMP");
    if (stamp < 0) {
        csv.Fail(0, FindHeading(headings, "TIMESTAMP_START") >= 0
                        ? "This is a half-hourly or hourly file (TIMESTAMP_START); daily "
                          "observations are read from the DD file"
                        : "No TIMESTAMP column: not a FLUXNET daily (DD) file");
    }

    ObservationSet set;
    set.file = name;
    set.source = FileNameOf(name) + " (FLUXNET daily)";
    std::vector<Found> found;
    for (const FluxnetVariable& v : kVariables) {
        const int value = FindHeading(headings, v.column);
        if (value < 0) continue;
        // qc starts at -1 and is set just below, first from the column's own _QC heading.
        Found f{&v, value, -1, FindHeading(headings, v.sd), {}};
        const std::string own = std::string(v.column) + "_QC";
        f.qc = FindHeading(headings, own);
        f.qcName = own;
        if (f.qc < 0 && v.fallbackQc) {
            f.qc = FindHeading(headings, v.fallbackQc);
            f.qcName = v.fallbackQc;
        }
        found.push_back(std::move(f));
    }
    if (found.empty()) {
        csv.Fail(0,
                 "None of the columns NEE_VUT_REF, GPP_NT_VUT_REF, RECO_NT_VUT_REF, LE_F_MDS is "
                 "in the header row");
    }

    std::vector<std::string> fields;
    std::optional<CivilDate> last;
    while (csv.NextRecord(fields)) {
        if (fields.size() != headings.size()) {
            csv.Fail(0, "The row has " + std::to_string(fields.size()) +
                            " fields, the header row " + std::to_string(headings.size()));
        }
        const std::string& stampText = fields[static_cast<std::size_t>(stamp)];
        const std::optional<CivilDate> date = ParseCompactDate(stampText);
        if (!date) {
            csv.Fail(stamp + 1, Quoted(stampText) + " is not a daily TIMESTAMP written YYYYMMDD");
        }
        // Dates must increase strictly, so a repeated day is refused.
        if (last && *date <= *last) {
            csv.Fail(stamp + 1, "TIMESTAMP " + stampText + " does not follow " +
                                    FormatIsoDate(*last) + ": one row per day, in order");
        }
        last = date;
        const double day = calendar.TimeOf(*date);
        for (Found& f : found) {
            const int vcol = f.value;
            const std::optional<double> value = ValueField(
                csv, fields[static_cast<std::size_t>(vcol)], vcol + 1, f.variable->column);
            // A missing value is only counted; its quality and uncertainty are not read.
            if (!value) {
                ++f.missing;
                continue;
            }
            double quality = NAN;
            if (f.qc >= 0) {
                const std::optional<double> q =
                    ValueField(csv, fields[static_cast<std::size_t>(f.qc)], f.qc + 1, f.qcName);
                // When the variable has a quality column, a value with an empty quality is left
                // out.
                if (!q) {
                    ++f.noQuality;
                    continue;
                }
                if (!(*q >= 0 && *q <= 1)) {
                    csv.Fail(f.qc + 1, f.qcName + " is " + FormatGeneral(*q) +
                                           ": a daily quality is a fraction from 0 to 1");
                }
                quality = *q;
                if (quality < options.minQuality) {
                    ++f.lowQuality;
                    continue;
                }
            }
            double sd = NAN;
            if (f.sd >= 0) {
                const std::optional<double> s = ValueField(
                    csv, fields[static_cast<std::size_t>(f.sd)], f.sd + 1, f.variable->sd);
                if (s && *s > 0) {
                    // The uncertainty goes through the same conversion as the value, and fabs
                    // undoes NEE's sign reversal so that the sd stays positive.
                    sd = std::fabs(ToModel(*f.variable, *s));
                } else if (s) {
                    // A zero or negative uncertainty is counted, and the point is kept with a NaN
                    // sd; an empty uncertainty field also gives NaN, but is not counted.
                    ++f.badSd;
                }
            }
            // Each point carries the day's model time and the current CSV line.
            set.points.push_back(
                {day, f.variable->model, ToModel(*f.variable, *value), sd, quality, csv.Line()});
            ++f.kept;
        }
    }
    for (const Found& f : found) {
        std::string note = std::string(f.variable->column) + " -> " + f.variable->model;
        if (*f.variable->how) note += std::string(" (") + f.variable->how + ")";
        note += ": " + std::to_string(f.kept) + " days kept";
        if (f.missing) note += ", " + std::to_string(f.missing) + " missing";
        if (f.lowQuality) {
            note += ", " + std::to_string(f.lowQuality) + " below quality " +
                    FormatGeneral(options.minQuality) + " (" + f.qcName + ") left out";
        }
        if (f.noQuality) {
            note += ", " + std::to_string(f.noQuality) + " without a quality (" + f.qcName +
                    ") left out";
        }
        // Without a quality column, every non-missing value is kept.
        if (f.qc < 0) note += "; no quality column, all days kept";
        if (f.sd < 0) note += "; no uncertainty column";
        if (f.badSd) {
            note += "; " + std::to_string(f.badSd) + " uncertainties of 0 or less taken as none";
        }
        set.notes.push_back(note);
    }
    return set;
}

}  // namespace tesmo
