// A picture of a spin-up's progress, drawn by the output display's chart: each watched pool's
// drift per cycle as a share of its tolerance, on a log axis, against the years simulated, with
// the tolerance as a line at 1 and the settings of the humus pools marked. Used by
// `tesmo-plot --spinup` (and so by `tesmo-cli spinup --plot`) and, live, by the spin-up window.
#pragma once

#include <QSize>
#include <string>
#include <vector>

namespace tesmo {

class OutputChart;

struct DriftSeries {
    std::string name;
    std::vector<double> shares;  // |drift| / tolerance, one per cycle
};

// Draws the drift on `chart`, replacing whatever it showed; does not replot. `years` holds the
// years simulated after each cycle; with no cycle yet the axes and the tolerance line are drawn
// over the first year.
void DrawSpinupDrift(OutputChart& chart, const std::vector<double>& years,
                     const std::vector<DriftSeries>& pools,
                     const std::vector<double>& humusSetYears);

// Writes `pngFile` (replacing it only once the picture is complete). `years` holds the years
// simulated after each cycle. Raises Exception when there is no cycle to draw or the file cannot
// be written.
void SaveSpinupPicture(const std::vector<double>& years, const std::vector<DriftSeries>& pools,
                       const std::vector<double>& humusSetYears, const std::string& title,
                       const std::string& pngFile, QSize size = QSize(1100, 500));

}  // namespace tesmo
