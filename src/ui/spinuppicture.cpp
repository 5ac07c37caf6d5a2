/*
 * Draws a spin-up's drift history on an OutputChart and can render it to PNG. DrawSpinupDrift
 * clears the chart and puts each pool's drift shares on chart series 1 upward. It draws the
 * tolerance line on the last series and dotted vertical lines at the humus-setting years, then
 * scales a log y axis around the data. SaveSpinupPicture builds its own chart, calls
 * DrawSpinupDrift and writes the picture through QSaveFile.
 */
#include "ui/spinuppicture.h"

#include <QSaveFile>
#include <algorithm>
#include <cmath>
#include <limits>

#include "model/exceptions.h"
#include "ui/outputchart.h"

namespace tesmo {

void DrawSpinupDrift(OutputChart& chart, const std::vector<double>& years,
                     const std::vector<DriftSeries>& pools,
                     const std::vector<double>& humusSetYears) {
    chart.ClearSeries();
    chart.clearItems();
    QVector<double> keys(years.begin(), years.end());
    // lo starts at infinity and hi at 0, so if no share is finite and positive, lo stays above hi
    // and both are reset to 1 below.
    double lo = std::numeric_limits<double>::infinity();
    double hi = 0;
    // The chart's own series carry distinct colours and markers; the one left is the tolerance.
    const int drawn = std::min<int>(static_cast<int>(pools.size()), OutputChart::kSeriesCount - 1);
    for (int i = 0; i < drawn; ++i) {
        const DriftSeries& pool = pools[static_cast<std::size_t>(i)];
        QVector<double> shares;
        for (double s : pool.shares) {
            // A drift of exactly 0 has no place on a log axis: the line breaks there.
            const bool shown = std::isfinite(s) && s > 0;
            shares.push_back(shown ? s : std::numeric_limits<double>::quiet_NaN());
            if (shown) {
                lo = std::min(lo, s);
                hi = std::max(hi, s);
            }
        }
        // Chart series are numbered from 1, so pool i goes on series i+1.
        QCPGraph* graph = chart.Series(i + 1);
        // The final true tells the graph that the keys are already sorted, since the years only
        // grow.
        graph->setData(keys, shares, true);
        graph->setLineStyle(QCPGraph::lsLine);
        // Markers are dropped on long histories, where they would cover the line.
        if (keys.size() > 200) graph->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssNone));
        graph->setName(QString::fromStdString(pool.name));
        chart.SetSeriesActive(i + 1, true);
    }
    if (!(lo <= hi)) lo = hi = 1;
    // With no cycle yet, the x axis spans the first year.
    const double last = keys.isEmpty() ? 1.0 : keys.back();
    QCPGraph* tolerance = chart.Series(OutputChart::kSeriesCount);
    // A two-point line from year 0 to the last year at a share of 1, where the drift equals the
    // tolerance.
    tolerance->setData({0, last}, {1, 1}, true);
    tolerance->setLineStyle(QCPGraph::lsLine);
    tolerance->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssNone));
    tolerance->setPen(QPen(Qt::black, 1.5, Qt::DashLine));
    tolerance->setName(QStringLiteral("tolerance"));
    chart.SetSeriesActive(OutputChart::kSeriesCount, true);

    for (double y : humusSetYears) {
        auto* line = new QCPItemStraightLine(&chart);
        // Two points with the same x make an infinite vertical line at that year.
        line->point1->setCoords(y, 1);
        line->point2->setCoords(y, 2);
        line->setPen(QPen(QColor(140, 90, 30), 1, Qt::DotLine));
    }

    chart.xAxis->setLabel(
        humusSetYears.empty()
            ? QStringLiteral("Years simulated")
            : QStringLiteral("Years simulated (dotted: humus set to equilibrium)"));
    chart.ScaleAxis(ChartAxis::X, false, 0, last);
    chart.SetAxisLogarithmic(ChartAxis::Y, true);
    // The range always includes 0.25 to 4 around the tolerance line. For example, lo=0.01 and hi=3
    // give an axis from 0.005 to 6.
    chart.ScaleAxis(ChartAxis::Y, false, std::min(lo, 0.5) / 2, std::max(hi, 2.0) * 2);
    chart.yAxis->setLabel(QStringLiteral("|drift| / tolerance, per cycle"));
}

void SaveSpinupPicture(const std::vector<double>& years, const std::vector<DriftSeries>& pools,
                       const std::vector<double>& humusSetYears, const std::string& title,
                       const std::string& pngFile, QSize size) {
    // Checked before any chart is built, so nothing is written.
    if (years.empty() || pools.empty()) {
        throw Exception("There is nothing to draw: the spin-up completed no cycle.");
    }
    OutputChart chart(QString::fromStdString(title));
    DrawSpinupDrift(chart, years, pools, humusSetYears);

    // QSaveFile writes to a temporary file, and commit replaces pngFile only if opening, rendering
    // and saving all succeeded; any failed step reports the file's error string.
    QSaveFile file(QString::fromStdString(pngFile));
    if (!file.open(QIODevice::WriteOnly) ||
        !chart.Picture(size.width(), size.height()).save(&file, "PNG") || !file.commit())
        throw EInOutError("Cannot write " + pngFile + ": " + file.errorString().toStdString());
}

}  // namespace tesmo
