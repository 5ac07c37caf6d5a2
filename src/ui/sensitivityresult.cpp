/*
 * Shows a finished screening one output at a time. The combo box picks an index table, ShowOutput
 * draws its bar chart and fills the ranked table, and the two buttons export that table as a PNG
 * chart or a CSV file. Show copies the outcome into outcome_, and Table, Chart, Title and
 * ValueLabel all read it through the combo's current index, so the combo entries and
 * outcome_.tables must stay in step. Clear resets both and disables the controls until a result
 * with tables arrives.
 */
#include "ui/sensitivityresult.h"

#include <qcustomplot.h>
#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "fileio/replacefile.h"
#include "study/indextablecsv.h"
#include "ui/barchartpicture.h"
#include "ui/errorhandler.h"
#include "ui/localenumbers.h"
#include "ui/uimessages.h"

namespace tesmo {

namespace {

// The column of a figure in a Morris table; -1 when it has none.
int IndexColumn(const IndexTable& t, const std::string& name) {
    // Figures are found by column name, so nothing depends on the column order of the table.
    const auto it = std::find(t.columns.begin(), t.columns.end(), name);
    return it == t.columns.end() ? -1 : static_cast<int>(it - t.columns.begin());
}

double Figure(const IndexTable& t, std::size_t row, const std::string& name) {
    const int c = IndexColumn(t, name);
    // A missing column gives NaN, which Number shows as "-".
    return c < 0 ? std::nan("") : t.values(row, static_cast<std::size_t>(c));
}

QString Number(double v) {
    return std::isfinite(v) ? ShowNumber(v, 4) : QStringLiteral("-");
}

FileDialogRequest SaveDialog(const std::string& title, const std::string& ext,
                             const std::string& filter, const std::string& name) {
    FileDialogRequest d;
    d.title = title;
    d.defaultExt = ext;
    d.filter = filter;
    d.confirmOverwrite = true;
    d.pathMustExist = true;
    d.initialDir = QDir::currentPath().toStdString();
    d.initialName = name;
    return d;
}

}  // namespace

SensitivityResultView::SensitivityResultView(IUiMessages& messages, QWidget* parent)
    : QWidget(parent), messages_(messages) {
    CbOutput = new QComboBox(this);
    CbOutput->setObjectName(QStringLiteral("CbOutput"));
    CbOutput->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    auto* outputLabel = new QLabel(QStringLiteral("&Output:"), this);
    outputLabel->setBuddy(CbOutput);
    LbRuns = new QLabel(this);
    LbRuns->setObjectName(QStringLiteral("LbRuns"));
    LbRuns->setWordWrap(true);
    LbRuns->setTextInteractionFlags(Qt::TextSelectableByMouse);

    ChBars = new QCustomPlot(this);
    ChBars->setObjectName(QStringLiteral("ChBars"));
    ChBars->setMinimumSize(420, 260);

    TblIndices = new QTableWidget(0, 5, this);
    TblIndices->setObjectName(QStringLiteral("TblIndices"));
    TblIndices->setHorizontalHeaderLabels({QStringLiteral("Parameter"), QStringLiteral("mu*"),
                                           QStringLiteral("95 % interval of mu*"),
                                           QStringLiteral("mu"), QStringLiteral("sigma")});
    TblIndices->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TblIndices->verticalHeader()->setVisible(false);
    TblIndices->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    TblIndices->setSelectionBehavior(QAbstractItemView::SelectRows);

    BtnSavePicture = new QPushButton(QStringLiteral("Save &Picture..."), this);
    BtnSavePicture->setObjectName(QStringLiteral("BtnSavePicture"));
    BtnSavePicture->setToolTip(QStringLiteral("Save the bar chart as a PNG picture"));
    BtnSaveTable = new QPushButton(QStringLiteral("Save &Table..."), this);
    BtnSaveTable->setObjectName(QStringLiteral("BtnSaveTable"));
    BtnSaveTable->setToolTip(
        QStringLiteral("Save the indices of this output as CSV, as tesmo-cli sensitivity does"));

    auto* top = new QHBoxLayout;
    top->addWidget(outputLabel);
    top->addWidget(CbOutput);
    top->addStretch(1);
    top->addWidget(BtnSavePicture);
    top->addWidget(BtnSaveTable);
    auto* split = new QSplitter(Qt::Horizontal, this);
    split->addWidget(ChBars);
    split->addWidget(TblIndices);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    split->setSizes({640, 420});  // the chart's title and bars need the width more
    auto* all = new QVBoxLayout(this);
    all->setContentsMargins(0, 0, 0, 0);
    all->addLayout(top);
    all->addWidget(split, 1);
    all->addWidget(LbRuns);

    // Each change of the chosen output redraws. Clear and Show block this signal while they refill
    // the combo, and Show then calls ShowOutput itself.
    connect(CbOutput, &QComboBox::currentIndexChanged, this, [this](int k) { ShowOutput(k); });
    connect(BtnSavePicture, &QPushButton::clicked, this,
            [this] { Guarded(messages_, [this] { BtnSavePictureClick(); }); });
    connect(BtnSaveTable, &QPushButton::clicked, this,
            [this] { Guarded(messages_, [this] { BtnSaveTableClick(); }); });
    // The view starts empty, with its selector and save buttons disabled.
    Clear();
}

void SensitivityResultView::Clear() {
    outcome_ = SensitivityOutcome{};
    // The signal is blocked so that emptying the combo does not call ShowOutput.
    const QSignalBlocker quiet(CbOutput);
    CbOutput->clear();
    TblIndices->setRowCount(0);
    // An empty chart: no bars, no parameter labels, no title of an earlier result.
    ChBars->clearPlottables();
    ChBars->clearItems();
    // A layout with more than one row still holds a title row from an earlier drawing. Removing
    // row 0 and simplifying leaves the axis rect alone again.
    if (ChBars->plotLayout()->rowCount() > 1) {
        ChBars->plotLayout()->removeAt(0);
        ChBars->plotLayout()->simplify();
    }
    // A fresh default ticker replaces any label ticker, which drops the parameter names from the y
    // axis.
    ChBars->yAxis->setTicker(QSharedPointer<QCPAxisTicker>::create());
    ChBars->xAxis->setLabel(QString());
    ChBars->legend->setVisible(false);
    ChBars->replot();
    LbRuns->clear();
    for (QWidget* w : {static_cast<QWidget*>(CbOutput), static_cast<QWidget*>(BtnSavePicture),
                       static_cast<QWidget*>(BtnSaveTable)})
        w->setEnabled(false);
}

void SensitivityResultView::Show(const SensitivityOutcome& outcome) {
    // Clearing first means nothing from an earlier result survives when the new one has fewer
    // outputs or none.
    Clear();
    outcome_ = outcome;
    {
        const QSignalBlocker quiet(CbOutput);
        // There is one entry per table, and each reads outputs[k], so outputs must be at least as
        // long as tables. A cancelled run has no tables and leaves the combo empty.
        for (std::size_t k = 0; k < outcome_.tables.size(); ++k) {
            const EnsembleOutput& o = outcome_.outputs[k];
            CbOutput->addItem(QString::fromStdString(
                o.symbol + " - " + o.name + " (" + std::string(StatisticName(o.statistic)) + ")"));
        }
    }
    const SensitivityOutcome& r = outcome_;
    std::string text =
        std::to_string(r.runs) + " runs in " + ShowNumber(r.seconds, 3).toStdString() + " s on " +
        std::to_string(r.threads) + (r.threads == 1 ? " thread: " : " threads: ") +
        std::to_string(r.summary.ok) + " ok, " + std::to_string(r.summary.failed) + " failed.";
    if (!r.failures.empty()) {
        // Failure rows are shown 1-based: row 0 reads "run 1".
        text += " Failed runs are left out of the effects they take part in; the first, run " +
                std::to_string(r.failures.front().row + 1) + ": " + r.failures.front().message;
    }
    LbRuns->setText(QString::fromStdString(text));
    // Without tables, the run count line still shows, but the selector and the save buttons stay
    // disabled.
    const bool any = !outcome_.tables.empty();
    for (QWidget* w : {static_cast<QWidget*>(CbOutput), static_cast<QWidget*>(BtnSavePicture),
                       static_cast<QWidget*>(BtnSaveTable)})
        w->setEnabled(any);
    if (any) {
        // Signals were blocked while the combo was filled, so the first output is drawn by a
        // direct call.
        CbOutput->setCurrentIndex(0);
        ShowOutput(0);
    }
}

const IndexTable* SensitivityResultView::Table() const {
    const int k = CbOutput->currentIndex();
    // An empty combo (-1) or an index past the tables gives null, which every caller treats as
    // nothing to show.
    if (k < 0 || static_cast<std::size_t>(k) >= outcome_.tables.size()) return nullptr;
    return &outcome_.tables[static_cast<std::size_t>(k)];
}

BarChart SensitivityResultView::Chart() const {
    const IndexTable* t = Table();
    if (!t) return {};
    BarChart chart = BarChartOf(*t);
    // sigma beside mu*: a sigma as large as mu* says the effect changes over the ranges
    // (non-linearity or interactions), which the ranking alone does not show.
    BarSeries sigma{"sigma", {}, {}, {}};
    // Each bar label is matched by name to its parameter row, so sigma lines up with mu* whatever
    // order BarChartOf gave the labels.
    for (const std::string& label : chart.labels) {
        const auto j = static_cast<std::size_t>(
            std::find(t->parameters.begin(), t->parameters.end(), label) - t->parameters.begin());
        sigma.value.push_back(Figure(*t, j, "sigma"));
    }
    chart.series.push_back(std::move(sigma));
    return chart;
}

std::string SensitivityResultView::Title() const {
    const int k = CbOutput->currentIndex();
    // Title and ValueLabel check Table() before using k on outputs, so an invalid index gives an
    // empty string.
    if (!Table()) return "";
    const EnsembleOutput& o = outcome_.outputs[static_cast<std::size_t>(k)];
    return o.name + " (" + o.symbol + "): mean year of the yearly " +
           std::string(StatisticName(o.statistic));
}

std::string SensitivityResultView::ValueLabel() const {
    const int k = CbOutput->currentIndex();
    if (!Table()) return "";
    return "mu* and sigma (" + outcome_.outputs[static_cast<std::size_t>(k)].units + ")";
}

void SensitivityResultView::ShowOutput(int k) {
    (void)k;
    const IndexTable* t = Table();
    // The table is emptied even when there is no output, so no rows of an earlier output remain.
    TblIndices->setRowCount(0);
    if (!t) return;
    DrawBarChart(*ChBars, Chart(), Title(), ValueLabel());
    // Rows follow the order RankByFirstSeries gives; j stays an index into the table's own rows.
    const std::vector<std::size_t> order = RankByFirstSeries(*t);
    TblIndices->setRowCount(static_cast<int>(order.size()));
    int row = 0;
    for (const std::size_t j : order) {
        const double low = Figure(*t, j, "mu_star_low");
        const double high = Figure(*t, j, "mu_star_high");
        // The interval is shown only when both bounds are finite; otherwise the cell holds a
        // single "-".
        const QString interval = std::isfinite(low) && std::isfinite(high)
                                     ? Number(low) + QStringLiteral(" to ") + Number(high)
                                     : QStringLiteral("-");
        const QString cells[] = {QString::fromStdString(t->parameters[j]),
                                 Number(Figure(*t, j, "mu_star")), interval,
                                 Number(Figure(*t, j, "mu")), Number(Figure(*t, j, "sigma"))};
        for (int c = 0; c < 5; ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            // The parameter column stays left-aligned, and the figure columns are right-aligned so
            // their digits line up.
            if (c > 0) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            TblIndices->setItem(row, c, item);
        }
        ++row;
    }
}

void SensitivityResultView::BtnSavePictureClick() {
    const IndexTable* t = Table();
    if (!t) return;
    const auto name = messages_.SaveFileName(SaveDialog(
        "Save Bar Chart", "png", "PNG picture (*.png)|*.png", "sensitivity." + t->output + ".png"));
    // A cancelled dialog gives no name, and nothing is written.
    if (!name) return;
    // The picture is drawn again from Chart, Title and ValueLabel rather than taken from the plot
    // on screen.
    SaveBarChartPicture(Chart(), Title(), ValueLabel(), *name);
}

void SensitivityResultView::BtnSaveTableClick() {
    const IndexTable* t = Table();
    if (!t) return;
    const auto name = messages_.SaveFileName(SaveDialog(
        "Save Indices", "csv", "CSV table (*.csv)|*.csv", "sensitivity." + t->output + ".csv"));
    if (!name) return;
    // The CSV text comes from FormatIndexTableCsv and replaces the file's whole content.
    ReplaceFileText(*name, FormatIndexTableCsv(*t));
}

}  // namespace tesmo
