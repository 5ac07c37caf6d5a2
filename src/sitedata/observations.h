// Observations of a site in one form whatever file they came from: per point the model day,
// the model quantity it is compared with, the value in the model's units, its standard
// deviation and its quality. Readers take the file's text and a name for messages (so tests
// and fuzzers can call them without files) and fail with ESiteDataError naming the file, line
// and field of the first value they cannot use.
#pragma once

#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sitedata/civildate.h"

namespace tesmo {

struct Observation {
    double day = 0;        // the model time of the observed day (time 1 = the origin's date)
    std::string variable;  // the model quantity: an output symbol, or "Reco"
    double value = 0;      // in the model's units
    double sd = NAN;       // standard deviation; NaN when not given
    double quality = NAN;  // fraction of good data (FLUXNET); NaN when not given
    long line = 0;         // where it was read
};

struct ObservationSet {
    std::string file;
    std::string source;               // what kind of file
    std::vector<Observation> points;  // in file order
    std::vector<std::string> notes;   // what was converted or left out, and why
};

// FLUXNET2015 / ONEFlux daily (DD) files: TIMESTAMP (YYYYMMDD), -9999 for missing, columns
// found by name. Read, where present:
//   NEE_VUT_REF (g C m-2 d-1)      -> NEP, sign reversed (NEE is positive into the atmosphere)
//   GPP_NT_VUT_REF (g C m-2 d-1)   -> Ps
//   RECO_NT_VUT_REF (g C m-2 d-1)  -> Reco (Rp + Rs)
//   LE_F_MDS (W m-2)               -> ET (mm d-1) = LE x 86400 / 2.45e6 (latent heat of
//                                     vaporisation 2.45 MJ kg-1, FAO-56's value near 20 oC)
// Quality is the variable's _QC column (the fraction of measured and good-quality gap-filled
// half-hours); GPP and RECO, which are partitioned from NEE, take NEE_VUT_REF_QC when they
// have none of their own. A day below `minQuality`, or without a quality where the column
// exists, is left out. The standard deviation is the _RANDUNC column (LE_RANDUNC for LE)
// where present, converted like the value.
struct FluxnetOptions {
    double minQuality = 0.8;
};
ObservationSet ReadFluxnetDaily(std::string_view text, const std::string& name,
                                const ModelCalendar& calendar, const FluxnetOptions& options = {});

// A plain CSV: a `date` column (YYYY-MM-DD; needs the calendar) or a `time` column (the model
// day, a whole number), then columns named by output symbols (or Reco), each optionally with a
// SYMBOL_sd column of standard deviations. Empty, NA and -9999 are missing and skipped.
ObservationSet ReadObservationCsv(std::string_view text, const std::string& name,
                                  const std::optional<ModelCalendar>& calendar);

// Observations held in memory (a table from a script rather than a file): the model day of
// each row, and columns of values, each named by an output symbol (or Reco) and optionally
// with standard deviations row for row. A NaN value is missing and skipped. The same checks as
// the CSV reader: every column a model quantity and no quantity twice, whole days, no day
// twice, standard deviations greater than 0 where given (NaN: not given). Failures are
// ESiteDataError naming `name`, the column and the day.
struct ObservedColumn {
    std::string symbol;
    std::vector<double> values;  // one per day
    std::vector<double> sd;      // one per day, or empty
};
ObservationSet MakeObservations(const std::string& name, const std::vector<double>& days,
                                const std::vector<ObservedColumn>& columns);

// True when the header row has a TIMESTAMP column, as FLUXNET files do.
bool LooksLikeFluxnet(std::string_view text);

}  // namespace tesmo
