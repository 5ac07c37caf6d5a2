/*
 * Picks plotted series for the output display. On show, the dialog copies the display's series
 * list and its selection, in single-select mode when the display is defining the independent axis
 * and in multi-select mode otherwise. OK writes the choice back. The dialog keeps no series state
 * of its own: each step goes through the display found by DisplayOf, and Display throws when there
 * is none. The two lists are matched by row index, so they must hold the same items in the same
 * order.
 */
#include "ui/seriesform.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "model/exceptions.h"
#include "ui/desktopapp.h"
#include "ui/display.h"
#include "ui/errorhandler.h"

namespace tesmo {

TFmSeries::TFmSeries(DesktopApp& app) : QDialog(nullptr), app_(app) {
    setObjectName(QStringLiteral("FmSeries"));

    LbxChooseSeries = new QListWidget(this);
    LbxChooseSeries->setObjectName(QStringLiteral("LbxChooseSeries"));
    LbxChooseSeries->setFlow(QListView::TopToBottom);
    LbxChooseSeries->setWrapping(true);
    LbxChooseSeries->setResizeMode(QListView::Adjust);
    LbxChooseSeries->setUniformItemSizes(true);
    QFont listFont = LbxChooseSeries->font();
    // The list font is enlarged by 13/11, so 11 pt becomes 13 pt.
    listFont.setPointSizeF(listFont.pointSizeF() * 13.0 / 11.0);
    LbxChooseSeries->setFont(listFont);

    PnBottom = new QWidget(this);
    PnBottom->setObjectName(QStringLiteral("PnBottom"));
    PnBottom->setFixedHeight(37);
    BtnClearSelection = new QPushButton(QStringLiteral("Clear Selection"), PnBottom);
    BtnClearSelection->setObjectName(QStringLiteral("BtnClearSelection"));
    BtnClearSelection->setMinimumSize(80, 24);
    BtnClearSelection->setAutoDefault(false);
    OKBtn = new QPushButton(QStringLiteral("OK"), PnBottom);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), PnBottom);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->setAutoDefault(false);
    for (QPushButton* b : {OKBtn, CancelBtn})
        b->setFixedSize(75, 24);

    auto* buttons = new QHBoxLayout(PnBottom);
    buttons->setContentsMargins(48, 6, 38, 7);
    buttons->addWidget(BtnClearSelection);
    buttons->addStretch(1);
    buttons->addWidget(OKBtn);
    buttons->addSpacing(10);
    buttons->addWidget(CancelBtn);

    auto* all = new QVBoxLayout(this);
    all->setContentsMargins(0, 0, 0, 0);
    all->setSpacing(0);
    all->addWidget(LbxChooseSeries, 1);
    all->addWidget(PnBottom);
    resize(393, 297);

    // The choice is written back before accept closes the dialog.
    connect(OKBtn, &QPushButton::clicked, this, [this] {
        Guarded(app_.Messages(), [this] { OKBtnClick(); });
        accept();
    });
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(BtnClearSelection, &QPushButton::clicked, this,
            [this] { Guarded(app_.Messages(), [this] { BtnClearSelectionClick(); }); });
}

TFmSeries::~TFmSeries() = default;

TFmDisplayData& TFmSeries::Display() const {
    TFmDisplayData* display = DisplayOf(app_);
    // Throwing instead of returning null lets every caller assume a display; the Guarded handlers
    // report the message.
    if (!display) throw Exception("The output display is not available.");
    return *display;
}

void TFmSeries::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    Guarded(app_.Messages(), [this] { FormShow(); });
}

void TFmSeries::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    Guarded(app_.Messages(), [this] { FormResize(); });
}

void TFmSeries::FormShow() {
    TFmDisplayData& display = Display();
    display.FillListBox(LbxChooseSeries);
    // Columns first, so that the chosen series is scrolled into view where it will stay.
    FormResize();
    if (display.DefiningX) {
        setWindowTitle(QStringLiteral("Independent Axis - Choose one series."));
        LbxChooseSeries->setSelectionMode(QAbstractItemView::SingleSelection);
        BtnClearSelection->hide();
        BtnClearSelection->setEnabled(false);
        // The current independent series is matched by exact text; when nothing matches, no row is
        // selected.
        const QString current = QString::fromStdString(display.GetIndependentSeries());
        for (int i = 0; i < LbxChooseSeries->count(); ++i) {
            if (LbxChooseSeries->item(i)->text() == current) {
                LbxChooseSeries->setCurrentRow(i);
                LbxChooseSeries->item(i)->setSelected(true);
                LbxChooseSeries->scrollToItem(LbxChooseSeries->item(i));
                break;
            }
        }
    } else {
        setWindowTitle(QStringLiteral("Dependent Axis - Choose series."));
        LbxChooseSeries->setSelectionMode(QAbstractItemView::MultiSelection);
        BtnClearSelection->show();
        BtnClearSelection->setEnabled(true);
        // Both lists hold the same sorted items.
        const int n = std::min(LbxChooseSeries->count(), display.LbxSeries->count());
        // The selection is copied row by row, and the min keeps both indices in range if the
        // counts differ.
        for (int i = 0; i < n; ++i)
            LbxChooseSeries->item(i)->setSelected(display.LbxSeries->item(i)->isSelected());
        const QList<QListWidgetItem*> chosen = LbxChooseSeries->selectedItems();
        // The list scrolls only when at least one item is selected, to the first of them.
        if (!chosen.isEmpty()) LbxChooseSeries->scrollToItem(chosen.first());
    }
}

void TFmSeries::FormResize() {
    // DisplayOf is used directly, so with no display a resize does nothing instead of throwing.
    if (TFmDisplayData* display = DisplayOf(app_)) display->FitListColumns(LbxChooseSeries);
}

void TFmSeries::OKBtnClick() {
    TFmDisplayData& display = Display();
    if (display.DefiningX) {
        const QList<QListWidgetItem*> chosen = LbxChooseSeries->selectedItems();
        // Only the first selected item counts; with none selected, the independent series stays as
        // it was.
        if (!chosen.isEmpty()) display.SetIndependentSeries(chosen.first()->text().toStdString());
        return;
    }
    // Writing back by row index mirrors the copy in FormShow, so the same row must hold the same
    // series in both lists.
    const int n = std::min(LbxChooseSeries->count(), display.LbxSeries->count());
    for (int i = 0; i < n; ++i)
        display.LbxSeries->item(i)->setSelected(LbxChooseSeries->item(i)->isSelected());
}

void TFmSeries::BtnClearSelectionClick() {
    // Clearing is left to the display, which receives this dialog's list rather than its own.
    Display().ClearSeriesSelection(LbxChooseSeries);
}

}  // namespace tesmo
