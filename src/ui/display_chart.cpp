// The output display's chart: which series are plotted, how their values are shown, and the
// axes.
#include <QCheckBox>
#include <QFileInfo>
#include <QListWidget>
#include <QRadioButton>
#include <algorithm>
#include <cmath>

#include "ui/chartdates.h"
#include "ui/desktopapp.h"
#include "ui/display.h"
#include "ui/outputtablemodel.h"
#include "ui/serieslist.h"

namespace tesmo {

namespace {

const char* const kTooManySeries = "Cannot display series. Maximum is 10 series.";
const char* const kInvalidSeries = "Cannot update chart. Invalid series.";

}  // namespace

// Reads the three radio buttons in order. The second gives RelativeChange and the third gives
// CumulativeChange. Any other state, including none checked, gives ActualValues.
TFmDisplayData::ValueType TFmDisplayData::PlotAs() const {
    if (RbValueType[1]->isChecked()) return RelativeChange;
    if (RbValueType[2]->isChecked()) return CumulativeChange;
    return ActualValues;
}

// Passes the lookup to the table. Callers treat a negative result as a missing column, and
// RedrawChart then draws no points for any series.
int TFmDisplayData::FindSeriesColumn(const std::string& name) const {
    return table_.FindColumn(name);
}

// Each series past the tenth is refused with an error. With 12 items selected, RedrawChart charts
// the first 10 in list order and shows the message twice, once for item 11 and once for item 12.
void TFmDisplayData::AddDependentSeries(const std::string& name, int col) {
    if (DependentSeries.size() >= static_cast<std::size_t>(kMaxSeries)) {
        app_.Messages().ShowMessage(MsgKind::Error, kTooManySeries, MsgButtons::Ok);
        return;
    }
    DependentSeries.push_back(name);
    DependentColumns.push_back(col);
}

namespace {

// The points of column `col` against column `xcol` as "Plot as" shows them. False when a value
// cannot be shown (a ratio to a first value of 0, a value that is not finite); the points before
// it are kept.
bool SeriesPoints(const OutputTable& table, int xcol, int col, TFmDisplayData::ValueType type,
                  QVector<double>& keys, QVector<double>& values) {
    const int rows = table.RowCount();
    keys.clear();
    values.clear();
    keys.reserve(rows);
    values.reserve(rows);
    // y0 is read once, from row 0, so every point is measured against the series' first value. For
    // values 4, 6, 2, RelativeChange gives 1, 1.5, 0.5 and CumulativeChange gives 0, 2, -2.
    const double y0 = rows > 0 ? table.Value(0, col) : 0.0;
    for (int p = 0; p < rows; ++p) {
        const double y = table.Value(p, col);
        double shown = y;
        if (type == TFmDisplayData::RelativeChange) {
            // 0/0 and y/0 are faults of the division, not points.
            if (y0 == 0.0) return false;
            shown = y / y0;
        } else if (type == TFmDisplayData::CumulativeChange) {
            shown = y - y0;
        }
        // A NaN or infinite value stops the series here. keys and values keep the points before
        // it, and RedrawChart still draws them.
        if (!std::isfinite(shown)) return false;
        // The key comes from the x column of the same row, so "Plot as" never changes the x
        // values.
        keys.append(table.Value(p, xcol));
        values.append(shown);
    }
    return true;
}

QString FileNameOnly(const std::string& path) {
    return QFileInfo(QString::fromStdString(path)).fileName();
}

}  // namespace

// Sets the x label, the y label and the title from the x column, DependentColumns and PlotAs.
// RedrawChart calls it after refilling DependentColumns, so the y units follow the new selection.
void TFmDisplayData::ShowChartTitles(int xcol) {
    // Dates on a time axis when the site's calendar is known.
    const std::optional<ModelCalendar> calendar =
        xcol == 0 ? SiteCalendarOf(app_.session().DriverFileName) : std::nullopt;
    ChOutput->SetDates(calendar);
    if (xcol == 0) {
        ChOutput->xAxis->setLabel(calendar ? QStringLiteral("Date")
                                           : QStringLiteral("Time (days)"));
    } else {
        // An x column of -1 gets an empty label. Any other non-time column is labelled with the
        // table model's Cell(xcol, 1).
        ChOutput->xAxis->setLabel(xcol > 0 ? tableModel_->Cell(xcol, 1) : QString());
    }
    // The y axis carries the units of its series (each once, in the order of the series).
    QStringList units;
    for (int col : DependentColumns) {
        if (col < 0) continue;
        const QString u = QString::fromStdString(table_.Units(col));
        if (!u.isEmpty() && !units.contains(u)) units.append(u);
    }
    const ValueType type = PlotAs();
    QString yLabel = units.join(QStringLiteral(", "));
    // Ratios carry no units, so RelativeChange replaces the label. With CumulativeChange and units
    // "g, m", the label becomes "Change from first value (g, m)". With no units it stays empty.
    if (type == RelativeChange) yLabel = QStringLiteral("Relative change (y/y0)");
    if (type == CumulativeChange && !yLabel.isEmpty())
        yLabel = QStringLiteral("Change from first value (") + yLabel + QLatin1Char(')');
    ChOutput->yAxis->setLabel(yLabel);

    // Without an output file name, the model's name is the title. With a known calendar and a
    // driver file, the driver file's base name is added as the site.
    QString title = OutputFileName.empty()
                        ? QString::fromStdString(app_.session().ModelDef.ModelName)
                        : FileNameOnly(OutputFileName);
    const std::string& drivers = app_.session().DriverFileName;
    if (calendar && !drivers.empty())
        title += QStringLiteral(" \u2014 site ") +
                 QFileInfo(QString::fromStdString(drivers)).completeBaseName();
    ChOutput->Title()->setText(title);
}

void TFmDisplayData::SplitIntoPanels() {
    // Ratios have no units: one panel then, as without the check box.
    if (!CbPanels->isChecked() || PlotAs() == RelativeChange) return;
    QStringList units;
    std::vector<int> panelOf;
    for (int col : DependentColumns) {
        const QString u = col >= 0 && col < table_.ColumnCount()
                              ? QString::fromStdString(table_.Units(col))
                              : QString();
        // Columns outside the table get an empty unit, so they share a panel with other unitless
        // series. Panels are numbered by first appearance: units m, g, m give panels 0, 1, 0.
        if (!units.contains(u)) units.append(u);
        panelOf.push_back(static_cast<int>(units.indexOf(u)));
    }
    // With fewer than two distinct units, no panels are set.
    if (units.size() < 2) return;
    ChOutput->SetPanels(panelOf);
    const bool change = PlotAs() == CumulativeChange;
    for (int p = 0; p < units.size(); ++p)
        ChOutput->PanelValueAxis(p)->setLabel(
            change ? QStringLiteral("Change (") + units[p] + QLatin1Char(')') : units[p]);
}

// The list's selection, not the two vectors, decides what is charted: both vectors are rebuilt
// from it on each call. The chart is then cleared, given titles and filled. Panels and
// observations follow, and both axes are rescaled automatically.
void TFmDisplayData::RedrawChart() {
    DependentSeries.clear();
    DependentColumns.clear();
    for (int i = 0; i < LbxSeries->count(); ++i) {
        const QListWidgetItem* item = LbxSeries->item(i);
        if (item->isSelected())
            AddDependentSeries(item->text().toStdString(), item->data(kSeriesColumnRole).toInt());
    }

    ChOutput->ClearSeries();
    const int xcol = FindSeriesColumn(IndependentSeries);
    ShowChartTitles(xcol);

    const int n = static_cast<int>(DependentSeries.size());
    const ValueType valueType = PlotAs();
    const int rows = table_.RowCount();
    // The previous run's table is read with the same column indices as the current one, so its
    // lines are drawn only when both tables have the same number of columns.
    const bool previous = CbPreviousRun->isChecked() && previous_.RowCount() > 0 &&
                          previous_.ColumnCount() == table_.ColumnCount();
    bool failed = false;
    QVector<double> keys;
    QVector<double> values;
    // Series slots are numbered from 1. The first fault ends the loop, so series selected after it
    // stay empty.
    for (int r = 1; r <= n && !failed; ++r) {
        ChOutput->SetSeriesActive(r, true);
        QCPGraph* series = ChOutput->Series(r);
        const std::size_t k = static_cast<std::size_t>(r - 1);
        const int col = DependentColumns[k];
        series->setName(QString::fromStdString(DependentSeries[k]));
        // A column of -1 always counts as a fault. A column past the table, or a missing x column,
        // counts as one only when the table has rows.
        if (col < 0 || col >= table_.ColumnCount() || xcol < 0) {
            // Nothing outside the table is read; without rows there is nothing to read.
            failed = col < 0 || rows > 0;
            continue;
        }
        failed = !SeriesPoints(table_, xcol, col, valueType, keys, values);
        // Points computed before a fault stay.
        series->setData(keys, values, std::is_sorted(keys.cbegin(), keys.cend()));
        const QString symbol = ColumnSymbol(table_, col);
        // Replaces the name set above with the table model's cell text, adding the column's symbol
        // in brackets when it has one.
        series->setName(symbol.isEmpty() ? tableModel_->Cell(col, 1)
                                         : tableModel_->Cell(col, 1) + QStringLiteral(" (") +
                                               symbol + QLatin1Char(')'));
        // keys and values are reused here. A previous run whose points fail is left undrawn,
        // without a message.
        if (previous && SeriesPoints(previous_, xcol, col, valueType, keys, values)) {
            QCPGraph* line = ChOutput->PreviousSeries(r);
            line->setData(keys, values, std::is_sorted(keys.cbegin(), keys.cend()));
            line->setVisible(true);
        }
    }
    // Shown once after the loop, as information, even when some series were already drawn.
    if (failed) app_.Messages().ShowMessage(MsgKind::Information, kInvalidSeries, MsgButtons::Ok);
    SplitIntoPanels();
    // Observations are drawn only when every series was drawn without a fault.
    if (!failed) DrawObservations(xcol);

    // Scaled last, after panels and observations are set, as the order of chart steps requires.
    ChOutput->ScaleAxis(ChartAxis::Y, true);
    ChOutput->ScaleAxis(ChartAxis::X, true);
    ChOutput->replot();
}

void TFmDisplayData::BtnUpdateChartClick() {
    RedrawChart();
    // AfterUpdateChart runs only from here, not from other redraws such as SetObservations.
    if (AfterUpdateChart) AfterUpdateChart();
}

void TFmDisplayData::ScaleAxis(ChartAxis axis, bool automatic, double min, double max,
                               double increment) {
    // Replots at once. The next RedrawChart sets both axes back to automatic scaling.
    ChOutput->ScaleAxis(axis, automatic, min, max, increment);
    ChOutput->replot();
}

void TFmDisplayData::SetAxisLogarithmic(ChartAxis axis, bool on) {
    ChOutput->SetAxisLogarithmic(axis, on);
    ChOutput->replot();
}

}  // namespace tesmo
