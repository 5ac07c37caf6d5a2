/*
 * Renders a BarChart with QCustomPlot as horizontal grouped bars. DrawBarChart resets the plot and
 * puts a title row above it. It maps the parameter labels onto the vertical axis and adds one
 * QCPBars per series, with error bars where intervals exist. It then fits the value axis to every
 * finite value and interval bound. SaveBarChartPicture draws into an offscreen plot and writes it
 * as PNG through QSaveFile.
 */
#include "ui/barchartpicture.h"

#include <QSaveFile>
#include <algorithm>
#include <cmath>

#include "model/exceptions.h"

namespace tesmo {

namespace {

// Distinct colours for the series, the first a strong blue.
QColor SeriesColour(std::size_t s) {
    // Five colours cycle by index, so series 5 takes the first colour again.
    static const QColor colours[] = {QColor(31, 119, 180), QColor(255, 127, 14),
                                     QColor(44, 160, 44), QColor(214, 39, 40),
                                     QColor(148, 103, 189)};
    return colours[s % std::size(colours)];
}

}  // namespace

void DrawBarChart(QCustomPlot& plot, const BarChart& chart, const std::string& title,
                  const std::string& valueLabel) {
    plot.clearPlottables();
    plot.clearItems();
    // Any title row from an earlier call is removed, so repeated drawing never stacks headings.
    // simplify drops the emptied row before a fresh one is inserted at the top.
    if (plot.plotLayout()->rowCount() > 1) plot.plotLayout()->removeAt(0);
    plot.plotLayout()->simplify();
    plot.plotLayout()->insertRow(0);
    auto* heading = new QCPTextElement(&plot, QString::fromStdString(title),
                                       QFont(QStringLiteral("sans"), 11, QFont::Bold));
    plot.plotLayout()->addElement(0, 0, heading);

    // Parameters from the top down in the chart's order: keys n .. 1.
    const int n = static_cast<int>(chart.labels.size());
    // Label j goes at key n - j: with 3 labels the first sits at 3, at the top, and the last at 1.
    auto ticker = QSharedPointer<QCPAxisTickerText>::create();
    for (int j = 0; j < n; ++j)
        ticker->addTick(n - j, QString::fromStdString(chart.labels[static_cast<std::size_t>(j)]));
    QCPAxis* keyAxis = plot.yAxis;
    QCPAxis* valueAxis = plot.xAxis;
    keyAxis->setTicker(ticker);
    keyAxis->setSubTicks(false);
    keyAxis->setTickLength(0, 4);
    keyAxis->grid()->setVisible(false);
    // The range reaches 0.6 beyond each outer key, leaving room for the half-width of the top and
    // bottom bars.
    keyAxis->setRange(0.4, n + 0.6);
    valueAxis->setLabel(QString::fromStdString(valueLabel));

    const std::size_t seriesCount = chart.series.size();
    // The bars of all series share 0.8 of a key step, so with 4 series each bar is 0.2 wide. A
    // chart with no series still divides by 1. Zero absolute spacing puts the bars of a group edge
    // to edge.
    const double width = 0.8 / static_cast<double>(std::max<std::size_t>(seriesCount, 1));
    auto* group = new QCPBarsGroup(&plot);
    group->setSpacingType(QCPBarsGroup::stAbsolute);
    group->setSpacing(0);
    // lo and hi start at 0, so the value axis always includes zero.
    double lo = 0.0;
    double hi = 0.0;
    for (std::size_t s = 0; s < seriesCount; ++s) {
        bool anyInterval = false;
        const BarSeries& series = chart.series[s];
        auto* bars = new QCPBars(keyAxis, valueAxis);
        bars->setName(QString::fromStdString(series.name));
        bars->setWidth(width);
        bars->setBarsGroup(group);
        const QColor colour = SeriesColour(s);
        bars->setPen(QPen(colour.darker(130)));
        bars->setBrush(colour);
        QVector<double> keys;
        QVector<double> values;
        QVector<double> below;
        QVector<double> above;
        // Filled from the bottom bar up, so that the keys ascend as setData(..., true) promises
        // QCustomPlot (its range searches assume it) and the error bars, which follow the bars
        // by index, stay with their own bar.
        for (int j = n - 1; j >= 0; --j) {
            const auto k = static_cast<std::size_t>(j);
            const double v = series.value[k];
            keys.push_back(n - j);
            // A non-finite value is drawn as a zero-length bar and never widens the range.
            values.push_back(std::isfinite(v) ? v : 0.0);
            if (std::isfinite(v)) {
                lo = std::min(lo, v);
                hi = std::max(hi, v);
            }
            // An interval needs a low entry at this index, both bounds finite and a finite value.
            // QCPErrorBars takes lengths below and above the value, clipped at zero: value 0.5,
            // low 0.3 and high 0.9 give 0.2 and 0.4.
            const bool hasInterval = k < series.low.size() && std::isfinite(series.low[k]) &&
                                     std::isfinite(series.high[k]) && std::isfinite(v);
            below.push_back(hasInterval ? std::max(0.0, v - series.low[k]) : 0.0);
            above.push_back(hasInterval ? std::max(0.0, series.high[k] - v) : 0.0);
            if (hasInterval) {
                anyInterval = true;
                lo = std::min(lo, series.low[k]);
                hi = std::max(hi, series.high[k]);
            }
        }
        bars->setData(keys, values, true);
        // Error bars are added only for a series with at least one interval. Removing them from
        // the legend keeps one legend entry per series.
        if (anyInterval) {
            auto* interval = new QCPErrorBars(keyAxis, valueAxis);
            interval->removeFromLegend();
            interval->setDataPlottable(bars);
            interval->setData(below, above);
            interval->setPen(QPen(Qt::black, 1.2));
            interval->setSymbolGap(0);
        }
    }
    // The margin is 5% of the span, or 1 when the span is zero. For example, lo 0 and hi 0.8 give
    // a margin of 0.04 and a range of 0 to 0.84. When every value is negative, the top still gets
    // the margin above zero.
    const double margin = hi > lo ? (hi - lo) * 0.05 : 1.0;
    valueAxis->setRange(lo < 0 ? lo - margin : 0.0, hi > 0 ? hi + margin : 0.0 + margin);
    // The legend appears only with two or more series, and sits at the bottom right of the axis
    // rectangle.
    plot.legend->setVisible(seriesCount > 1);
    plot.axisRect()->insetLayout()->setInsetAlignment(0, Qt::AlignBottom | Qt::AlignRight);
    plot.replot();
}

void SaveBarChartPicture(const BarChart& chart, const std::string& title,
                         const std::string& valueLabel, const std::string& pngFile) {
    if (chart.labels.empty() || chart.series.empty()) {
        throw Exception("There is nothing to draw: the chart has no bars.");
    }
    QCustomPlot plot;
    DrawBarChart(plot, chart, title, valueLabel);
    // Each parameter needs 14 pixels plus 10 per series, on top of 140. For example, 20 parameters
    // with 2 series give 140 + 34 × 20 = 820, within the 320 to 2400 clamp.
    const int perParameter = 14 + 10 * static_cast<int>(chart.series.size());
    const int height =
        std::clamp(140 + perParameter * static_cast<int>(chart.labels.size()), 320, 2400);
    QSaveFile file(QString::fromStdString(pngFile));
    // If opening, saving or committing fails, the earlier file stays as it was, and the message
    // carries QSaveFile's error text.
    if (!file.open(QIODevice::WriteOnly) || !plot.toPixmap(900, height).save(&file, "PNG") ||
        !file.commit()) {
        throw EInOutError("Cannot write " + pngFile + ": " + file.errorString().toStdString());
    }
}

}  // namespace tesmo
