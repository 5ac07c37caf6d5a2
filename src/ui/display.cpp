// The output display's window: controls, menu, the two modes and their layout, loading the
// table and closing.
#include "ui/display.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>
#include <cmath>

#include "run/annualsummary.h"
#include "ui/calibrate.h"
#include "ui/desktopapp.h"
#include "ui/errorhandler.h"
#include "ui/outputtablemodel.h"
#include "ui/serieslist.h"
#include "ui/waitcursor.h"

namespace tesmo {

namespace {

// The minimum width of the right panel; FitListColumns subtracts that panel's actual width from
// the window's width.
constexpr int kRightPanelWidth = 169;
// The row height of a cell in the series list's grid, set in FitListColumns.
constexpr int kListItemHeight = 16;
// Room for a name, its symbol and its units.
constexpr int kListColumnWidth = 330;

QPushButton* Button(const QString& name, const QString& text, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    // At least the classic size; wider where the platform's font needs it.
    button->setMinimumSize(82, 25);
    return button;
}

QAction* Item(QMenu* menu, const QString& name, const QString& text) {
    auto* action = menu->addAction(text);
    action->setObjectName(name);
    return action;
}

}  // namespace

// Null when no display window exists or when FmDisplayData holds another IOutputDisplay
// implementation.
TFmDisplayData* DisplayOf(DesktopApp& app) {
    return dynamic_cast<TFmDisplayData*>(app.FmDisplayData.get());
}

TFmDisplayData::TFmDisplayData(DesktopApp& app)
    : QDialog(nullptr), app_(app), table_(OutputTable::ForModel(TheCatalogue())) {
    setObjectName(QStringLiteral("FmDisplayData"));
    setWindowTitle(QStringLiteral("Model Output Display"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    // The model wraps table_, which is built first in the initialiser list; BuildControls needs it
    // for the grid and its column widths.
    tableModel_ = new OutputTableModel(table_, this);
    BuildControls();
    // BuildMenu must follow BuildControls: it calls layout(), which is the vertical layout made
    // there, and would otherwise set a menu bar on a null layout.
    BuildMenu();
    // Handlers are connected last because they reach widgets and actions that both builders
    // create.
    ConnectHandlers();
    resize(811, 718);

    // FormCreate. The chart's title and the table's header come with the controls.
    SlotAssigned.fill(false);
    FillListBox(LbxSeries);
    IndependentSeries = "Time";
    // NeedsReload being set makes the first FormShow read the output file.
    NeedsReload = true;
    showAfterRun_ = false;
}

TFmDisplayData::~TFmDisplayData() = default;

void TFmDisplayData::BuildControls() {
    ChOutput = new OutputChart(QString::fromStdString(app_.session().ModelDef.ModelName), this);
    ChOutput->setObjectName(QStringLiteral("ChOutput"));
    pnCalibrate = new TCalibratePanel(app_, *this, ChOutput);
    // The hook that refreshes the calibration panel after the chart is updated.
    AfterUpdateChart = [this] { pnCalibrate->refreshMeParCalibrate(); };

    SgModelOutput = new QTableView(this);
    SgModelOutput->setObjectName(QStringLiteral("SgModelOutput"));
    SgModelOutput->setModel(tableModel_);
    SgModelOutput->setEditTriggers(QAbstractItemView::NoEditTriggers);
    SgModelOutput->setShowGrid(true);
    SgModelOutput->setWordWrap(false);
    SgModelOutput->verticalHeader()->hide();
    // Fixed row heights: the view then never measures the rows of a long table.
    SgModelOutput->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Six pixels of padding over the font's line height.
    SgModelOutput->verticalHeader()->setDefaultSectionSize(SgModelOutput->fontMetrics().height() +
                                                           6);
    // Wide enough for any value with 6 significant digits, as 65 pixels were in the classic
    // font.
    SgModelOutput->horizontalHeader()->setDefaultSectionSize(std::max(
        65, SgModelOutput->fontMetrics().horizontalAdvance(QStringLiteral("-0.000123457")) + 12));
    SgModelOutput->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // Each column at least as wide as the lines of its heading, so no name is cut.
    {
        QHeaderView* header = SgModelOutput->horizontalHeader();
        const QFontMetrics metrics(header->font());
        // The three heading lines come from the model's cells at rows 0 to 2, plus 14 pixels of
        // padding; a column never gets narrower than the default width.
        for (int col = 0; col < table_.ColumnCount(); ++col) {
            int widest = header->defaultSectionSize();
            for (int line = 0; line < 3; ++line)
                widest =
                    std::max(widest, metrics.horizontalAdvance(tableModel_->Cell(col, line)) + 14);
            header->resizeSection(col, widest);
        }
    }
    SgModelOutput->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    QPalette grid = SgModelOutput->palette();
    // The grid's background takes the window colour of the inactive palette.
    grid.setColor(QPalette::Base, grid.color(QPalette::Inactive, QPalette::Window));
    SgModelOutput->setPalette(grid);
    // Hidden until FormShow turns on table mode.
    SgModelOutput->hide();

    PnBottom = new QWidget(this);
    PnBottom->setObjectName(QStringLiteral("PnBottom"));
    PnBottomLeft = new QWidget(PnBottom);
    PnBottomLeft->setObjectName(QStringLiteral("PnBottomLeft"));
    PnBottomRight = new QWidget(PnBottom);
    PnBottomRight->setObjectName(QStringLiteral("PnBottomRight"));
    PnBottomRight->setMinimumWidth(kRightPanelWidth);

    LbDirections =
        new QLabel(QStringLiteral(" Select a maximum of 10 series to plot."), PnBottomLeft);
    LbDirections->setObjectName(QStringLiteral("LbDirections"));
    LbxSeries = new QListWidget(PnBottomLeft);
    LbxSeries->setObjectName(QStringLiteral("LbxSeries"));
    // With MultiSelection each click toggles one item, so several series can be picked without
    // modifier keys.
    LbxSeries->setSelectionMode(QAbstractItemView::MultiSelection);
    LbxSeries->setFlow(QListView::TopToBottom);
    // Items flow top to bottom and wrap into columns; FitListColumns decides how many and sets the
    // grid size.
    LbxSeries->setWrapping(true);
    LbxSeries->setResizeMode(QListView::Adjust);
    LbxSeries->setUniformItemSizes(true);
    LbDirections->setBuddy(LbxSeries);

    PnOptions = new QWidget(PnBottomLeft);
    PnOptions->setObjectName(QStringLiteral("PnOptions"));
    EdSearch = new QLineEdit(PnOptions);
    EdSearch->setObjectName(QStringLiteral("EdSearch"));
    EdSearch->setPlaceholderText(QStringLiteral("name, symbol, units"));
    EdSearch->setClearButtonEnabled(true);
    EdSearch->setMinimumWidth(100);
    auto* searchLabel = new QLabel(QStringLiteral("Sea&rch:"), PnOptions);
    searchLabel->setBuddy(EdSearch);
    CbPreviousRun = new QCheckBox(QStringLiteral("Show &previous run"), PnOptions);
    CbPreviousRun->setObjectName(QStringLiteral("CbPreviousRun"));
    CbPreviousRun->setToolTip(
        QStringLiteral("Draw the last run's values of the chosen series as faded lines"));
    CbPanels = new QCheckBox(QStringLiteral("P&anel per unit"), PnOptions);
    CbPanels->setObjectName(QStringLiteral("CbPanels"));
    CbPanels->setToolTip(
        QStringLiteral("Series with different units in separate panels over one time axis"));
    CbPanels->setChecked(true);
    CbDrawStyle = new QComboBox(PnOptions);
    CbDrawStyle->setObjectName(QStringLiteral("CbDrawStyle"));
    CbDrawStyle->addItems(
        {QStringLiteral("Points"), QStringLiteral("Lines"), QStringLiteral("Lines and points")});
    // The combo's index order matches DrawStyle: Points, Lines, Lines and points. The chart is
    // also set directly, because the index signal is only connected later, in ConnectHandlers.
    CbDrawStyle->setCurrentIndex(static_cast<int>(DrawStyle::Lines));
    ChOutput->SetDrawStyle(DrawStyle::Lines);
    auto* drawLabel = new QLabel(QStringLiteral("Dra&w:"), PnOptions);
    drawLabel->setBuddy(CbDrawStyle);
    LbObservations = new QLabel(PnOptions);
    LbObservations->setObjectName(QStringLiteral("LbObservations"));
    LbObservations->hide();
    auto* options = new QHBoxLayout(PnOptions);
    options->setContentsMargins(0, 0, 4, 0);
    options->addWidget(LbDirections);
    options->addStretch(1);
    options->addWidget(LbObservations);
    options->addSpacing(6);
    options->addWidget(searchLabel);
    options->addWidget(EdSearch);
    options->addSpacing(6);
    options->addWidget(CbPreviousRun);
    options->addSpacing(6);
    options->addWidget(CbPanels);
    options->addSpacing(6);
    options->addWidget(drawLabel);
    options->addWidget(CbDrawStyle);

    TbAnnual = new QTableWidget(this);
    TbAnnual->setObjectName(QStringLiteral("TbAnnual"));
    TbAnnual->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TbAnnual->verticalHeader()->hide();
    TbAnnual->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    TbAnnual->horizontalHeader()->setStretchLastSection(true);
    TbAnnual->hide();

    RgValueType = new QGroupBox(QStringLiteral("Plot as"), PnBottomRight);
    RgValueType->setObjectName(QStringLiteral("RgValueType"));
    const QString choices[] = {QStringLiteral("&Actual Values (y)"),
                               QStringLiteral("&Relative Change (y/y0)"),
                               QStringLiteral("Cu&mmulative Change (y-y0)")};
    auto* choiceLayout = new QVBoxLayout(RgValueType);
    for (std::size_t i = 0; i < RbValueType.size(); ++i) {
        RbValueType[i] = new QRadioButton(choices[i], RgValueType);
        // The names run RbValueType0 to RbValueType2, in the order of the choices.
        RbValueType[i]->setObjectName(QStringLiteral("RbValueType%1").arg(i));
        choiceLayout->addWidget(RbValueType[i]);
    }
    // "Actual Values" is the starting choice.
    RbValueType[0]->setChecked(true);

    BtnUpdateChart =
        Button(QStringLiteral("BtnUpdateChart"), QStringLiteral("&Update Chart"), PnBottomRight);
    // Enter triggers "Update Chart"; the other two buttons have auto-default turned off, so focus
    // on them does not take Enter.
    BtnUpdateChart->setDefault(true);
    BtnClearSeries =
        Button(QStringLiteral("BtnClearSeries"), QStringLiteral("Clear &Selection"), PnBottomRight);
    BtnCloseDisplay =
        Button(QStringLiteral("BtnCloseDisplay"), QStringLiteral("Close &Display"), PnBottomRight);
    for (QPushButton* b : {BtnClearSeries, BtnCloseDisplay})
        b->setAutoDefault(false);

    auto* left = new QVBoxLayout(PnBottomLeft);
    left->setContentsMargins(0, 2, 0, 0);
    left->setSpacing(2);
    left->addWidget(PnOptions);
    left->addWidget(LbxSeries, 1);

    // The upper half holds "Plot as"; the buttons sit centred in three equal bands below.
    auto* right = new QVBoxLayout(PnBottomRight);
    right->setContentsMargins(6, 2, 6, 0);
    right->setSpacing(0);
    right->addWidget(RgValueType, 3);
    for (QPushButton* b : {BtnUpdateChart, BtnClearSeries, BtnCloseDisplay})
        right->addWidget(b, 1, Qt::AlignCenter);

    auto* bottom = new QHBoxLayout(PnBottom);
    bottom->setContentsMargins(0, 0, 0, 0);
    bottom->setSpacing(0);
    // The left side takes all spare width; the right side keeps only its minimum.
    bottom->addWidget(PnBottomLeft, 1);
    bottom->addWidget(PnBottomRight);

    auto* all = new QVBoxLayout(this);
    all->setContentsMargins(0, 0, 0, 0);
    all->setSpacing(0);
    // Chart, grid and annual table each stretch equally, but FormShow keeps exactly one of them
    // visible.
    all->addWidget(ChOutput, 1);
    all->addWidget(SgModelOutput, 1);
    all->addWidget(TbAnnual, 1);
    all->addWidget(PnBottom);
}

void TFmDisplayData::BuildMenu() {
    DisplayMenu = new QMenuBar(this);
    DisplayMenu->setObjectName(QStringLiteral("DisplayMenu"));
    layout()->setMenuBar(DisplayMenu);
    MIWindow = DisplayMenu->addMenu(QStringLiteral("&Window"));
    MINewFile = Item(MIWindow, QStringLiteral("MINewFile"), QStringLiteral("&New File"));
    MIWindow->addSeparator();
    MIViewChart = Item(MIWindow, QStringLiteral("MIViewChart"), QStringLiteral("C&hart"));
    MIViewTable = Item(MIWindow, QStringLiteral("MIViewTable"), QStringLiteral("&Table"));
    MIViewAnnual =
        Item(MIWindow, QStringLiteral("MIViewAnnual"), QStringLiteral("&Annual Summary"));
    MIViewAnnual->setStatusTip(QStringLiteral(
        "Totals and means of each model year of the output file, as tesmo-cli summary gives them"));
    MIWindow->addSeparator();
    MICloseDisplay = Item(MIWindow, QStringLiteral("MICloseDisplay"), QStringLiteral("&Close"));
    MIChart = DisplayMenu->addMenu(QStringLiteral("&Chart"));
    MIChart->setObjectName(QStringLiteral("MIChart"));
    MIXAxis = MIChart->addMenu(QStringLiteral("&X-axis"));
    MIDefineX = Item(MIXAxis, QStringLiteral("MIDefineX"), QStringLiteral("&Define"));
    MIScaleX = Item(MIXAxis, QStringLiteral("MIScaleX"), QStringLiteral("&Scale"));
    MIYAxis = MIChart->addMenu(QStringLiteral("&Y-axis"));
    MIDefineY = Item(MIYAxis, QStringLiteral("MIDefineY"), QStringLiteral("&Define"));
    MIScaleY = Item(MIYAxis, QStringLiteral("MIScaleY"), QStringLiteral("&Scale"));
    MIUpdateChart = Item(MIChart, QStringLiteral("MIUpdateChart"), QStringLiteral("&Update"));
    MIObservations =
        Item(MIChart, QStringLiteral("MIObservations"), QStringLiteral("&Observations..."));
    MIObservations->setStatusTip(QStringLiteral(
        "Draw the observations of a FLUXNET daily or CSV file over the matching series"));
    MIPrintChart = Item(MIChart, QStringLiteral("MIPrintChart"), QStringLiteral("&Print"));
    MIExport = Item(MIChart, QStringLiteral("MIExport"), QStringLiteral("&Export..."));
    MIExport->setStatusTip(
        QStringLiteral("Save the chart as a PNG picture or a PDF document, or the table as CSV"));
    // The chart menu is hidden in table mode; the table's export is reached from here.
    MIWindow->insertAction(MICloseDisplay, MIExport);
}

// Every handler runs through Guarded with the application's message service, which takes care of
// what the handler throws.
void TFmDisplayData::Handle(const std::function<void()>& handler) {
    Guarded(app_.Messages(), handler);
}

void TFmDisplayData::ConnectHandlers() {
    // Wraps one menu action so that its handler runs guarded.
    auto on = [this](QAction* action, std::function<void()> handler) {
        connect(action, &QAction::triggered, this,
                [this, handler = std::move(handler)] { Handle(handler); });
    };
    on(MINewFile, [this] { MINewFileClick(); });
    on(MICloseDisplay, [this] { BtnCloseDisplayClick(); });
    on(MIViewChart, [this] { ShowView(false, false); });
    on(MIViewTable, [this] { ShowView(true, false); });
    on(MIViewAnnual, [this] { ShowView(false, true); });
    connect(EdSearch, &QLineEdit::textChanged, this, &TFmDisplayData::SearchChanged);
    for (QCheckBox* box : {CbPreviousRun, CbPanels})
        connect(box, &QCheckBox::toggled, this, [this] { Handle([this] { RedrawChart(); }); });
    // A new draw style only replots the chart; the file is not read again.
    connect(CbDrawStyle, &QComboBox::currentIndexChanged, this, [this](int index) {
        ChOutput->SetDrawStyle(static_cast<DrawStyle>(index));
        ChOutput->replot();
    });
    // The sending item tells ChooseSeries and ScaleClick which axis is meant.
    on(MIDefineX, [this] { ChooseSeries(MIDefineX); });
    on(MIDefineY, [this] { ChooseSeries(MIDefineY); });
    on(MIScaleX, [this] { ScaleClick(MIScaleX); });
    on(MIScaleY, [this] { ScaleClick(MIScaleY); });
    on(MIUpdateChart, [this] { BtnUpdateChartClick(); });
    on(MIObservations, [this] { MIObservationsClick(); });
    on(MIPrintChart, [this] { MIPrintChartClick(); });
    on(MIExport, [this] { MIExportClick(); });
    connect(BtnUpdateChart, &QPushButton::clicked, this,
            [this] { Handle([this] { BtnUpdateChartClick(); }); });
    connect(BtnClearSeries, &QPushButton::clicked, this,
            [this] { Handle([this] { BtnClearSeriesClick(); }); });
    connect(BtnCloseDisplay, &QPushButton::clicked, this,
            [this] { Handle([this] { BtnCloseDisplayClick(); }); });
}

// The dialog opens maximised and always leaves annual mode. exec blocks until the dialog closes,
// and its showEvent runs FormShow first.
void TFmDisplayData::ShowModal(bool tableMode) {
    TableMode = tableMode;
    AnnualMode = false;
    setWindowState(windowState() | Qt::WindowMaximized);
    exec();
}

void TFmDisplayData::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    Handle([this] { FormShow(); });
}

void TFmDisplayData::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    Handle([this] { FormResize(); });
}

// Escape is the cancel button, "Close Display"; the close box (reject) keeps the reload.
void TFmDisplayData::keyPressEvent(QKeyEvent* event) {
    // Only a bare Escape closes the dialog; with a modifier held the key goes to the default
    // handling.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        Handle([this] { BtnCloseDisplayClick(); });
        return;
    }
    QDialog::keyPressEvent(event);
}

// A read failure is held until the end, so the controls still switch to the chosen mode. The
// annual summary is skipped after a failed table read, and the held error is rethrown for Handle
// to report.
void TFmDisplayData::FormShow() {
    // The window is laid out for its mode even when the file cannot be read.
    std::exception_ptr failure;
    if (NeedsReload) {
        try {
            LoadOutputTable();
        } catch (...) {
            failure = std::current_exception();
        }
    }
    FitListColumns(LbxSeries);

    // Annual mode wins over table mode: ShowView(true, true) would show only the annual table.
    // With neither flag set, the chart is shown.
    const bool chart = !TableMode && !AnnualMode;
    const bool grid = TableMode && !AnnualMode;
    SgModelOutput->setVisible(grid);
    SgModelOutput->setEnabled(grid);
    TbAnnual->setVisible(AnnualMode);
    if (AnnualMode && !failure) {
        try {
            LoadAnnualSummary();
        } catch (...) {
            failure = std::current_exception();
        }
    }
    ChOutput->setVisible(chart);
    ChOutput->setEnabled(chart);
    MIChart->menuAction()->setVisible(chart);
    MIChart->setEnabled(chart);
    // The list is typed explicitly because the three widgets have different pointer types.
    for (QWidget* w : std::initializer_list<QWidget*>{LbxSeries, PnOptions, RgValueType}) {
        w->setVisible(chart);
        w->setEnabled(chart);
    }
    BtnUpdateChart->setEnabled(chart);
    // In the table's low panel only "Close Display" has room.
    BtnUpdateChart->setVisible(chart);
    BtnClearSeries->setVisible(chart);
    LayOutBottomPanel();

    if (failure) std::rethrow_exception(failure);
}

void TFmDisplayData::LayOutBottomPanel() {
    // In table mode the panel is a twentieth of the height but at least 30 pixels: 700 gives 35
    // and 500 gives 30. In chart mode it is a third: 700 gives 233.
    const int h = TableMode ? std::max(30, height() / 20) : height() / 3;
    PnBottom->setFixedHeight(h);
}

void TFmDisplayData::FormResize() {
    LayOutBottomPanel();
    FitListColumns(LbxSeries);
}

void TFmDisplayData::FillListBox(QListWidget* list) const {
    FillSeriesList(list, table_);
}

void TFmDisplayData::SearchChanged(const QString& text) {
    FilterSeriesList(LbxSeries, text);
}

// Switching views re-runs FormShow, which reads the file again whenever NeedsReload is still set.
void TFmDisplayData::ShowView(bool tableMode, bool annualMode) {
    TableMode = tableMode;
    AnnualMode = annualMode;
    FormShow();
}

void TFmDisplayData::LoadAnnualSummary() {
    // Clearing comes before the read, so a failing summary leaves no rows of an earlier file.
    TbAnnual->clear();
    TbAnnual->setRowCount(0);
    WaitCursor wait;
    const AnnualSummary summary = SummariseOutputFile(OutputFileName);
    // Two leading columns, Year and Days, then one column for each summary column.
    TbAnnual->setColumnCount(static_cast<int>(summary.columns.size()) + 2);
    QStringList headers{QStringLiteral("Year"), QStringLiteral("Days")};
    for (const SummaryColumn& c : summary.columns)
        headers.append(
            QStringLiteral("%1\n(%2)").arg(QString::fromUtf8(c.title), QString::fromUtf8(c.units)));
    TbAnnual->setHorizontalHeaderLabels(headers);
    for (std::size_t i = 0; i < summary.columns.size(); ++i) {
        const SummaryColumn& c = summary.columns[i];
        TbAnnual->horizontalHeaderItem(static_cast<int>(i) + 2)
            ->setToolTip(QStringLiteral("%1 (%2), from %3")
                             .arg(QString::fromUtf8(c.title), QString::fromUtf8(c.units),
                                  QString::fromUtf8(c.symbol)));
    }
    TbAnnual->setRowCount(static_cast<int>(summary.years.size()));
    const QLocale locale;
    for (int r = 0; r < TbAnnual->rowCount(); ++r) {
        const AnnualRow& year = summary.years[static_cast<std::size_t>(r)];
        auto cell = [&](int col, const QString& text) {
            auto* item = new QTableWidgetItem(text);
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            TbAnnual->setItem(r, col, item);
        };
        cell(0, QString::number(year.year));
        // Days is the year's span, to minus from, with no decimals.
        cell(1, locale.toString(year.to - year.from, 'f', 0));
        // The bound takes the shorter of the row's values and the columns, so a short row leaves
        // its last cells empty.
        for (std::size_t i = 0; i < year.values.size() && i < summary.columns.size(); ++i)
            cell(static_cast<int>(i) + 2,
                 locale.toString(year.values[i], 'f', summary.columns[i].decimals));
    }
}

int TFmDisplayData::FitListColumns(QListWidget* list) {
    // For the series list the width is the window's width minus the right panel; any other list
    // uses the width of its own window.
    const int w = list == LbxSeries ? width() - PnBottomRight->width() : list->window()->width();
    // Rounded to the nearest whole number, halves to even.
    const int columns = std::max(1, static_cast<int>(std::nearbyint(w / double(kListColumnWidth))));
    // The count is kept as the "Columns" property for code that reads it back.
    list->setProperty("Columns", columns);
    // Before the viewport is laid out its width is 0, so the window-derived width stands in.
    const int available = list->viewport()->width() > 0 ? list->viewport()->width() : w;
    list->setGridSize(QSize(std::max(1, available / columns), kListItemHeight));
    return columns;
}

void TFmDisplayData::ClearSeriesSelection(QListWidget* list) {
    // Each selected name is removed from DependentSeries once, at its first match, and the item is
    // deselected; the chart is not redrawn here.
    for (QListWidgetItem* item : list->selectedItems()) {
        const std::string name = item->text().toStdString();
        const auto found = std::find(DependentSeries.begin(), DependentSeries.end(), name);
        if (found != DependentSeries.end()) DependentSeries.erase(found);
        item->setSelected(false);
    }
}

void TFmDisplayData::ClearOutputTable() {
    // Bracketing the change lets the model's views reset around the emptied rows.
    tableModel_->BeginReload();
    table_.ClearRows();
    tableModel_->EndReload();
    // The next FormShow reads the file again.
    NeedsReload = true;
}

void TFmDisplayData::LoadOutputTable() {
    // A new run into the file shown: what it held becomes the previous run.
    tableModel_->BeginReload();
    // For the same file with rows loaded, those rows become the previous run. For a different file
    // the previous run is emptied. For the same file with an empty table the previous run is kept.
    if (OutputFileName == loadedFile_ && table_.RowCount() > 0) {
        previous_ = std::move(table_);
        // table_ is rebuilt from the catalogue because a moved-from table cannot be relied on to
        // keep its columns.
        table_ = OutputTable::ForModel(TheCatalogue());
    } else if (OutputFileName != loadedFile_) {
        previous_ = OutputTable();
    }
    table_.ClearRows();
    tableModel_->EndReload();
    // NeedsReload stays set after loading, so every later FormShow reads the file again until
    // Close Display clears it.
    NeedsReload = true;
    loadedFile_ = OutputFileName;
    setWindowTitle(QStringLiteral("Model Output - File: ") +
                   QString::fromStdString(OutputFileName));
    std::exception_ptr failure;
    {
        WaitCursor wait;
        // A second bracket around the read lets the views reset when the new rows arrive, even
        // when the read fails partway.
        tableModel_->BeginReload();
        try {
            ReadOutputTable(TheCatalogue(), OutputFileName, table_);
        } catch (...) {
            failure = std::current_exception();
        }
        tableModel_->EndReload();
    }
    // The chart never shows the rows of another file or run than the table.
    RedrawChart();
    if (failure) std::rethrow_exception(failure);
}

void TFmDisplayData::BtnClearSeriesClick() {
    ClearSeriesSelection(LbxSeries);
}

void TFmDisplayData::BtnCloseDisplayClick() {
    // Clearing NeedsReload keeps the next showing from reading the file again; reject then ends
    // exec.
    NeedsReload = false;
    reject();
}

void TFmDisplayData::ChooseSeries(QObject* sender) {
    // The chart is redrawn first, so the dialog opens over the current selection. DefiningX then
    // tells the dialog which axis it is working on.
    RedrawChart();
    DefiningX = sender == MIDefineX;
    // The dialog may be null, and then the item does nothing beyond the redraw.
    if (app_.FmSeries) app_.FmSeries->exec();
}

void TFmDisplayData::ScaleClick(QObject* sender) {
    // The scale dialog works the same way: redraw first, then the axis is chosen from the sender,
    // and a null dialog does nothing.
    RedrawChart();
    DefiningX = sender == MIScaleX;
    if (app_.DlgScale) app_.DlgScale->exec();
}

}  // namespace tesmo
