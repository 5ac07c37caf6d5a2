// The record of a spin-up as CSV, one row per cycle: what `tesmo-cli spinup --report` writes
// and what its picture is drawn from.
//
//   cycle,years,CTP,CTP_drift,CTP_tolerance,...,settled,converged,humus_set
//
// Row 0 holds the initial values (empty drifts). Each pool has its value at the end of the
// cycle, its drift over the cycle (per year) and its tolerance, in the pool's units (drift and
// tolerance per year). `settled` is 1 when every drift was below its tolerance, `converged` 1
// on the row where the stopping rule was met (so a report without such a row is of a spin-up
// that did not converge), `humus_set` 1 when the humus pools were set to their equilibrium
// after the cycle. Numbers in the shortest form that reads back as the same double; a value
// that is not a number is an empty field. CR LF line ends.
#pragma once

#include <string>
#include <vector>

#include "study/spinup.h"

namespace tesmo {

std::string FormatSpinupReport(const std::vector<SpinupPool>& pools, const SpinupResult& result);

// A report read back, for its picture: each pool's drift per cycle as a share of its tolerance.
struct SpinupReportPool {
    std::string symbol;
    std::vector<double> driftShares;  // |drift| / tolerance after each cycle
};
struct SpinupReportData {
    std::vector<double> years;  // after each cycle
    std::vector<SpinupReportPool> pools;
    std::vector<double> humusSetYears;  // where the humus pools were set
    bool converged = false;
};

// Reads what FormatSpinupReport writes. Raises EStudyError naming `file`, the line and the
// field of what cannot be read.
SpinupReportData ParseSpinupReport(const std::string& text, const std::string& file);

}  // namespace tesmo
