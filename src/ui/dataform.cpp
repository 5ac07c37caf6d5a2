/*
 * Runs one dialog over one CellGrid in two modes: FillStates shows the state table with editable
 * values and two check-box columns for a modal run, while ShowProcess hides those columns and
 * lists process entries read only beside another window. Both modes copy the session's state table
 * into snapshot_, which reject writes back. Check-box clicks go into the session at once; values
 * are stored only by SaveStates when OK is pressed, and DataGridDelegate reads colours and
 * alignment back from this form.
 */
#include "ui/dataform.h"

#include <QScreen>

#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>

#include "model/exceptions.h"
#include "ui/cellgrid.h"
#include "ui/dataformgrid.h"
#include "ui/desktopapp.h"
#include "ui/desktopsession.h"
#include "ui/errorhandler.h"
#include "ui/localenumbers.h"
#include "ui/mainform.h"
#include "ui/utf8text.h"

namespace tesmo {

namespace {

enum Column { kHoldConstant = 0, kReset = 1, kSymbol = 2, kName = 3, kValue = 4, kUnits = 5 };

// The grey of read-only cells: the classic scroll-bar colour.
const QColor kScrollBarColor(200, 200, 200);

constexpr int kDefaultColumnWidth = 150;
constexpr int kDefaultRowHeight = 25;

}  // namespace

TDataForm::TDataForm(DesktopApp& app) : QDialog(nullptr), app_(app) {
    setObjectName(QStringLiteral("DataForm"));
    setWindowTitle(QStringLiteral("State Variables"));

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameShape(QFrame::StyledPanel);
    Panel1->setFixedHeight(33);
    BtnOK = new QPushButton(QStringLiteral("&OK"), Panel1);
    BtnOK->setObjectName(QStringLiteral("BtnOK"));
    BtnCancel = new QPushButton(QStringLiteral("&Cancel"), Panel1);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    for (QPushButton* b : {BtnOK, BtnCancel}) {
        b->setMinimumWidth(61);
        b->setAutoDefault(false);
    }
    BtnOK->setDefault(true);
    auto* buttons = new QHBoxLayout(Panel1);
    buttons->setContentsMargins(26, 2, 8, 2);
    buttons->setSpacing(17);
    buttons->addWidget(BtnOK);
    buttons->addWidget(BtnCancel);
    buttons->addStretch(1);

    AdvStringGrid1 = new CellGrid(this);
    AdvStringGrid1->setObjectName(QStringLiteral("AdvStringGrid1"));
    AdvStringGrid1->setFrameShape(QFrame::NoFrame);
    AdvStringGrid1->setColumnCount(6);
    AdvStringGrid1->horizontalHeader()->setDefaultSectionSize(kDefaultColumnWidth);
    AdvStringGrid1->horizontalHeader()->setMinimumSectionSize(8);
    AdvStringGrid1->verticalHeader()->setMinimumSectionSize(8);
    AdvStringGrid1->verticalHeader()->setDefaultSectionSize(kDefaultRowHeight);
    AdvStringGrid1->setItemDelegate(new DataGridDelegate(*this, AdvStringGrid1));
    AdvStringGrid1->SetAlwaysShowEditor(true);
    AdvStringGrid1->SetEnterMovesOn(true);
    // CanSelect decides which cells may become current: only value cells, and none in the process
    // view.
    AdvStringGrid1->CanSelect = [this](int row, int column) {
        return AdvStringGrid1SelectCell(row, column);
    };
    QFont header = AdvStringGrid1->horizontalHeader()->font();
    header.setBold(true);
    AdvStringGrid1->horizontalHeader()->setFont(header);
    // Cell presses the grid signals go to OnCellPressed, the only place in this window where check
    // boxes toggle.
    connect(AdvStringGrid1, &CellGrid::RuledOutCellPressed, this, &TDataForm::OnCellPressed);

    auto* all = new QVBoxLayout(this);
    all->setContentsMargins(0, 0, 0, 0);
    all->setSpacing(0);
    all->addWidget(Panel1);
    all->addWidget(AdvStringGrid1, 1);
    resize(565, 386);

    IMessageService& messages = app_.Messages();
    // saved turns true only when BtnOKClick returns normally, so a value that does not convert
    // leaves the dialog open with that cell selected instead of accepting.
    connect(BtnOK, &QPushButton::clicked, this, [this, &messages] {
        bool saved = false;
        Guarded(messages, [&] {
            BtnOKClick();
            saved = true;
        });
        if (saved) accept();
    });
    connect(BtnCancel, &QPushButton::clicked, this, &TDataForm::reject);

    // The check boxes belong to the state rows from the start.
    AdvStringGrid1->setRowCount(app_.session().ModelDef.NumStates);
    AddCheckBoxes();
}

TDataForm::~TDataForm() = default;

// Creates the item on first use; a non-editable cell keeps only ItemIsEnabled, so it can be
// neither selected nor edited.
void TDataForm::SetText(int row, int column, const QString& text, bool editable) {
    QTableWidgetItem* item = AdvStringGrid1->item(row, column);
    if (!item) {
        item = new QTableWidgetItem;
        AdvStringGrid1->setItem(row, column, item);
    }
    item->setText(text);
    item->setFlags(editable ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable
                            : Qt::ItemIsEnabled);
}

// A check box is an item with a CheckStateRole value; a newly made item is enabled only, and an
// existing item keeps its flags and text.
void TDataForm::SetCheckBox(int row, int column, bool state) {
    QTableWidgetItem* item = AdvStringGrid1->item(row, column);
    if (!item) {
        item = new QTableWidgetItem;
        item->setFlags(Qt::ItemIsEnabled);
        AdvStringGrid1->setItem(row, column, item);
    }
    item->setData(Qt::CheckStateRole, state ? Qt::Checked : Qt::Unchecked);
}

void TDataForm::AddCheckBoxes() {
    // Bounded by the grid's row count, so rows the grid does not have are skipped; a row that
    // already has a box keeps its state.
    const int states = std::min(app_.session().ModelDef.NumStates, AdvStringGrid1->rowCount());
    for (int row = 0; row < states; ++row) {
        if (!HasCheckBox(row, kHoldConstant)) SetCheckBox(row, kHoldConstant, false);
        if (!HasCheckBox(row, kReset)) SetCheckBox(row, kReset, false);
    }
}

// Presence is judged by a valid CheckStateRole value, not by the item existing, so text-only cells
// answer false; a missing item also counts as unchecked below.
bool TDataForm::HasCheckBox(int row, int column) const {
    const QTableWidgetItem* item = AdvStringGrid1->item(row, column);
    return item && item->data(Qt::CheckStateRole).isValid();
}

bool TDataForm::CheckBoxState(int row, int column) const {
    const QTableWidgetItem* item = AdvStringGrid1->item(row, column);
    return item && item->data(Qt::CheckStateRole).value<Qt::CheckState>() == Qt::Checked;
}

int TDataForm::ShowStates() {
    FillStates();
    return exec();
}

void TDataForm::FillStates() {
    DesktopSession& m = app_.session();
    // The copy that reject restores, which also undoes check-box clicks that
    // AdvStringGrid1CheckBoxClick has already written into the session.
    snapshot_ = m.stat;
    setWindowTitle(QStringLiteral("State Variables"));
    showingProcesses_ = false;
    // Clears a transient parent that ShowProcess may have set, so the modal state table is a
    // top-level window again.
    if (QWindow* window = windowHandle()) window->setTransientParent(nullptr);

    CellGrid* grid = AdvStringGrid1;
    // An editor left open from the previous filling is dropped so its text does not land in the
    // new rows.
    grid->DiscardOpenEditor();
    grid->setColumnHidden(kHoldConstant, false);
    grid->setColumnHidden(kReset, false);
    grid->setRowCount(m.ModelDef.NumStates);
    grid->setEditTriggers(QAbstractItemView::AllEditTriggers);
    grid->setHorizontalHeaderLabels(
        {QStringLiteral("HoldConstant?"), QStringLiteral("Reset?"), QStringLiteral("State Symbol"),
         QStringLiteral("State Variable Name"), QStringLiteral("State Variable Value"),
         QStringLiteral("State Variable Units")});
    AddCheckBoxes();
    // stat counts from 1 and grid rows from 0: state i fills row i - 1, so with 3 states rows 0 to
    // 2 are filled.
    for (int i = 1; i <= m.ModelDef.NumStates; ++i) {
        const Tstatevariable& s = m.stat[i];
        const int row = i - 1;
        SetText(row, kSymbol, Utf8Text(s.symbol));
        SetText(row, kName, Utf8Text(s.name));
        SetText(row, kUnits, Utf8Text(s.units));
        SetText(row, kValue, ShowNumber(s.value), true);
        SetCheckBox(row, kHoldConstant, s.HoldConstant);
        SetCheckBox(row, kReset, s.Reset);
    }
    AutoSize(0);
    grid->horizontalHeader()->setFixedHeight(grid->rowHeight(0));

    BtnOK->setVisible(true);
    BtnOK->setEnabled(true);
    BtnCancel->setText(QStringLiteral("&Cancel"));
    // No cell is current until the user picks a value, so the window opens at the left, with
    // the check boxes in sight.
    grid->setCurrentIndex(QModelIndex());
    grid->scrollToTop();
    grid->horizontalScrollBar()->setValue(0);
    grid->setFocus();
}

void TDataForm::ShowProcess(QWidget* over) {
    DesktopSession& m = app_.session();
    // The process view snapshots the state table too, so closing it through reject writes that
    // copy back.
    snapshot_ = m.stat;
    setWindowTitle(QStringLiteral("Process Variables"));
    showingProcesses_ = true;

    CellGrid* grid = AdvStringGrid1;
    grid->DiscardOpenEditor();
    grid->setColumnHidden(kHoldConstant, true);
    grid->setColumnHidden(kReset, true);
    grid->setRowCount(m.ModelDef.NumProcesses);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setCurrentIndex(QModelIndex());
    const QStringList headers = {QStringLiteral("Process Symbol"), QStringLiteral("Process Name"),
                                 QStringLiteral("Process Value"), QStringLiteral("Process Units")};
    // Only columns kSymbol to kUnits get headings: for column 4 (kValue), headers[4 - 2] is
    // "Process Value".
    for (int c = kSymbol; c <= kUnits; ++c)
        grid->setHorizontalHeaderItem(c, new QTableWidgetItem(headers[c - kSymbol]));
    UpdateProcess();
    AutoSize(5);
    // Every row takes the height of row 59, or of the last row when there are fewer, so all
    // process rows come out the same height.
    const int rowHeight = grid->rowHeight(std::min(59, grid->rowCount() - 1));
    for (int r = 0; r < grid->rowCount(); ++r)
        grid->setRowHeight(r, rowHeight);

    BtnOK->setVisible(false);
    BtnOK->setEnabled(false);
    BtnCancel->setText(QStringLiteral("&Close"));

    // A window opened beside a modal one takes input only as that window's transient child.
    winId();
    if (QWindow* window = windowHandle())
        window->setTransientParent(over ? over->window()->windowHandle() : nullptr);
    // show, not exec: the call returns at once and the window stays open beside the one it was
    // opened from.
    show();
    raise();
    activateWindow();
}

// Relies on ShowProcess having set the row count to NumProcesses; values are written as read-only
// text each call.
void TDataForm::UpdateProcess() {
    const DesktopSession& m = app_.session();
    for (int r = 1; r <= m.ModelDef.NumProcesses; ++r) {
        const Tprocessvariable& p = m.proc[r];
        const int row = r - 1;
        SetText(row, kName, Utf8Text(p.name));
        SetText(row, kUnits, Utf8Text(p.units));
        SetText(row, kSymbol, Utf8Text(p.symbol));
        SetText(row, kValue, ShowNumber(p.value));
    }
}

void TDataForm::AutoSize(int extraTextHeight) {
    CellGrid* grid = AdvStringGrid1;
    const QFontMetrics metrics(grid->font());
    for (int c = 0; c < grid->columnCount(); ++c) {
        if (grid->isColumnHidden(c)) continue;
        // The heading too, so that it is never cut.
        const QTableWidgetItem* heading = grid->horizontalHeaderItem(c);
        // The heading is measured in the header's bold font plus 6, the cells in the grid's font;
        // a 90-pixel heading and a 120-pixel widest cell give 120, so a column at the default
        // width becomes max(150, 130) = 150.
        int widest = heading ? QFontMetrics(grid->horizontalHeader()->font())
                                       .horizontalAdvance(heading->text()) +
                                   6
                             : 0;
        for (int r = 0; r < grid->rowCount(); ++r) {
            if (const QTableWidgetItem* item = grid->item(r, c))
                widest = std::max(widest, metrics.horizontalAdvance(item->text()));
        }
        // Taking the larger of the current width means a column never narrows, even when refilled
        // with shorter text.
        grid->setColumnWidth(c, std::max(grid->columnWidth(c), widest + 10));
    }
    // The window opens wide enough for every column (as far as the screen allows), and the
    // last column takes what an enlarged window adds.
    grid->horizontalHeader()->setStretchLastSection(true);
    // Content width is the row-number header when shown plus each visible column; chrome is
    // whatever the window adds around the grid's viewport.
    int columns = grid->verticalHeader()->isVisible() ? grid->verticalHeader()->width() : 0;
    for (int c = 0; c < grid->columnCount(); ++c)
        if (!grid->isColumnHidden(c)) columns += grid->columnWidth(c);
    const int chrome = width() - grid->viewport()->width();
    int wanted = columns + chrome + grid->verticalScrollBar()->sizeHint().width() + 4;
    // The limit of the screen's available width less 40 applies only when the window has a screen,
    // and the window only ever grows here.
    if (const QScreen* screen = this->screen())
        wanted = std::min(wanted, screen->availableGeometry().width() - 40);
    if (wanted > width()) resize(wanted, height());
    // Rows are raised to the font height plus extraTextHeight less 5 when that is taller: a
    // 16-pixel font with extraTextHeight 5 gives 16, under the default 25, so nothing changes.
    const int textHeight = metrics.height() + extraTextHeight;
    for (int r = 0; r < grid->rowCount(); ++r) {
        if (textHeight - 5 > grid->rowHeight(r)) grid->setRowHeight(r, textHeight - 5);
    }
}

void TDataForm::SaveStates() {
    DesktopSession& m = app_.session();
    CellGrid* grid = AdvStringGrid1;
    // The editor still open holds text not yet in its item, so it is committed before the values
    // are read.
    grid->CommitOpenEditor();
    for (int i = 1; i <= m.ModelDef.NumStates; ++i) {
        const int row = i - 1;
        const QTableWidgetItem* cell = grid->item(row, kValue);
        double value = 0.0;
        try {
            value = TextToFloat(cell ? cell->text() : QString());
        } catch (const EConvertError&) {
            grid->setFocus();
            grid->SelectCell(row, kValue);
            throw;
        }
        m.stat[i].value = value;
        m.stat[i].HoldConstant = CheckBoxState(row, kHoldConstant);
        m.stat[i].Reset = CheckBoxState(row, kReset);
    }
}

void TDataForm::ClearGrid() {
    // The open editor is discarded first so closing it cannot write text back into the cleared
    // cells.
    AdvStringGrid1->DiscardOpenEditor();
    AdvStringGrid1->clearContents();
    AdvStringGrid1->setRowCount(3);
}

void TDataForm::BtnOKClick() {
    // If SaveStates raises, ClearGrid and the two flags are not reached, so the grid keeps the
    // typed values and the session is not marked changed.
    SaveStates();
    ClearGrid();
    app_.session().ParamsModified = true;
    app_.session().OutputCurrent = false;
}

void TDataForm::BtnCancelClick() {
    // Writing the snapshot back undoes check-box clicks already stored and any values a failed
    // SaveStates stored before its error.
    app_.session().stat = snapshot_;
    ClearGrid();
}

void TDataForm::reject() {
    BtnCancelClick();
    QDialog::reject();
}

// Only the value column can become current, and no cell at all in the process view; the row plays
// no part.
bool TDataForm::AdvStringGrid1SelectCell(int row, int column) const {
    Q_UNUSED(row);
    return !showingProcesses_ && column == kValue;
}

QColor TDataForm::AdvStringGrid1GetCellColor(int row, int column) const {
    Q_UNUSED(row);
    // Every cell other than a state value, and every process cell, is grey; only the editable
    // value cells use the palette's base colour.
    if (showingProcesses_ || column != kValue) return kScrollBarColor;
    return palette().color(QPalette::Base);
}

Qt::Alignment TDataForm::AdvStringGrid1GetAlignment(int column) const {
    return (column == kHoldConstant || column == kReset) ? Qt::AlignHCenter : Qt::AlignLeft;
}

void TDataForm::AdvStringGrid1CheckBoxClick(int row, int column, bool state) {
    DesktopSession& m = app_.session();
    // Grid row r maps to state r + 1; rows outside 1..NumStates and columns other than 0 and 1
    // change nothing.
    const int i = row + 1;
    if (i < 1 || i > m.ModelDef.NumStates) return;
    if (column == kHoldConstant) m.stat[i].HoldConstant = state;
    if (column == kReset) m.stat[i].Reset = state;
}

void TDataForm::OnCellPressed(int row, int column, QPoint position) {
    // Only cells with a check box in the state view respond; a press counts when it falls within
    // the 15-pixel box widened by 2 pixels on each side, a 19-pixel square.
    if (showingProcesses_ || !HasCheckBox(row, column)) return;
    const QRect cell = AdvStringGrid1->visualRect(AdvStringGrid1->model()->index(row, column));
    if (!CheckBoxRect(cell).adjusted(-2, -2, 2, 2).contains(position)) return;
    // The grid item and the session both take the same new state, the item first.
    const bool state = !CheckBoxState(row, column);
    SetCheckBox(row, column, state);
    Guarded(app_.Messages(), [&] { AdvStringGrid1CheckBoxClick(row, column, state); });
}

}  // namespace tesmo
