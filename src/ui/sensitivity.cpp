/*
 * A dialog for Morris sensitivity screening of the session's model. The user ticks parameters and
 * gives each a lower and upper bound, ticks outputs, and sets the design: trajectories, levels,
 * seed and threads. Start checks the session and these choices, then copies them with the
 * session's site, settings and driver file into a SensitivityInputs. It hands that copy to
 * RunSensitivityJob on the member job, whose completion callback re-enables the controls and
 * passes the outcome to the result view. The parameter table is refreshed from the session at
 * construction and at each show. Outputs are identified by a "symbol:statistic" key kept in each
 * list item, and this key keeps the list free of duplicates.
 */
#include "ui/sensitivity.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <climits>
#include <tuple>
#include <utility>

#include "model/catalogue.h"
#include "model/exceptions.h"
#include "study/studyerror.h"
#include "study/threadpool.h"
#include "ui/desktopapp.h"
#include "ui/errorhandler.h"
#include "ui/localenumbers.h"
#include "ui/sensitivityjob.h"
#include "ui/sensitivityresult.h"
#include "ui/utf8text.h"

namespace tesmo {

namespace {

// Either way of the current value, as the command line's bare --free SYMBOL.
constexpr double kDefaultSpread = 0.20;

// The key joins the symbol and the statistic's name with a colon. ParseEnsembleOutput accepts this
// same form back, which lets TickOutput re-parse a key.
QString OutputKey(const EnsembleOutput& o) {
    return QString::fromStdString(o.symbol + ":" + std::string(StatisticName(o.statistic)));
}

// Every cell is enabled and selectable, but only the bound cells are made editable.
QTableWidgetItem* SelectableCell(const QString& text, bool editable) {
    auto* item = new QTableWidgetItem(text);
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (editable) flags |= Qt::ItemIsEditable;
    item->setFlags(flags);
    return item;
}

}  // namespace

// The steps run in this order because LoadParameters and UpdateRunCount need the table, list and
// spin boxes that BuildControls creates.
TFmSensitivity::TFmSensitivity(DesktopApp& app, QWidget* parent) : QDialog(parent), app_(app) {
    setObjectName(QStringLiteral("FmSensitivity"));
    setWindowTitle(QStringLiteral("Sensitivity"));
    BuildControls();
    FillOutputs();
    LoadParameters();
    UpdateRunCount();
    resize(1120, 860);
}

TFmSensitivity::~TFmSensitivity() = default;

void TFmSensitivity::BuildControls() {
    // Parameters to vary.
    EdSearch = new QLineEdit(this);
    EdSearch->setObjectName(QStringLiteral("EdSearch"));
    EdSearch->setPlaceholderText(QStringLiteral("Search symbol or name"));
    EdSearch->setClearButtonEnabled(true);
    TblParams = new QTableWidget(0, ColCount, this);
    TblParams->setObjectName(QStringLiteral("TblParams"));
    TblParams->setHorizontalHeaderLabels({QStringLiteral("Parameter"), QStringLiteral("Name"),
                                          QStringLiteral("Value"), QStringLiteral("Units"),
                                          QStringLiteral("Lower"), QStringLiteral("Upper")});
    TblParams->verticalHeader()->setVisible(false);
    // Rows are the font's height plus 6 pixels, so they follow the platform's font size.
    TblParams->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    TblParams->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    TblParams->horizontalHeader()->setSectionResizeMode(ColName, QHeaderView::Stretch);
    TblParams->setSelectionBehavior(QAbstractItemView::SelectRows);
    // With AnyKeyPressed, typing into a selected bound cell starts editing it straight away.
    TblParams->setEditTriggers(QAbstractItemView::DoubleClicked |
                               QAbstractItemView::EditKeyPressed |
                               QAbstractItemView::AnyKeyPressed);
    auto* paramHint = new QLabel(
        QStringLiteral("Tick the parameters to vary. Bounds start at 20 % either way of the "
                       "current value; double-click to type others."),
        this);
    paramHint->setWordWrap(true);
    auto* paramBox = new QGroupBox(QStringLiteral("&Parameters to vary"), this);
    auto* paramLayout = new QVBoxLayout(paramBox);
    paramLayout->addWidget(EdSearch);
    paramLayout->addWidget(TblParams, 1);
    paramLayout->addWidget(paramHint);

    // Outputs.
    LstOutputs = new QListWidget(this);
    LstOutputs->setObjectName(QStringLiteral("LstOutputs"));
    EdAddOutput = new QLineEdit(this);
    EdAddOutput->setObjectName(QStringLiteral("EdAddOutput"));
    EdAddOutput->setPlaceholderText(QStringLiteral("e.g. LAI:mean, Cf:end"));
    EdAddOutput->setToolTip(QStringLiteral(
        "An output by symbol, with how a year's rows make one value: sum, mean, end, max, min"));
    BtnAddOutput = new QPushButton(QStringLiteral("A&dd"), this);
    BtnAddOutput->setObjectName(QStringLiteral("BtnAddOutput"));
    BtnAddOutput->setAutoDefault(false);
    auto* addRow = new QHBoxLayout;
    addRow->addWidget(EdAddOutput, 1);
    addRow->addWidget(BtnAddOutput);
    auto* outputHint = new QLabel(
        QStringLiteral("Each output is the mean year of a run: the mean over its years of the "
                       "yearly sum, mean, end value, maximum or minimum."),
        this);
    outputHint->setWordWrap(true);
    auto* outputBox = new QGroupBox(QStringLiteral("&Outputs"), this);
    auto* outputLayout = new QVBoxLayout(outputBox);
    outputLayout->addWidget(LstOutputs, 1);
    outputLayout->addLayout(addRow);
    outputLayout->addWidget(outputHint);

    // Design and threads.
    auto spin = [this](const char* name, int low, int high, int value) {
        auto* box = new QSpinBox(this);
        box->setObjectName(QString::fromLatin1(name));
        box->setRange(low, high);
        box->setValue(value);
        return box;
    };
    // Two trajectories is the least the design allows, and the default is 20.
    SeTrajectories = spin("SeTrajectories", 2, 100000, 20);
    SeLevels = spin("SeLevels", 2, 100, 4);
    // The step of 2 keeps the arrows on even levels, but a typed odd value still gets through and
    // is refused in BtnStartClick.
    SeLevels->setSingleStep(2);
    SeSeed = spin("SeSeed", 0, INT_MAX, 1);
    SeThreads = spin("SeThreads", 1, 1024, ResolveJobs(0));
    LbRunCount = new QLabel(this);
    LbRunCount->setObjectName(QStringLiteral("LbRunCount"));
    auto* designBox = new QGroupBox(QStringLiteral("Morris &design"), this);
    auto* form = new QFormLayout(designBox);
    form->addRow(QStringLiteral("&Trajectories:"), SeTrajectories);
    form->addRow(QStringLiteral("&Levels:"), SeLevels);
    form->addRow(QStringLiteral("S&eed:"), SeSeed);
    form->addRow(QStringLiteral("T&hreads:"), SeThreads);
    form->addRow(LbRunCount);

    auto* right = new QVBoxLayout;
    right->addWidget(outputBox, 1);
    right->addWidget(designBox);
    auto* choices = new QWidget(this);
    auto* choicesLayout = new QHBoxLayout(choices);
    choicesLayout->setContentsMargins(0, 0, 0, 0);
    choicesLayout->addWidget(paramBox, 3);
    choicesLayout->addLayout(right, 2);

    // Running.
    PbProgress = new QProgressBar(this);
    PbProgress->setObjectName(QStringLiteral("PbProgress"));
    PbProgress->setRange(0, 100);
    PbProgress->setValue(0);
    LbStatus = new QLabel(this);
    LbStatus->setObjectName(QStringLiteral("LbStatus"));
    LbStatus->setMinimumWidth(320);
    BtnStart = new QPushButton(QStringLiteral("&Start"), this);
    BtnStart->setObjectName(QStringLiteral("BtnStart"));
    BtnStart->setDefault(true);
    BtnCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    BtnCancel->setEnabled(false);
    BtnCancel->setAutoDefault(false);
    BtnClose = new QPushButton(QStringLiteral("Close"), this);
    BtnClose->setObjectName(QStringLiteral("BtnClose"));
    BtnClose->setAutoDefault(false);
    auto* runRow = new QHBoxLayout;
    runRow->addWidget(PbProgress, 1);
    runRow->addWidget(LbStatus, 1);
    runRow->addWidget(BtnStart);
    runRow->addWidget(BtnCancel);
    runRow->addWidget(BtnClose);

    Result = new SensitivityResultView(app_.Messages(), this);
    Result->setObjectName(QStringLiteral("Result"));
    auto* resultBox = new QGroupBox(QStringLiteral("Result: mu* (mean absolute elementary "
                                                   "effect) ranked, with its 95 % bootstrap "
                                                   "interval, and sigma"),
                                    this);
    auto* resultLayout = new QVBoxLayout(resultBox);
    resultLayout->addWidget(Result);

    auto* split = new QSplitter(Qt::Vertical, this);
    split->addWidget(choices);
    split->addWidget(resultBox);
    split->setStretchFactor(0, 2);
    split->setStretchFactor(1, 3);
    split->setChildrenCollapsible(false);
    auto* all = new QVBoxLayout(this);
    all->addWidget(split, 1);
    all->addLayout(runRow);

    IMessageService* messages = &app_.Messages();
    // This wraps a handler so that it runs through Guarded with the message service. The pointer
    // keeps the wrapped handler copyable into each connection.
    auto guarded = [messages](auto handler) {
        return [messages, handler] { Guarded(*messages, handler); };
    };
    connect(EdSearch, &QLineEdit::textChanged, this,
            [this](const QString& text) { EdSearchChanged(text); });
    // Only changes to the symbol column, where the tick box is, change the run count; edits to a
    // bound also emit itemChanged and are ignored here.
    connect(TblParams, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (item->column() == ColSymbol) UpdateRunCount();
    });
    connect(BtnAddOutput, &QPushButton::clicked, this, guarded([this] { BtnAddOutputClick(); }));
    connect(EdAddOutput, &QLineEdit::returnPressed, this, guarded([this] { BtnAddOutputClick(); }));
    // The levels spin box has no connection here because the number of levels does not enter the
    // run count.
    connect(SeTrajectories, &QSpinBox::valueChanged, this, [this] { UpdateRunCount(); });
    connect(BtnStart, &QPushButton::clicked, this, guarded([this] { BtnStartClick(); }));
    connect(BtnCancel, &QPushButton::clicked, this, [this] { BtnCancelClick(); });
    connect(BtnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(&job_, &LongJob::progressChanged, PbProgress, &QProgressBar::setValue);
    connect(&job_, &LongJob::statusChanged, LbStatus, &QLabel::setText);
}

// The item shows "symbol  statistic  name (units)", while the key used for matching is kept under
// Qt::UserRole.
void TFmSensitivity::AddOutputItem(const EnsembleOutput& o, bool ticked) {
    auto* item = new QListWidgetItem(
        QString::fromStdString(o.symbol + "  " + std::string(StatisticName(o.statistic)) + "  " +
                               o.name + " (" + o.units + ")"));
    item->setData(Qt::UserRole, OutputKey(o));
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
    item->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
    LstOutputs->addItem(item);
}

void TFmSensitivity::FillOutputs() {
    // The command line's defaults first, ticked; then every state, process and driver with the
    // statistic its units call for.
    for (const EnsembleOutput& o : ParseEnsembleOutputs(DefaultEnsembleOutputs(), Aggregate::Run))
        AddOutputItem(o, true);
    std::vector<std::string_view> symbols;
    for (const auto& s : StateCatalogue())
        symbols.push_back(s.symbol);
    for (const auto& p : ProcessCatalogue())
        symbols.push_back(p.symbol);
    for (const auto& d : DriverCatalogue())
        symbols.push_back(d.symbol);
    // Each catalogue symbol is parsed without a statistic. It is added unticked only when its key
    // is not listed yet, so the ticked defaults above are not repeated.
    for (const std::string_view symbol : symbols) {
        if (symbol.empty()) continue;
        try {
            const EnsembleOutput o = ParseEnsembleOutput(symbol, Aggregate::Run);
            const QString key = OutputKey(o);
            bool listed = false;
            for (int i = 0; i < LstOutputs->count() && !listed; ++i)
                listed = LstOutputs->item(i)->data(Qt::UserRole).toString() == key;
            if (!listed) AddOutputItem(o, false);
        } catch (const EStudyError&) {
            // A symbol that names no single output (shared by two tables) is left out.
        }
    }
}

// The session's parameters are indexed from 1 to n and shown in rows 0 to n-1.
void TFmSensitivity::LoadParameters() {
    const DesktopSession& m = app_.session();
    const int n = m.ModelDef.NumParameters;
    // Signals are blocked so that filling the table does not call UpdateRunCount for each cell;
    // showEvent calls it once afterwards.
    const QSignalBlocker quiet(TblParams);
    // Rows are rebuilt only when the parameter count changed. Otherwise the ticks survive between
    // shows.
    if (TblParams->rowCount() != n) {
        TblParams->setRowCount(n);
        for (int i = 1; i <= n; ++i) {
            const Tparamvariable& p = m.par[i];
            auto* symbol = new QTableWidgetItem(Utf8Text(p.symbol));
            symbol->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
            symbol->setCheckState(Qt::Unchecked);
            TblParams->setItem(i - 1, ColSymbol, symbol);
            for (const auto& [column, text] :
                 {std::pair{ColName, p.name}, std::pair{ColUnits, p.units}}) {
                auto* cell = SelectableCell(Utf8Text(text), false);
                cell->setToolTip(cell->text());
                TblParams->setItem(i - 1, column, cell);
            }
        }
    }
    for (int i = 1; i <= n; ++i) {
        const double v = m.par[i].value;
        QTableWidgetItem* value = TblParams->item(i - 1, ColValue);
        // A row whose stored value equals the session's current value keeps its typed bounds. A
        // row with a changed value, or a new row, gets fresh default bounds. The test is exact on
        // doubles.
        if (value && value->data(Qt::UserRole).toDouble() == v) continue;
        TblParams->setItem(i - 1, ColValue, SelectableCell(ShowNumber(v, 6), false));
        TblParams->item(i - 1, ColValue)->setData(Qt::UserRole, v);
        TblParams->item(i - 1, ColValue)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // A parameter of value 0 has no percentage range: its bounds must be typed.
        double low = v * (1.0 - kDefaultSpread);
        double high = v * (1.0 + kDefaultSpread);
        // For v = 5 the bounds are 4 and 6. For v = -5 the products are -4 and -6, so they are
        // swapped to -6 and -4.
        if (low > high) std::swap(low, high);
        for (const auto& [column, bound] : {std::pair{ColLower, low}, std::pair{ColUpper, high}}) {
            auto* cell = SelectableCell(v == 0.0 ? QString() : ShowNumber(bound, 6), true);
            cell->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            TblParams->setItem(i - 1, column, cell);
        }
    }
    TblParams->resizeColumnToContents(ColSymbol);
    TblParams->resizeColumnToContents(ColValue);
    // Some units are long ("mmH2O m2 gnd m-2 leaf day-1"): the name needs the room more, and
    // the tooltip gives the whole text.
    TblParams->resizeColumnToContents(ColUnits);
    // The units column is capped at 130 pixels.
    TblParams->setColumnWidth(ColUnits, std::min(TblParams->columnWidth(ColUnits), 130));
    // Each bound column is at least as wide as the value column and at least 90 pixels.
    TblParams->setColumnWidth(ColLower, std::max(TblParams->columnWidth(ColValue), 90));
    TblParams->setColumnWidth(ColUpper, std::max(TblParams->columnWidth(ColValue), 90));
}

// Rows are searched in order by their symbol text, and -1 means the symbol is not in the table.
int TFmSensitivity::RowOf(const std::string& symbol) const {
    const QString s = QString::fromStdString(symbol);
    for (int r = 0; r < TblParams->rowCount(); ++r) {
        if (TblParams->item(r, ColSymbol)->text() == s) return r;
    }
    return -1;
}

bool TFmSensitivity::TickParameter(const std::string& symbol, bool on) {
    const int r = RowOf(symbol);
    if (r < 0) return false;
    // Signals are not blocked here, so the tick also updates the run count through itemChanged.
    TblParams->item(r, ColSymbol)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    return true;
}

// The text is parsed into its key first, so any spelling the parser accepts finds the listed item.
// Text that does not parse and an output that is not listed both return false.
bool TFmSensitivity::TickOutput(const std::string& text, bool on) {
    try {
        const QString key = OutputKey(ParseEnsembleOutput(text, Aggregate::Run));
        for (int i = 0; i < LstOutputs->count(); ++i) {
            if (LstOutputs->item(i)->data(Qt::UserRole).toString() == key) {
                LstOutputs->item(i)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
                return true;
            }
        }
    } catch (const EStudyError&) {
    }
    return false;
}

void TFmSensitivity::SetBound(const std::string& symbol, bool upper, const QString& text) {
    const int r = RowOf(symbol);
    // An unknown symbol is ignored. The text is not checked until Start reads it in
    // ChosenParameters.
    if (r >= 0) TblParams->item(r, upper ? ColUpper : ColLower)->setText(text);
}

ParameterSpace TFmSensitivity::ChosenParameters() const {
    ParameterSpace space;
    // Rows hidden by the search still count when ticked.
    for (int r = 0; r < TblParams->rowCount(); ++r) {
        const QTableWidgetItem* symbol = TblParams->item(r, ColSymbol);
        if (symbol->checkState() != Qt::Checked) continue;
        FreeParameter p;
        p.symbol = symbol->text().toStdString();
        for (const auto& [column, field, target] :
             {std::tuple{ColLower, "lower bound", &p.lower},
              std::tuple{ColUpper, "upper bound", &p.upper}}) {
            const QString text = TblParams->item(r, column)->text().trimmed();
            // Empty or unconvertible bounds stop the whole start with a message naming the symbol
            // and which bound it is.
            if (text.isEmpty()) {
                throw EStudyError(p.symbol + ": type its " + std::string(field) + ".");
            }
            try {
                *target = TextToFloat(text);
            } catch (const EConvertError& e) {
                throw EStudyError(p.symbol + ", " + field + ": " + e.Message());
            }
        }
        space.Add(std::move(p));  // refuses lower >= upper, naming the symbol
    }
    if (space.Empty()) throw EStudyError("Tick at least one parameter to vary.");
    return space;
}

std::vector<EnsembleOutput> TFmSensitivity::ChosenOutputs() const {
    std::vector<std::string> texts;
    for (int i = 0; i < LstOutputs->count(); ++i) {
        if (LstOutputs->item(i)->checkState() == Qt::Checked)
            texts.push_back(LstOutputs->item(i)->data(Qt::UserRole).toString().toStdString());
    }
    if (texts.empty()) throw EStudyError("Tick at least one output to analyse.");
    // The stored keys are parsed again, so each ticked output comes back as a full EnsembleOutput.
    return ParseEnsembleOutputs(texts, Aggregate::Run);
}

std::size_t TFmSensitivity::RunCount() const {
    std::size_t ticked = 0;
    for (int r = 0; r < TblParams->rowCount(); ++r)
        ticked += TblParams->item(r, ColSymbol)->checkState() == Qt::Checked ? 1 : 0;
    // For example, 20 trajectories with 3 ticked parameters give 20 x (3 + 1) = 80 runs.
    return static_cast<std::size_t>(SeTrajectories->value()) * (ticked + 1);
}

void TFmSensitivity::UpdateRunCount() {
    const std::size_t runs = RunCount();
    // The parameter count is taken back from the run count. The spin box's minimum of 2
    // trajectories keeps the division defined.
    const std::size_t parameters = runs / static_cast<std::size_t>(SeTrajectories->value()) - 1;
    LbRunCount->setText(QStringLiteral("%1 trajectories x (%2 parameters + 1) = %3 runs")
                            .arg(SeTrajectories->value())
                            .arg(parameters)
                            .arg(runs));
}

void TFmSensitivity::EdSearchChanged(const QString& text) {
    const QString t = text.trimmed();
    for (int r = 0; r < TblParams->rowCount(); ++r) {
        // An empty or blank search shows every row. Otherwise a row stays shown when its symbol or
        // name contains the text, ignoring case. Hidden rows keep their ticks.
        const bool match = t.isEmpty() ||
                           TblParams->item(r, ColSymbol)->text().contains(t, Qt::CaseInsensitive) ||
                           TblParams->item(r, ColName)->text().contains(t, Qt::CaseInsensitive);
        TblParams->setRowHidden(r, !match);
    }
}

void TFmSensitivity::BtnAddOutputClick() {
    const std::string text = EdAddOutput->text().trimmed().toStdString();
    // A blank entry does nothing.
    if (text.empty()) return;
    std::vector<EnsembleOutput> outputs;
    try {
        outputs = ParseEnsembleOutputs({text}, Aggregate::Run);
    } catch (const EStudyError& e) {
        app_.Messages().ShowMessage(MsgKind::Warning, e.Message(), MsgButtons::Ok);
        // After a parse failure the typed text stays in the field for correcting.
        return;
    }
    for (const EnsembleOutput& o : outputs) {
        // An output that is already listed is only ticked; an unlisted one is added already
        // ticked.
        if (!TickOutput(OutputKey(o).toStdString())) AddOutputItem(o, true);
    }
    EdAddOutput->clear();
}

bool TFmSensitivity::SessionAllowsARun() {
    const DesktopSession& m = app_.session();
    std::string refusal;
    // The driver file is checked before the times, so only the first problem is reported.
    if (m.DriverFileName.empty()) {
        refusal =
            "Choose a driver file in the main window first: every run reads its weather "
            "from it.";
    } else if (!(m.StopTime > m.StartTime)) {
        refusal = "The stop time (" + ShowNumber(m.StopTime).toStdString() +
                  ") must come after the start time (" + ShowNumber(m.StartTime).toStdString() +
                  ").";
    }
    if (refusal.empty()) return true;
    app_.Messages().ShowMessage(MsgKind::Warning, refusal + " The screening was not started.",
                                MsgButtons::Ok);
    return false;
}

void TFmSensitivity::SetRunning(bool running) {
    // While a screening runs, every choice and Start are disabled and only Cancel is enabled;
    // Close stays enabled.
    for (QWidget* w :
         std::initializer_list<QWidget*>{TblParams, EdSearch, LstOutputs, EdAddOutput, BtnAddOutput,
                                         SeTrajectories, SeLevels, SeSeed, SeThreads, BtnStart})
        w->setEnabled(!running);
    BtnCancel->setEnabled(running);
}

void TFmSensitivity::BtnStartClick() {
    // A second click during a run is ignored. The session is checked before the choices, so a
    // session problem is reported first.
    if (job_.Running() || !SessionAllowsARun()) return;
    SensitivityInputs in;
    try {
        in.space = ChosenParameters();
        in.outputs = ChosenOutputs();
        // The even-levels rule is checked here rather than by the spin box, which accepts a typed
        // odd value.
        if (SeLevels->value() % 2 != 0) {
            throw EStudyError("The levels must be an even number, not " +
                              std::to_string(SeLevels->value()) + ".");
        }
    } catch (const EStudyError& e) {
        app_.Messages().ShowMessage(
            MsgKind::Warning, e.Message() + " The screening was not started.", MsgButtons::Ok);
        return;
    }
    in.options.method = SensitivityMethod::Morris;
    in.options.trajectories = static_cast<std::size_t>(SeTrajectories->value());
    in.options.levels = SeLevels->value();
    in.options.seed = static_cast<std::uint64_t>(SeSeed->value());
    // The bootstrap reuses the design's seed, so one seed repeats both the trajectories and the
    // intervals.
    in.options.bootstrap.seed = in.options.seed;
    in.jobs = SeThreads->value();
    const DesktopSession& m = app_.session();
    in.site = m.Site();
    in.runSettings = m.Settings();
    in.driverFile = m.DriverFileName;

    // The count is taken before the job starts, and the completion callback reports against this
    // value.
    const std::size_t runs = RunCount();
    Result->Clear();
    SetRunning(true);
    PbProgress->setValue(0);
    LbStatus->setText(QStringLiteral("Starting %1 runs").arg(runs));
    // The worker gets its own copy of the inputs, so it reads neither the widgets nor the session
    // while it runs.
    job_.Start([in](JobFeedback& feedback) { return RunSensitivityJob(in, feedback); },
               [this, runs](std::optional<SensitivityOutcome> outcome, std::exception_ptr failure) {
                   SetRunning(false);
                   if (failure) {
                       PbProgress->setValue(0);
                       LbStatus->setText(QStringLiteral("Not completed: see the message"));
                       ShowException(app_.Messages(), failure);
                       return;
                   }
                   const ExecuteSummary& s = outcome->summary;
                   // After a cancel, the finished runs are the successful ones plus the failed
                   // ones, for example "Cancelled after 37 of 80 runs", and no analysis is shown.
                   if (s.cancelled) {
                       PbProgress->setValue(0);
                       LbStatus->setText(QStringLiteral("Cancelled after %1 of %2 runs; nothing "
                                                        "analysed")
                                             .arg(s.ok + s.failed)
                                             .arg(runs));
                       return;
                   }
                   PbProgress->setValue(100);
                   LbStatus->setText(
                       QStringLiteral("Done: %1 runs, %2 failed").arg(outcome->runs).arg(s.failed));
                   Result->Show(*outcome);
               });
}

void TFmSensitivity::BtnCancelClick() {
    // This only requests the cancel; the status stays "Cancelling..." until the job's completion
    // callback replaces it.
    job_.Cancel();
    LbStatus->setText(QStringLiteral("Cancelling..."));
}

void TFmSensitivity::reject() {
    // Closing the window stops its work: nothing is left running that nobody sees.
    if (job_.Running()) BtnCancelClick();
    QDialog::reject();
}

void TFmSensitivity::showEvent(QShowEvent* event) {
    // The table is reloaded from the session before the base show, so values changed since the
    // last show reset their bounds.
    LoadParameters();
    UpdateRunCount();
    QDialog::showEvent(event);
}

}  // namespace tesmo
