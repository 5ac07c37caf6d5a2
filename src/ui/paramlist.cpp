/*
 * Builds and runs the parameter chooser. Two wrapping lists are filled in the same order from the
 * session's parameters, one with symbols and one with names, and the radio buttons decide which
 * one is visible. A delegate adds each item's units and present value, kept under kDetailRole, to
 * the shown text; ShowDetails refreshes these on every show. A change of row in either list is
 * copied to the other, so the symbol list's current row names the choice. "Select" writes that
 * symbol and its value into the calibration panel's slot `Slot`, unless another slot already shows
 * it.
 */
#include "ui/paramlist.h"

#include <QStyledItemDelegate>

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>

#include "model/symbols.h"
#include "ui/calibrate.h"
#include "ui/desktopapp.h"
#include "ui/desktopsession.h"
#include "ui/display.h"
#include "ui/errorhandler.h"
#include "ui/localenumbers.h"
#include "ui/utf8text.h"

namespace tesmo {

namespace {

// The number of columns used both for the list height in the constructor and for the grid width in
// FitColumns.
constexpr int kColumns = 3;
constexpr int kClassicItemHeight = 13;
// Room for a symbol or a name with its units and value.
constexpr int kColumnWidth = 330;

const char* const kAlreadyDisplayed = "That parameter is already displayed";
// The backquote is the program's own spelling.
const char* const kBadSlot = "There`s a problem with the selection of a parameter";

// Top-to-bottom flow with wrapping fills one column downward before starting the next, so
// parameters read down the columns. Uniform item sizes spare the list from measuring every item.
QListWidget* ParameterList(const QString& name, QWidget* parent) {
    auto* list = new QListWidget(parent);
    list->setObjectName(name);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setFlow(QListView::TopToBottom);
    list->setWrapping(true);
    list->setResizeMode(QListView::Adjust);
    list->setUniformItemSizes(true);
    list->setSortingEnabled(false);
    return list;
}

// Extra item data: what is shown after the item's own text (its units and present value, and
// in the list of names the symbol too). The item's text stays the symbol or the name.
constexpr int kDetailRole = Qt::UserRole + 10;

// Only the drawn text changes; the item's text stays the bare symbol or name, which is what
// btnSelectClick reads as the symbol.
class DetailDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

  protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        const QString detail = index.data(kDetailRole).toString();
        if (!detail.isEmpty()) option->text += QStringLiteral("   ") + detail;
    }
};

}  // namespace

// Null when the app holds no chooser or holds some other dialog there.
TFmParamList* ParamListOf(DesktopApp& app) {
    return dynamic_cast<TFmParamList*>(app.FmParamList.get());
}

TFmParamList::TFmParamList(DesktopApp& app) : QDialog(nullptr), app_(app) {
    setObjectName(QStringLiteral("FmParamList"));
    setWindowTitle(QStringLiteral("Model Parameters"));
    // A fixed border without title-bar buttons: the window is left by "Select" or "Cancel".
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::MSWindowsFixedSizeDialogHint);

    lbParamSymbols = ParameterList(QStringLiteral("lbParamSymbols"), this);
    lbParamNames = ParameterList(QStringLiteral("lbParamNames"), this);
    btnSelect = new QPushButton(QStringLiteral("Select"), this);
    btnSelect->setObjectName(QStringLiteral("btnSelect"));
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    for (QPushButton* b : {btnSelect, btnCancel}) {
        b->setMinimumSize(76, 25);
        b->setAutoDefault(false);
    }
    rbParameterSymbol = new QRadioButton(QStringLiteral("Show parameter symbols"), this);
    rbParameterSymbol->setObjectName(QStringLiteral("rbParameterSymbol"));
    rbParameterName = new QRadioButton(QStringLiteral("Show parameter names"), this);
    rbParameterName->setObjectName(QStringLiteral("rbParameterName"));
    rbParameterSymbol->setChecked(true);

    // FormCreate.
    const DesktopSession& m = app_.session();
    // Parameters are numbered from 1, so par[i] is list item i - 1 in both lists.
    for (int i = 1; i <= m.ModelDef.NumParameters; ++i) {
        lbParamSymbols->addItem(Utf8Text(m.par[i].symbol));
        lbParamNames->addItem(Utf8Text(m.par[i].name));
    }
    for (QListWidget* list : {lbParamSymbols, lbParamNames})
        list->setItemDelegate(new DetailDelegate(list));
    // The items must exist before ShowDetails, which writes into each of them.
    ShowDetails();
    // With no parameters, SelectIndex skips both lists and nothing is selected.
    SelectIndex(0);
    lbParamSymbols->show();
    lbParamNames->hide();

    // Every parameter in sight: the lists are as high as a third of the parameters needs,
    // at least the classic 529 pixels.
    const int itemHeight = std::max(kClassicItemHeight, fontMetrics().height() + 2);
    for (QListWidget* list : {lbParamSymbols, lbParamNames})
        list->setGridSize(QSize(kColumnWidth, itemHeight));
    // This is a rounded-up division: 40 parameters give (40 + 2) / 3 = 14 rows per column.
    const int rows = (m.ModelDef.NumParameters + kColumns - 1) / kColumns;
    // One row to spare: a row short would wrap one item into a fourth column and bring a
    // scroll bar, which takes another row.
    const int listHeight =
        std::max(529, (rows + 1) * itemHeight + 2 * lbParamSymbols->frameWidth() + 4);
    // The minimum width is three full columns plus a small margin.
    for (QListWidget* list : {lbParamSymbols, lbParamNames})
        list->setMinimumSize(kColumns * kColumnWidth + 8, listHeight);

    auto* choice = new QVBoxLayout;
    choice->setSpacing(4);
    choice->addWidget(rbParameterSymbol);
    choice->addWidget(rbParameterName);
    auto* bottom = new QHBoxLayout;
    bottom->setContentsMargins(8, 0, 8, 0);
    bottom->setSpacing(12);
    bottom->addWidget(btnSelect, 0, Qt::AlignTop);
    bottom->addWidget(btnCancel, 0, Qt::AlignTop);
    bottom->addStretch(1);
    bottom->addLayout(choice);
    auto* all = new QVBoxLayout(this);
    all->setContentsMargins(5, 5, 5, 8);
    all->setSpacing(14);
    all->addWidget(lbParamSymbols, 1);
    all->addWidget(lbParamNames, 1);
    all->addLayout(bottom);
    // The dialog takes the layout's size and cannot be resized by the user. Only the visible list
    // counts, because hidden widgets take no room.
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    // The mirroring stops after one step: setting the other list to the row it already has does
    // not emit currentRowChanged again.
    connect(lbParamSymbols, &QListWidget::currentRowChanged, this,
            [this] { Handle(&TFmParamList::lbParamSymbolsClick); });
    connect(lbParamNames, &QListWidget::currentRowChanged, this,
            [this] { Handle(&TFmParamList::lbParamNamesClick); });
    for (QListWidget* list : {lbParamSymbols, lbParamNames}) {
        connect(list, &QListWidget::itemDoubleClicked, this,
                [this] { Handle(&TFmParamList::btnSelectClick); });
    }
    // toggled fires for both the button switched off and the one switched on; only the newly
    // checked one runs its handler.
    connect(rbParameterSymbol, &QRadioButton::toggled, this, [this](bool on) {
        if (on) Handle(&TFmParamList::rbParameterSymbolClick);
    });
    connect(rbParameterName, &QRadioButton::toggled, this, [this](bool on) {
        if (on) Handle(&TFmParamList::rbParameterNameClick);
    });
    connect(btnSelect, &QPushButton::clicked, this,
            [this] { Handle(&TFmParamList::btnSelectClick); });
    connect(btnCancel, &QPushButton::clicked, this,
            [this] { Handle(&TFmParamList::btnCancelClick); });
}

TFmParamList::~TFmParamList() = default;

void TFmParamList::Handle(void (TFmParamList::*handler)()) {
    Guarded(app_.Messages(), [this, handler] { (this->*handler)(); });
}

// The column width follows the list's new width.
void TFmParamList::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    FitColumns();
}

void TFmParamList::ShowDetails() {
    const DesktopSession& m = app_.session();
    // The loop also stops at the list's item count, so parameters added after construction never
    // touch items that do not exist.
    for (int i = 1; i <= m.ModelDef.NumParameters && i <= lbParamSymbols->count(); ++i) {
        const Tparamvariable& p = m.par[i];
        const QString units = Utf8Text(p.units).trimmed();
        const QString value = QStringLiteral("= ") + ShowNumber(p.value);
        // Blank units leave only "= value". Units "g/m2" give "(g/m2)  = " and then the value.
        const QString unitsShown =
            units.isEmpty() ? QString() : QStringLiteral("(") + units + QStringLiteral(")  ");
        QListWidgetItem* bySymbol = lbParamSymbols->item(i - 1);
        QListWidgetItem* byName = lbParamNames->item(i - 1);
        bySymbol->setData(kDetailRole, unitsShown + value);
        byName->setData(kDetailRole,
                        Utf8Text(p.symbol) + QStringLiteral("  ") + unitsShown + value);
        const QString tip = Utf8Text(p.symbol) + QStringLiteral(": ") + Utf8Text(p.name) +
                            QStringLiteral(" (") + units + QStringLiteral("), ") +
                            ShowNumber(p.value);
        bySymbol->setToolTip(tip);
        byName->setToolTip(tip);
    }
}

void TFmParamList::showEvent(QShowEvent* event) {
    // The values as they are now: the panel and the editor change them.
    ShowDetails();
    QDialog::showEvent(event);
}

// Three columns across whatever width the list has.
void TFmParamList::FitColumns() {
    for (QListWidget* list : {lbParamSymbols, lbParamNames}) {
        // Before the viewport has a width, a fixed fallback is used. The grid width is a third of
        // it, at least 1, and the row height stays the same: 990 pixels give columns of 330.
        const int width = list->viewport()->width() > 0 ? list->viewport()->width() : 744;
        list->setGridSize(QSize(std::max(1, width / kColumns), list->gridSize().height()));
    }
}

// An index outside a list leaves that list unchanged. Scrolling brings the chosen item into view
// when the list has more items than fit.
void TFmParamList::SelectIndex(int index) {
    for (QListWidget* list : {lbParamSymbols, lbParamNames}) {
        if (index < 0 || index >= list->count()) continue;
        list->setCurrentRow(index);
        list->scrollToItem(list->item(index));
    }
}

// The symbol list stands for both, because changing rows in either list keeps them on the same
// row.
int TFmParamList::SelectedIndex() const {
    return lbParamSymbols->currentRow();
}

void TFmParamList::lbParamSymbolsClick() {
    lbParamNames->setCurrentRow(lbParamSymbols->currentRow());
}

void TFmParamList::lbParamNamesClick() {
    lbParamSymbols->setCurrentRow(lbParamNames->currentRow());
}

void TFmParamList::rbParameterSymbolClick() {
    lbParamNames->hide();
    lbParamSymbols->show();
    FitColumns();
}

void TFmParamList::rbParameterNameClick() {
    lbParamSymbols->hide();
    lbParamNames->show();
    FitColumns();
}

void TFmParamList::btnSelectClick() {
    TCalibratePanel* panel = CalibratePanelOf(app_);
    // A slot outside 1 .. kSlots, or a missing panel, ends the chooser with an information message
    // and a rejected dialog.
    if (Slot < 1 || Slot > TCalibratePanel::kSlots || !panel) {
        app_.Messages().ShowMessage(MsgKind::Information, kBadSlot, MsgButtons::Ok);
        reject();
        return;
    }
    const QListWidgetItem* item = lbParamSymbols->currentItem();
    // With nothing selected the dialog simply stays open.
    if (!item) return;
    const QString symbol = item->text();
    DesktopSession& m = app_.session();
    const int idx = GetArrayIndex(vtParameter, symbol.toStdString());
    // Only the other slots are checked, so choosing again the parameter the slot already shows is
    // allowed.
    for (int k = 1; k <= TCalibratePanel::kSlots; ++k) {
        if (k != Slot && panel->Label(k)->text() == symbol) {
            app_.Messages().ShowMessage(MsgKind::Warning, kAlreadyDisplayed, MsgButtons::Ok);
            return;
        }
    }
    // The slot's label gets the symbol and its field gets the parameter's present value, and the
    // field is made editable.
    panel->Label(Slot)->setText(symbol);
    panel->Field(Slot)->setText(ShowNumber(m.par[idx].value));
    panel->Field(Slot)->setEnabled(true);
    // Remembered so that the chooser opens on this parameter when the slot is changed again.
    if (TFmDisplayData* display = DisplayOf(app_))
        display->SlotAssigned[static_cast<std::size_t>(Slot - 1)] = true;
    // The dialog closes with Accepted only after the slot has been filled.
    accept();
}

void TFmParamList::btnCancelClick() {
    reject();
}

}  // namespace tesmo
