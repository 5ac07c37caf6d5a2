// The drivers that a weather record usually lacks, derived by stated methods:
//  - shortwave radiation from the daily temperature range (Hargreaves & Samani 1982, as FAO-56,
//    Allen et al. 1998, eq. 50, gives it), capped at the clear-sky radiation 0.75 Ra (eq. 37);
//  - soil temperature as a damped, lagged running mean of the daily mean air temperature;
//  - atmospheric CO2 from a monthly record (means centred on the 15th, linear in between).
// The arithmetic is written in the order of the formulas, so that a value is the same to the
// last bit wherever it is computed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "sitedata/civildate.h"

namespace tesmo {

// Extraterrestrial radiation Ra (MJ m-2 day-1) on day `dayOfYear` (1..366) at `latitude`
// degrees north: FAO-56 eqs. 21-25.
double ExtraterrestrialRadiation(int dayOfYear, double latitude);

// Incident shortwave radiation (MJ m-2 day-1): Rs = krs sqrt(max(0, tmax - tmin)) Ra, at most
// 0.75 Ra. FAO-56 gives krs = 0.16 for interior and 0.19 for coastal sites.
double HargreavesSamaniRadiation(int dayOfYear, double latitude, double tmax, double tmin,
                                 double krs);

// Soil temperature from the daily mean air temperatures Ta of a record:
//   A(d) = A(d-1) + (Ta(d) - A(d-1)) / tau,   Ts(d) = Tbar + damping (A(d) - Tbar),
// Tbar the record's mean air temperature and A starting from it. The filter runs twice around
// the record and the second pass is kept, so that the first day continues from the last when a
// run repeats the record.
std::vector<double> SoilTemperatures(const std::vector<double>& airMeans, double tau,
                                     double damping);

// A monthly CO2 record, each mean at the 15th of its month, in date order.
struct Co2Record {
    std::string source;
    std::vector<CivilDate> dates;
    std::vector<double> ppm;
};

// A CSV with a `Date` (YYYY-MM-DD, the month's first day) and a `CO2` (ppm) column, as the
// Scripps Mauna Loa record is distributed; other columns are ignored. Months must be in order
// and each value positive.
Co2Record ParseCo2Record(std::string_view text, const std::string& name);

// The monthly Mauna Loa record built into the program (Scripps CO2 Program, Keeling et al.,
// CC-BY-4.0), March 1958 to April 2020.
const Co2Record& BundledCo2Record();

// CO2 on `date`: the straight line between the monthly values around it; ESiteDataError when
// the date lies outside the record.
double Co2On(const Co2Record& record, const CivilDate& date);

}  // namespace tesmo
