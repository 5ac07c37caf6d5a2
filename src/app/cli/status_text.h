// The closing line of a run on the command line.
#pragma once

#include <string>

#include "run/runmodel.h"
#include "run/runsettings.h"

namespace tesmo::cli {

// "366 rows written to site.out; 365 days simulated in 1.52 s (240 days/s)", followed by
// "; steady state reached at time 730" when a steady state ended the run.
std::string RunSummaryText(const RunSettings& runSettings, const RunResult& result,
                           const std::string& outFile, double wallSeconds);

// A number with a fixed count of decimals, for status lines.
std::string FixedText(double value, int decimals);

}  // namespace tesmo::cli
