/*
 * Renders a model–observation comparison as one PNG image, with a chart panel for each compared
 * quantity stacked top to bottom and the title on the first panel only. Each panel draws the model
 * as a red line broken at unusual gaps and the observations as green points. Observations carry
 * one-standard-deviation bars unless there are too many of them. A comparison from before a fit,
 * when given, adds its model as a dashed grey line underneath. Legend entries carry fit
 * statistics. Times are days, turned into seconds since 1970 for a date axis when an origin is
 * known. The image is written through QSaveFile, and a failure raises Exception or EInOutError.
 */
#include "ui/comparisonpicture.h"

#include <QImage>
#include <QPainter>
#include <QSaveFile>
#include <algorithm>
#include <cmath>
#include <limits>

#include "fileio/numtext.h"
#include "model/exceptions.h"
#include "sitedata/fitstatistics.h"
#include "ui/outputchart.h"

namespace tesmo {

namespace {

constexpr double kSecondsPerDay = 86400.0;

QString Figure(double v) {
    // Non-finite statistics print as "-".
    return std::isfinite(v) ? QString::fromStdString(FormatGeneral(v, 3)) : QStringLiteral("-");
}

// The figures of the panel's pairs, for its legend.
QString FitText(const VariableComparison& v) {
    std::vector<double> model;
    std::vector<double> observed;
    std::vector<double> sd;
    for (const ComparedPoint& p : v.points) {
        // Points without an observation are skipped, so the three vectors keep the same length and
        // stay in step.
        if (std::isnan(p.observed)) continue;
        model.push_back(p.model);
        observed.push_back(p.observed);
        sd.push_back(p.sd);
    }
    const FitStatistics f = ComputeFitStatistics(model, observed, sd);
    return QStringLiteral("n %1, bias %2, RMSE %3, R\u00b2 %4, NSE %5")
        .arg(f.n)
        .arg(Figure(f.bias), Figure(f.rmse), Figure(f.r2), Figure(f.nse));
}

// The model's line is broken where its points are further apart than usual (months or years
// without observations in between), rather than drawn straight across the gap.
void BreakAtGaps(QVector<double>& keys, QVector<double>& values) {
    // Fewer than three points leave no usual step to judge a gap by.
    if (keys.size() < 3) return;
    std::vector<double> steps;
    for (qsizetype k = 1; k < keys.size(); ++k)
        steps.push_back(keys[k] - keys[k - 1]);
    std::nth_element(steps.begin(), steps.begin() + static_cast<std::ptrdiff_t>(steps.size() / 2),
                     steps.end());
    // The median step: after nth_element, the element at size / 2 is the one a full sort would put
    // there.
    const double usual = steps[steps.size() / 2];
    QVector<double> k2;
    QVector<double> v2;
    for (qsizetype k = 0; k < keys.size(); ++k) {
        // Keys 1, 2, 3, 10, 11 give steps 1, 1, 7, 1 with a median of 1. Since 10 - 3 = 7 > 1.5, a
        // NaN goes in at 6.5, and the graph leaves its line undrawn across it.
        if (k > 0 && keys[k] - keys[k - 1] > 1.5 * usual) {
            k2.push_back((keys[k] + keys[k - 1]) / 2);
            v2.push_back(std::numeric_limits<double>::quiet_NaN());
        }
        k2.push_back(keys[k]);
        v2.push_back(values[k]);
    }
    keys.swap(k2);
    values.swap(v2);
}

}  // namespace

void SaveComparisonPicture(const Comparison& comparison, const std::optional<CivilDate>& origin,
                           const std::string& title, const std::string& pngFile, QSize panelSize,
                           const Comparison* before) {
    const int panels = static_cast<int>(comparison.variables.size());
    if (panels == 0) throw Exception("There is nothing to draw: no quantity was compared.");
    if (before) {
        // The panels pair the two comparisons by position, so both must list the same symbols in
        // the same order.
        bool same = before->variables.size() == comparison.variables.size();
        for (std::size_t i = 0; same && i < before->variables.size(); ++i)
            same = before->variables[i].symbol == comparison.variables[i].symbol;
        if (!same) {
            throw Exception(
                "The comparison before does not hold the same quantities in the same order.");
        }
    }
    // Day d is the date origin + (d - 1); the chart's date axis counts seconds since 1970.
    const double originDay = origin ? static_cast<double>(DaysFromCivil(*origin)) : 0.0;
    // With DaysFromCivil(origin) = 100, day 3 maps to (100 + 3 - 1) × 86400 = 8,812,800 s; without
    // an origin, keys stay in days as given.
    auto key = [&](double day) { return origin ? (originDay + day - 1) * kSecondsPerDay : day; };

    // One panel height per quantity, filled white so that uncovered parts do not stay transparent.
    QImage picture(panelSize.width(), panelSize.height() * panels,
                   QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    for (int i = 0; i < panels; ++i) {
        const VariableComparison& v = comparison.variables[static_cast<std::size_t>(i)];
        QVector<double> modelKeys;
        QVector<double> modelValues;
        QVector<double> obsKeys;
        QVector<double> obsValues;
        QVector<double> obsSd;
        bool anySd = false;
        double lo = std::numeric_limits<double>::infinity();
        double hi = -lo;
        for (const ComparedPoint& p : v.points) {
            // A point whose model value is not finite is dropped together with its observation.
            if (!std::isfinite(p.model)) continue;
            modelKeys.push_back(key(p.time));
            modelValues.push_back(p.model);
            lo = std::min(lo, p.model);
            hi = std::max(hi, p.model);
            if (std::isnan(p.observed)) continue;
            obsKeys.push_back(key(p.time));
            obsValues.push_back(p.observed);
            // A missing sd counts as 0 and gives no bar. lo and hi cover each observation plus or
            // minus its sd.
            const double sd = std::isnan(p.sd) ? 0.0 : p.sd;
            anySd = anySd || sd > 0;
            obsSd.push_back(sd);
            lo = std::min(lo, p.observed - sd);
            hi = std::max(hi, p.observed + sd);
        }

        QVector<double> beforeKeys;
        QVector<double> beforeValues;
        if (before) {
            for (const ComparedPoint& p : before->variables[static_cast<std::size_t>(i)].points) {
                if (!std::isfinite(p.model)) continue;
                beforeKeys.push_back(key(p.time));
                beforeValues.push_back(p.model);
                // The line from before the fit also widens the value range, so it is never cut
                // off.
                lo = std::min(lo, p.model);
                hi = std::max(hi, p.model);
            }
            BreakAtGaps(beforeKeys, beforeValues);
        }

        BreakAtGaps(modelKeys, modelValues);
        OutputChart chart(i == 0 ? QString::fromStdString(title) : QString());
        if (i > 0) chart.Title()->setVisible(false);
        if (before) {
            // Series 3 carries the line from before the fit, series 1 the model and series 2 the
            // observations.
            QCPGraph* start = chart.Series(3);
            // On the grid's layer, below the main one: the fitted line and the points lie over it.
            start->setLayer(QStringLiteral("grid"));
            start->setData(beforeKeys, beforeValues, true);
            start->setLineStyle(QCPGraph::lsLine);
            start->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssNone));
            start->setPen(QPen(QColor(120, 120, 120), 1.5, Qt::DashLine));
            start->setName(QStringLiteral("before the fit: %1")
                               .arg(FitText(before->variables[static_cast<std::size_t>(i)])));
            chart.SetSeriesActive(3, true);
        }
        QCPGraph* model = chart.Series(1);
        model->setData(modelKeys, modelValues, true);
        model->setLineStyle(QCPGraph::lsLine);
        // Few points (months, years) are marked, so that one between two gaps still shows.
        model->setScatterStyle(
            modelKeys.size() < 400
                ? QCPScatterStyle(QCPScatterStyle::ssDisc, QColor(200, 0, 0), QColor(200, 0, 0), 5)
                : QCPScatterStyle(QCPScatterStyle::ssNone));
        model->setPen(QPen(QColor(200, 0, 0), 1.5));
        model->setName(before
                           ? QStringLiteral("fitted model %1").arg(QString::fromStdString(v.symbol))
                           : QStringLiteral("model %1").arg(QString::fromStdString(v.symbol)));
        chart.SetSeriesActive(1, true);
        QCPGraph* observed = chart.Series(2);
        observed->setData(obsKeys, obsValues, true);
        observed->setName(QStringLiteral("observed: %1").arg(FitText(v)));
        // Years of daily points would hide the lines: then they are small dots under the
        // lines, without error bars.
        const bool dense = obsKeys.size() > 400;
        observed->setScatterStyle(
            dense ? QCPScatterStyle(QCPScatterStyle::ssDisc, QColor(0, 160, 0), 3)
                  : QCPScatterStyle(QCPScatterStyle::ssCircle, QPen(QColor(0, 100, 0)),
                                    QBrush(QColor(0, 160, 0)), 7));
        // Dense points go to the grid layer, under the lines.
        if (dense) observed->setLayer(QStringLiteral("grid"));
        chart.SetSeriesActive(2, true);
        if (anySd && !dense) {
            // One standard deviation either side of each observation that has one.
            auto* bars = new QCPErrorBars(chart.xAxis, chart.yAxis);
            bars->removeFromLegend();
            bars->setDataPlottable(observed);
            // The bars follow the observed points one for one, zeros included.
            bars->setData(obsSd);
            bars->setPen(QPen(QColor(0, 100, 0)));
        }

        chart.ScaleAxis(ChartAxis::X, true);
        // Room for the markers at either end.
        const QCPRange keys = chart.xAxis->range();
        // A range of 0 .. 1000 becomes -15 .. 1015.
        chart.xAxis->setRange(keys.lower - keys.size() * 0.015, keys.upper + keys.size() * 0.015);
        if (origin) {
            // Keys are seconds read in UTC, so each tick is labelled with its calendar day as
            // yyyy-MM-dd.
            auto ticker = QSharedPointer<QCPAxisTickerDateTime>::create();
            ticker->setDateTimeSpec(Qt::UTC);
            ticker->setDateTimeFormat(QStringLiteral("yyyy-MM-dd"));
            chart.xAxis->setTicker(ticker);
            chart.xAxis->setLabel(QStringLiteral("Date"));
        } else {
            chart.xAxis->setLabel(QStringLiteral("Time (days)"));
        }
        // The values' own range, with a margin: the comparison is in the differences.
        if (!(lo <= hi)) lo = hi = 0.0;
        // A flat set gets max(1, 10% of |lo|), so all values 50 give 45 .. 55 and all 0 give -1 ..
        // 1. Otherwise 5% of the span goes on either side.
        const double margin = hi > lo ? (hi - lo) * 0.05 : std::max(1.0, std::fabs(lo) * 0.1);
        chart.ScaleAxis(ChartAxis::Y, false, lo - margin, hi + margin);
        chart.yAxis->setLabel(QStringLiteral("%1 (%2)").arg(QString::fromStdString(v.symbol),
                                                            QString::fromStdString(v.units)));
        // Panel i goes i panel heights down from the top.
        painter.drawPixmap(0, i * panelSize.height(),
                           chart.Picture(panelSize.width(), panelSize.height()));
    }
    // The painter is finished before the image is saved.
    painter.end();

    QSaveFile file(QString::fromStdString(pngFile));
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // save leaves any existing file as it was.
    if (!file.open(QIODevice::WriteOnly) || !picture.save(&file, "PNG") || !file.commit())
        throw EInOutError("Cannot write " + pngFile + ": " + file.errorString().toStdString());
}

}  // namespace tesmo
