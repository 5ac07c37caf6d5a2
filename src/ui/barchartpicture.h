// Bar charts of sensitivity indices: one horizontal bar per parameter and series, the most
// influential parameter at the top, with the interval of each bar where the method gives one.
// Horizontal bars keep long parameter symbols readable however many there are. Used by
// `tesmo-plot --bars` (and so by `tesmo-cli sensitivity`).
#pragma once

#include <string>

#include <qcustomplot.h>

#include "study/barchart.h"

namespace tesmo {

// Draws the chart into `plot`, replacing what it showed.
void DrawBarChart(QCustomPlot& plot, const BarChart& chart, const std::string& title,
                  const std::string& valueLabel);

// Writes `pngFile` (replacing it only once the picture is complete); its height grows with the
// bars. Raises Exception when there is nothing to draw or the file cannot be written.
void SaveBarChartPicture(const BarChart& chart, const std::string& title,
                         const std::string& valueLabel, const std::string& pngFile);

}  // namespace tesmo
