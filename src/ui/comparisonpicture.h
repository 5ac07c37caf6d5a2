// A picture of a model-data comparison, drawn by the output display's chart in the manner of
// tesmo-plot: one panel per compared quantity, one above another, the model as a line and the
// observations as points, against dates when the calendar is known and model days otherwise.
// Used by `tesmo-plot --pairs` (and so by `tesmo-cli compare --plot`).
#pragma once

#include <optional>
#include <string>

#include <QSize>

#include "sitedata/civildate.h"
#include "sitedata/comparison.h"

namespace tesmo {

// Writes `pngFile` (replacing it only once the picture is complete). `origin` is the date of
// day 1. With `before` (a comparison of the same quantities with other model values, such as
// a calibration's start), each panel also draws that model as a grey line with its figures, so
// that a fit shows what it changed. Raises Exception when there is nothing to draw, `before`
// does not match, or the file cannot be written.
void SaveComparisonPicture(const Comparison& comparison, const std::optional<CivilDate>& origin,
                           const std::string& title, const std::string& pngFile,
                           QSize panelSize = QSize(1100, 300), const Comparison* before = nullptr);

}  // namespace tesmo
