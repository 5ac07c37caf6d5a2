/*
 * Builds one tab page per process that owns parameters, each with a grid of symbol, name, editable
 * value and units. pageProcess_ records which process entry each page shows, so a page index leads
 * back into the session's tables. Each show from the program calculates the processes when a
 * driver file is named and neither file is new, then rewrites each page's process value and value
 * cells from the session. Applying reads every value cell back into the parameter table and stops
 * at the first cell that is not a number. Update processes asks once per showing before it
 * overwrites, and OK closes only when every cell converted.
 */
#include "ui/params.h"
#include "ui/placement.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>
#include <algorithm>
#include <optional>

#include "model/exceptions.h"
#include "model/symbols.h"
#include "run/calculateprocesses.h"
#include "ui/bkpagecontrol.h"
#include "ui/bktabbar.h"
#include "ui/bktabsheet.h"
#include "ui/cellgrid.h"
#include "ui/dataform.h"
#include "ui/desktopapp.h"
#include "ui/desktopsession.h"
#include "ui/errorhandler.h"
#include "ui/localenumbers.h"
#include "ui/mainform.h"
#include "ui/utf8text.h"

namespace tesmo {

namespace {

// Column order of every page's grid; only kValueColumn can be selected or edited.
enum ParamsColumn { kSymbolColumn = 0, kNameColumn = 1, kValueColumn = 2, kUnitsColumn = 3 };

// Height left to a page below the tabs: its panel and a few rows of its grid.
constexpr int kPageRoom = 230;

// Colours for a sheet's tab and for its caption text, which are set together.
struct TabColours {
    QColor tab;
    QColor text;
};

// The colours of a process's tab by its category; other categories keep the sheet's defaults.
std::optional<TabColours> CategoryColours(int category) {
    switch (category) {
        case 0:
            return TabColours{QColor(0, 128, 0), Qt::white};  // plant processes
        case 1:
            return TabColours{QColor(0, 128, 128), Qt::white};  // allocation and growth
        case 2:
            return TabColours{QColor(128, 0, 0), Qt::white};  // soil organic matter
        case 3:
            return TabColours{QColor(0, 0, 128), Qt::white};  // water, nitrogen in solution
        case 4:
            return TabColours{QColor(192, 192, 192), Qt::black};  // climate, whole system
        default:
            return std::nullopt;
    }
}

// Makes a grid cell. A read-only cell is only enabled, so it can be neither selected nor edited.
// The grid owns the item once setItem is called.
QTableWidgetItem* Cell(const QString& text, bool editable) {
    auto* item = new QTableWidgetItem(text);
    item->setFlags(editable ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable
                            : Qt::ItemIsEnabled);
    return item;
}

}  // namespace

// Builds the button panel, then the pages, then the layout and size. BuildPages has to come before
// the layout because it creates PageControl, which the layout and the sizing use.
TFmParameter::TFmParameter(DesktopApp& app) : QDialog(nullptr), app_(app) {
    setObjectName(QStringLiteral("FmParameter"));
    setWindowTitle(QStringLiteral("Parameters"));

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameShape(QFrame::StyledPanel);
    Panel1->setFixedHeight(40);
    BtnUpdateProc = new QPushButton(QStringLiteral("&Update processes"), Panel1);
    BtnUpdateProc->setObjectName(QStringLiteral("BtnUpdateProc"));
    BtnShowAllProcess = new QPushButton(QStringLiteral("&Show all processes"), Panel1);
    BtnShowAllProcess->setObjectName(QStringLiteral("BtnShowAllProcess"));
    BtnOK = new QPushButton(QStringLiteral("&OK"), Panel1);
    BtnOK->setObjectName(QStringLiteral("BtnOK"));
    BtnClose = new QPushButton(QStringLiteral("&Cancel"), Panel1);
    BtnClose->setObjectName(QStringLiteral("BtnClose"));
    BtnUpdateProc->setMinimumWidth(121);
    BtnShowAllProcess->setMinimumWidth(121);
    BtnOK->setMinimumWidth(60);
    BtnClose->setMinimumWidth(61);
    // Auto-default is off on all four buttons, so focus moving between them never changes the
    // default; Enter means OK.
    for (QPushButton* b : {BtnUpdateProc, BtnShowAllProcess, BtnOK, BtnClose})
        b->setAutoDefault(false);
    BtnOK->setDefault(true);

    auto* buttons = new QHBoxLayout(Panel1);
    buttons->setContentsMargins(7, 4, 8, 4);
    buttons->setSpacing(9);
    buttons->addWidget(BtnUpdateProc);
    buttons->addWidget(BtnShowAllProcess);
    buttons->addSpacing(26);
    buttons->addWidget(BtnOK);
    buttons->addWidget(BtnClose);
    buttons->addStretch(1);

    BuildPages();

    auto* all = new QVBoxLayout(this);
    all->setContentsMargins(0, 0, 0, 0);
    all->setSpacing(0);
    all->addWidget(PageControl, 1);
    all->addWidget(Panel1);
    // 582 x 529 holds four tabs to a row at the classic 8-point font; with a larger font the
    // window grows so that four still fit in a row and the page keeps room for its grid.
    const int width = std::max(582, 4 * PageControl->TabWidth() + 12);
    // This is the height the multi-line tab rows take at that width, so the page below still keeps
    // kPageRoom. Example: if the rows take 60 pixels, the height is max(529, 60 + 230 + 40) = 529,
    // since Panel1 is fixed at 40.
    const int tabs = PageControl->TabBar()->HeightForWidth(width);
    resize(width, std::max(529, tabs + kPageRoom + Panel1->height()));

    // The handlers capture the message service by reference, so it must outlive this window.
    IMessageService& messages = app_.Messages();
    connect(BtnUpdateProc, &QPushButton::clicked, this,
            [this, &messages] { Guarded(messages, [this] { BtnUpdateProcClick(); }); });
    connect(BtnShowAllProcess, &QPushButton::clicked, this,
            [this, &messages] { Guarded(messages, [this] { BtnShowAllProcessClick(); }); });
    // applied is set only after BtnOKClick returns. When BtnOKClick throws on a cell that is not a
    // number, accept is skipped and the window stays open on that cell.
    connect(BtnOK, &QPushButton::clicked, this, [this, &messages] {
        bool applied = false;
        Guarded(messages, [&] {
            BtnOKClick();
            applied = true;
        });
        if (applied) accept();
    });
    // Cancel goes through reject, the same path as Escape and the close box.
    connect(BtnClose, &QPushButton::clicked, this, &TFmParameter::reject);
}

TFmParameter::~TFmParameter() {
    delete PageControl;
}

void TFmParameter::BuildPages() {
    const DesktopSession& m = app_.session();
    PageControl = new TbkPageControl(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    PageControl->SetMultiLine(true);
    PageControl->SetTabWidth(FixedTabWidth(font()));

    // Only process entries after the states, NumStates+1 to NumProcesses, can get pages, and they
    // get them in order. Pushing the entry at the end of each pass keeps page k and
    // pageProcess_[k] aligned.
    for (int i = m.ModelDef.NumStates + 1; i <= m.ModelDef.NumProcesses; ++i) {
        const Tprocessvariable& process = m.proc[i];
        const int n = process.NumParams;
        // A process without parameters gets no page, so page indices drift from process entries by
        // the number skipped.
        if (n == 0) continue;
        auto* sheet = new TbkTabSheet(PageControl);
        sheet->SetPageControl(PageControl);
        sheet->setObjectName(QStringLiteral("Ts") + Utf8Text(process.symbol));
        sheet->SetCaption(Utf8Text(process.name));
        sheet->Label2->setText(Utf8Text(process.symbol));
        sheet->Label3->setText(Utf8Text(process.units));

        CellGrid* grid = sheet->Grid;
        grid->SetAlwaysShowEditor(true);
        grid->SetEnterMovesOn(true);
        grid->setEditTriggers(QAbstractItemView::AllEditTriggers);
        // Only the value column can become the current cell.
        grid->CanSelect = [](int, int column) { return column == kValueColumn; };
        grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
        grid->setRowCount(n);
        // The parameters of process i are par[first+1] to par[first+n], shown in rows 0 to n-1.
        // Example: with first 10 and three parameters, rows 0 to 2 show par[11] to par[13].
        const int first = ParCount(i);
        for (int j = 1; j <= n; ++j) {
            const Tparamvariable& p = m.par[first + j];
            grid->setItem(j - 1, kSymbolColumn, Cell(Utf8Text(p.symbol), false));
            grid->setItem(j - 1, kNameColumn, Cell(Utf8Text(p.name), false));
            grid->setItem(j - 1, kValueColumn, Cell(ShowNumber(p.value), true));
            grid->setItem(j - 1, kUnitsColumn, Cell(Utf8Text(p.units), false));
        }
        // Each page starts on its first value cell.
        grid->setCurrentCell(0, kValueColumn);

        // Categories outside 0 to 4 keep the sheet's default colours.
        if (const auto colours = CategoryColours(process.Category)) {
            sheet->SetTabColor(colours->tab);
            sheet->SetTabFontColor(colours->text);
        }
        pageProcess_.push_back(i);
    }
}

// A page index out of range maps to entry 0 instead of failing.
int TFmParameter::ProcessOfPage(int page) const {
    if (page < 0 || page >= static_cast<int>(pageProcess_.size())) return 0;
    return pageProcess_[static_cast<std::size_t>(page)];
}

TbkTabSheet* TFmParameter::Page(int page) const {
    return PageControl->Pages(page);
}

TDataForm* TFmParameter::DataForm() const {
    return app_.DataForm.get();
}

void TFmParameter::Warn(const char* text) {
    app_.Messages().ShowMessage(MsgKind::Warning, text, MsgButtons::Ok);
}

void TFmParameter::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (event->spontaneous()) return;  // the window coming back from being minimised
    // Centring and refreshing happen on every show from the program, but not when the window comes
    // back from being minimised.
    CentreOver(this, app_.MainForm.get());
    Guarded(app_.Messages(), [this] { FormShow(this); });
}

// A refresh from Update processes keeps applied_ and the Close caption. Any other sender starts a
// new showing, in which the next update asks for confirmation again.
void TFmParameter::FormShow(QObject* sender) {
    DesktopSession& m = app_.session();
    if (sender != BtnUpdateProc) {
        applied_ = false;
        BtnClose->setText(QStringLiteral("&Cancel"));
    }
    setWindowTitle(QStringLiteral("Parameters - File: ") + QString::fromStdString(m.ParamFileName));

    // Processes are calculated only with a named driver file and when neither file is new;
    // otherwise the pages show the process values already in the session.
    if (m.DriverFileName.empty()) {
        Warn("No Driver File. Process values will not be calculated.");
    } else if (!m.NewParamFile && !m.NewDriverFile) {
        try {
            CalculateProcesses();
        } catch (...) {
            // Any failure of the calculation only warns, and the refresh goes on with the stored
            // values.
            Warn("Invalid Parameter. Process values will not be calculated.");
        }
    }

    for (int k = 0; k < PageControl->PageCount(); ++k) {
        TbkTabSheet* page = Page(k);
        const int i = ProcessOfPage(k);
        page->Label1->setText(ShowNumber(m.proc[i].value, 5));
        page->Grid->DiscardOpenEditor();
        const int first = ParCount(i);
        for (int j = 1; j <= m.proc[i].NumParams; ++j)
            page->Grid->item(j - 1, kValueColumn)->setText(ShowNumber(m.par[first + j].value));
    }
}

void TFmParameter::CalculateProcesses() {
    app_.session().CalculateProcesses(app_.session().DriverFileName);
}

void TFmParameter::updateparams() {
    DesktopSession& m = app_.session();
    for (int k = 0; k < PageControl->PageCount(); ++k) {
        TbkTabSheet* page = Page(k);
        const int i = ProcessOfPage(k);
        const int first = ParCount(i);
        // The open editor is committed first, so that its text is in the cell read below.
        page->Grid->CommitOpenEditor();
        for (int j = 1; j <= m.proc[i].NumParams; ++j) {
            try {
                // When a cell does not convert, the parameters before it keep the values already
                // written here.
                m.par[first + j].value = TextToFloat(page->Grid->item(j - 1, kValueColumn)->text());
            } catch (const EConvertError&) {
                // The window stays open on the cell, so that the user can correct it.
                PageControl->SetActivePage(page);
                page->Grid->setFocus();
                page->Grid->SelectCell(j - 1, kValueColumn);
                // The exception is rethrown so the caller stops: ParamsModified stays unchanged
                // and OK does not close the window.
                throw;
            }
        }
    }
    // This is reached only when every value cell converted.
    m.ParamsModified = true;
}

bool TFmParameter::UpdateProcesses(QObject* button) {
    Q_UNUSED(button);
    // The first update in a showing asks before overwriting. Declining returns false with nothing
    // applied. Agreeing turns Cancel into Close, because values have now been applied.
    if (!applied_) {
        const MsgResult answer = app_.Messages().ShowMessage(
            MsgKind::Warning, "Previous parameter values will be lost if you proceed. Continue?",
            MsgButtons::OkCancel);
        if (answer != MsgResult::Ok) return false;
        BtnClose->setText(QStringLiteral("&Close"));
        applied_ = true;
    }
    updateparams();
    // Passing BtnUpdateProc makes FormShow a refresh that keeps applied_.
    FormShow(BtnUpdateProc);
    // The data table is refreshed only when it exists, is visible and is showing processes.
    if (TDataForm* table = DataForm(); table && table->isVisible() && table->ShowingProcesses())
        table->UpdateProcess();
    return true;
}

void TFmParameter::BtnUpdateProcClick() {
    UpdateProcesses(BtnUpdateProc);
}

void TFmParameter::BtnShowAllProcessClick() {
    // The processes are shown in the data table only when the user agreed to the update.
    if (UpdateProcesses(BtnShowAllProcess) && DataForm()) DataForm()->ShowProcess(this);
}

void TFmParameter::BtnOKClick() {
    updateparams();
    // A visible data table is hidden only after every value converted; a throw from updateparams
    // leaves it shown.
    if (TDataForm* table = DataForm(); table && table->isVisible()) table->hide();
}

void TFmParameter::BtnCloseClick() {
    if (TDataForm* table = DataForm(); table && table->isVisible()) table->hide();
}

// Hides a visible data table before the dialog closes; no cell is read back.
void TFmParameter::reject() {
    BtnCloseClick();
    QDialog::reject();
}

}  // namespace tesmo
