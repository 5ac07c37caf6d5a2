// A picture of chosen series of an output file, drawn by the output display's chart: one panel
// per series, one above another, each against time with its own y axis. Used by `tesmo-plot`
// (and so by scripts/run-example) to show a run without opening the desktop program.
#pragma once

#include <string>
#include <vector>

#include <QSize>

namespace tesmo {

struct Catalogue;

// The series that show a run at a glance: leaf area, daily NPP and total soil carbon.
std::vector<std::string> OverviewSeries();

// Reads `outputFile` and writes `pngFile` (replacing it only once the picture is complete).
// Each panel has `panelSize`. Raises Exception for a series that the file has no column for,
// and the file errors of the output-file reader.
void SaveSeriesPicture(const Catalogue& m, const std::string& outputFile,
                       const std::vector<std::string>& series, const std::string& pngFile,
                       QSize panelSize = QSize(1100, 300));

}  // namespace tesmo
