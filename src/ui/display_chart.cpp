// The output display's chart: which series are plotted, how their values are shown, and the
// axes.
#include <QListWidget>
#include <QRadioButton>
#include <algorithm>
#include <cmath>

#include "ui/desktopapp.h"
#include "ui/display.h"
#include "ui/outputtablemodel.h"

namespace tesmo {

namespace {

const char* const kTooManySeries = "Cannot display series. Maximum is 10 series.";
const char* const kInvalidSeries = "Cannot update chart. Invalid series.";

}  // namespace

TFmDisplayData::ValueType TFmDisplayData::PlotAs() const {
    if (RbValueType[1]->isChecked()) return RelativeChange;
    if (RbValueType[2]->isChecked()) return CumulativeChange;
    return ActualValues;
}

int TFmDisplayData::FindSeriesColumn(const std::string& name) const {
    return table_.FindColumn(name);
}

void TFmDisplayData::AddDependentSeries(const std::string& name) {
    if (DependentSeries.size() >= static_cast<std::size_t>(kMaxSeries)) {
        app_.Messages().ShowMessage(MsgKind::Error, kTooManySeries, MsgButtons::Ok);
        return;
    }
    const QString text = QString::fromStdString(name);
    for (int i = 0; i < LbxSeries->count(); ++i) {
        if (LbxSeries->item(i)->text() == text) {
            LbxSeries->item(i)->setSelected(true);
            break;
        }
    }
    DependentSeries.push_back(name);
}

void TFmDisplayData::RedrawChart() {
    DependentSeries.clear();
    for (int i = 0; i < LbxSeries->count(); ++i) {
        if (LbxSeries->item(i)->isSelected())
            AddDependentSeries(LbxSeries->item(i)->text().toStdString());
    }

    ChOutput->ClearSeries();
    const int xcol = FindSeriesColumn(IndependentSeries);
    ChOutput->xAxis->setLabel(tableModel_->Cell(xcol, 1));

    const int n = static_cast<int>(DependentSeries.size());
    const ValueType valueType = PlotAs();
    const int rows = table_.RowCount();
    bool failed = false;
    QVector<double> keys;
    QVector<double> values;
    for (int r = 1; r <= n && !failed; ++r) {
        ChOutput->SetSeriesActive(r, true);
        QCPGraph* series = ChOutput->Series(r);
        const int col = FindSeriesColumn(DependentSeries[static_cast<std::size_t>(r - 1)]);
        series->setName(QString::fromStdString(DependentSeries[static_cast<std::size_t>(r - 1)]));
        if (col < 0 || xcol < 0) {
            // Nothing outside the table is read; without rows there is nothing to read.
            failed = col < 0 || rows > 0;
            continue;
        }
        keys.clear();
        values.clear();
        keys.reserve(rows);
        values.reserve(rows);
        const double y0 = rows > 0 ? table_.Value(0, col) : 0.0;
        for (int p = 0; p < rows; ++p) {
            const double y = table_.Value(p, col);
            double shown = y;
            if (valueType == RelativeChange) {
                // 0/0 and y/0 are faults of the division, not points.
                if (y0 == 0.0) {
                    failed = true;
                    break;
                }
                shown = y / y0;
            } else if (valueType == CumulativeChange) {
                shown = y - y0;
            }
            if (!std::isfinite(shown)) {
                failed = true;
                break;
            }
            keys.append(table_.Value(p, xcol));
            values.append(shown);
        }
        // Points computed before a fault stay.
        series->setData(keys, values, std::is_sorted(keys.cbegin(), keys.cend()));
        series->setName(tableModel_->Cell(col, 1));
    }
    if (failed) app_.Messages().ShowMessage(MsgKind::Information, kInvalidSeries, MsgButtons::Ok);

    ChOutput->ScaleAxis(ChartAxis::Y, true);
    ChOutput->ScaleAxis(ChartAxis::X, true);
    ChOutput->replot();
}

void TFmDisplayData::BtnUpdateChartClick() {
    RedrawChart();
    if (AfterUpdateChart) AfterUpdateChart();
}

void TFmDisplayData::ScaleAxis(ChartAxis axis, bool automatic, double min, double max,
                               double increment) {
    ChOutput->ScaleAxis(axis, automatic, min, max, increment);
    ChOutput->replot();
}

void TFmDisplayData::SetAxisLogarithmic(ChartAxis axis, bool on) {
    ChOutput->SetAxisLogarithmic(axis, on);
    ChOutput->replot();
}

}  // namespace tesmo
