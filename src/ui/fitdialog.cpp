/*
 * Runs a parameter fit from the calibration panel: FormShow fills the rows from the panel's slots
 * and the chart's observations, BtnStartClick checks the bounds and choices, builds a
 * CalibrationProblem and starts Calibrate on a LongJob, and the job's finish handler shows the
 * result and writes it back through ApplyResult. Row i of TbParams, parameters_[i] and value i of
 * the result all refer to one parameter, so the three must stay in step. SetRunning locks the
 * inputs while the job runs, and reject turns a close during a fit into a cancel.
 */
#include "ui/fitdialog.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "fileio/driverseries.h"
#include "fileio/numtext.h"
#include "fileio/paramfile.h"
#include "model/exceptions.h"
#include "model/symbols.h"
#include "sitedata/sitedataerror.h"
#include "ui/calibrate.h"
#include "ui/chartdates.h"
#include "ui/desktopapp.h"
#include "ui/desktopsession.h"
#include "ui/display.h"
#include "ui/errorhandler.h"
#include "ui/localenumbers.h"

namespace tesmo {

namespace {

// These texts appear both in LbStatus and in the warnings BtnStartClick gives.
const char* const kNoSlots =
    "No parameter to fit: choose parameters for the calibration panel's slots first.";
const char* const kNoObservations =
    "No observations to fit: load a file with Chart > Observations... first.";
const char* const kNoStreams = "Tick at least one observed quantity to fit.";
const char* const kNotReady =
    "Name the parameter, driver and output files and the run's times before a fit.";

struct MethodChoice {
    const char* text;
    OptimMethod method;
};
// The combo box is filled from this array in order, so a combo index is also an index here; a new
// method only needs a new entry.
const MethodChoice kMethods[] = {
    {"BOBYQA (local, the default)", OptimMethod::Bobyqa},
    {"Nelder-Mead (local)", OptimMethod::NelderMead},
    {"Sbplx (local)", OptimMethod::Sbplx},
    {"CRS2-LM (global)", OptimMethod::Crs2Lm},
    {"DIRECT-L (global, one start)", OptimMethod::DirectL},
};

// Non-finite values, such as a missing standard error passed as NaN, show as an en dash.
QString Shown(double v, int digits = 6) {
    return std::isfinite(v) ? ShowNumber(v, digits) : QStringLiteral("\u2013");
}

// A cell the user cannot edit; only the bound cells of TbParams stay editable.
QTableWidgetItem* Fixed(const QString& text) {
    auto* item = new QTableWidgetItem(text);
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    return item;
}

// Distinct variable names in the order they first appear among the points, found by a linear
// search of the names so far.
std::vector<std::string> ObservedQuantities(const ObservationSet& set) {
    std::vector<std::string> names;
    for (const Observation& o : set.points)
        if (std::find(names.begin(), names.end(), o.variable) == names.end())
            names.push_back(o.variable);
    return names;
}

// A bound typed into the table, or a message naming the parameter.
double Bound(const QTableWidgetItem* item, const std::string& symbol, const char* which) {
    // A missing cell is converted as empty text.
    try {
        return TextToFloat(item ? item->text() : QString());
    } catch (const EConvertError&) {
        // For example "k: the upper bound 'x1' is not a number", caught by BtnStartClick and shown
        // as a warning.
        throw Exception(symbol + ": the " + which + " bound '" +
                        (item ? item->text().toStdString() : std::string()) + "' is not a number");
    }
}

}  // namespace

// BuildControls must come first, since SetRunning uses the buttons and inputs it creates.
TFmFit::TFmFit(DesktopApp& app, TFmDisplayData& display, TCalibratePanel& panel, QWidget* parent)
    : QDialog(parent), app_(app), display_(display), panel_(panel) {
    setObjectName(QStringLiteral("FmFit"));
    setWindowTitle(QStringLiteral("Fit Parameters to Observations"));
    BuildControls();
    SetRunning(false);
}

TFmFit::~TFmFit() = default;

void TFmFit::BuildControls() {
    auto* all = new QVBoxLayout(this);

    auto* params =
        new QGroupBox(QStringLiteral("Parameters (the calibration panel's slots)"), this);
    // Starts with no rows; FormShow adds one for each slot that holds a parameter.
    TbParams = new QTableWidget(0, kParamColumns, params);
    TbParams->setObjectName(QStringLiteral("TbParams"));
    TbParams->setHorizontalHeaderLabels(
        {QStringLiteral("Symbol"), QStringLiteral("Start value"), QStringLiteral("Lower bound"),
         QStringLiteral("Upper bound"), QStringLiteral("Fitted"), QStringLiteral("Std. error")});
    TbParams->verticalHeader()->hide();
    TbParams->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // Room for the four slots, no more.
    TbParams->setMinimumHeight(80);
    TbParams->setMaximumHeight(140);
    (new QVBoxLayout(params))->addWidget(TbParams);
    all->addWidget(params, 0);

    auto* middle = new QHBoxLayout;
    auto* streams = new QGroupBox(QStringLiteral("Observed quantities to fit"), this);
    LbxStreams = new QListWidget(streams);
    LbxStreams->setObjectName(QStringLiteral("LbxStreams"));
    LbxStreams->setMaximumHeight(110);
    (new QVBoxLayout(streams))->addWidget(LbxStreams);
    middle->addWidget(streams, 1);

    auto* how = new QGroupBox(QStringLiteral("Optimiser"), this);
    auto* form = new QFormLayout(how);
    CbMethod = new QComboBox(how);
    CbMethod->setObjectName(QStringLiteral("CbMethod"));
    for (const MethodChoice& c : kMethods)
        CbMethod->addItem(QString::fromLatin1(c.text));
    SeStarts = new QSpinBox(how);
    SeStarts->setObjectName(QStringLiteral("SeStarts"));
    SeStarts->setRange(1, 64);
    SeStarts->setValue(4);
    SeStarts->setToolTip(QStringLiteral(
        "The first start is at the present values, the others spread over the bounds"));
    SeMaxRuns = new QSpinBox(how);
    SeMaxRuns->setObjectName(QStringLiteral("SeMaxRuns"));
    SeMaxRuns->setRange(1, 1000000);
    SeMaxRuns->setValue(1000);
    SeMaxRuns->setToolTip(QStringLiteral("Model runs of the fit over all starts"));
    form->addRow(QStringLiteral("&Method:"), CbMethod);
    form->addRow(QStringLiteral("S&tarts:"), SeStarts);
    form->addRow(QStringLiteral("Max &runs:"), SeMaxRuns);
    middle->addWidget(how);
    all->addLayout(middle);
    // The index of the combo box selects the method from kMethods.
    connect(CbMethod, &QComboBox::currentIndexChanged, this, [this](int index) {
        // DIRECT-L searches the whole box from no start point.
        const bool direct = kMethods[index].method == OptimMethod::DirectL;
        // Forcing one start and greying the box keeps the options from asking DIRECT-L for
        // several.
        if (direct) SeStarts->setValue(1);
        SeStarts->setEnabled(!direct);
    });

    PbFit = new QProgressBar(this);
    PbFit->setObjectName(QStringLiteral("PbFit"));
    PbFit->setRange(0, 100);
    PbFit->setValue(0);
    LbStatus = new QLabel(QStringLiteral("Not started"), this);
    LbStatus->setObjectName(QStringLiteral("LbStatus"));
    all->addWidget(PbFit);
    all->addWidget(LbStatus);

    auto* stats = new QGroupBox(QStringLiteral("Fit to the observations"), this);
    TbStats = new QTableWidget(0, 7, stats);
    TbStats->setObjectName(QStringLiteral("TbStats"));
    TbStats->setHorizontalHeaderLabels({QStringLiteral("Quantity"), QStringLiteral("Values"),
                                        QStringLiteral("n"), QStringLiteral("Bias"),
                                        QStringLiteral("RMSE"), QStringLiteral("R\u00b2"),
                                        QStringLiteral("NSE")});
    TbStats->verticalHeader()->hide();
    TbStats->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TbStats->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    TbStats->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    TbStats->setMinimumHeight(110);
    LbResult = new QLabel(stats);
    LbResult->setObjectName(QStringLiteral("LbResult"));
    LbResult->setWordWrap(true);
    auto* statsLayout = new QVBoxLayout(stats);
    statsLayout->addWidget(LbResult);
    statsLayout->addWidget(TbStats);
    all->addWidget(stats, 1);

    auto* buttons = new QHBoxLayout;
    BtnStart = new QPushButton(QStringLiteral("&Start"), this);
    BtnStart->setObjectName(QStringLiteral("BtnStart"));
    BtnStart->setDefault(true);
    BtnCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    BtnClose = new QPushButton(QStringLiteral("C&lose"), this);
    BtnClose->setObjectName(QStringLiteral("BtnClose"));
    // Only Start is the default button, so Enter in the dialog starts a fit rather than cancelling
    // or closing.
    for (QPushButton* b : {BtnCancel, BtnClose})
        b->setAutoDefault(false);
    buttons->addStretch(1);
    buttons->addWidget(BtnStart);
    buttons->addWidget(BtnCancel);
    buttons->addWidget(BtnClose);
    all->addLayout(buttons);
    resize(680, 620);

    // Start is wrapped in Guarded, so an exception from reading files or building the problem
    // becomes an error box.
    connect(BtnStart, &QPushButton::clicked, this,
            [this] { Guarded(app_.Messages(), [this] { BtnStartClick(); }); });
    connect(BtnCancel, &QPushButton::clicked, this, [this] { BtnCancelClick(); });
    connect(BtnClose, &QPushButton::clicked, this, &TFmFit::reject);
    // The job reports progress and status through signals wired straight to the bar and the label.
    connect(&job_, &LongJob::progressChanged, PbFit, &QProgressBar::setValue);
    connect(&job_, &LongJob::statusChanged, LbStatus, &QLabel::setText);
}

// The lists are rebuilt each time the dialog is shown, except while a fit runs, so its rows stay
// matched to the running job.
void TFmFit::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!job_.Running()) Guarded(app_.Messages(), [this] { FormShow(); });
}

void TFmFit::reject() {
    // Closing stops a fit in progress; its end is still shown and applied.
    if (job_.Running()) {
        BtnCancelClick();
        return;
    }
    QDialog::reject();
}

void TFmFit::SetRunning(bool running) {
    BtnStart->setEnabled(!running);
    BtnCancel->setEnabled(running);
    BtnClose->setEnabled(!running);
    TbParams->setEnabled(!running);
    LbxStreams->setEnabled(!running);
    CbMethod->setEnabled(!running);
    // The starts box stays disabled for DIRECT-L even when not running, matching the combo box
    // handler.
    SeStarts->setEnabled(!running &&
                         kMethods[CbMethod->currentIndex()].method != OptimMethod::DirectL);
    SeMaxRuns->setEnabled(!running);
}

void TFmFit::FormShow() {
    const DesktopSession& m = app_.session();
    // parameters_ and the table rows are rebuilt together so row i still matches parameters_[i].
    parameters_.clear();
    TbParams->setRowCount(0);
    // Slots are numbered from 1 to kSlots; empty ones add no row.
    for (int k = 1; k <= TCalibratePanel::kSlots; ++k) {
        if (!panel_.SlotHasParameter(k)) continue;
        const std::string symbol = panel_.Label(k)->text().toStdString();
        const int idx = GetArrayIndex(vtParameter, symbol);
        const double v = m.par[idx].value;
        const int row = TbParams->rowCount();
        TbParams->insertRow(row);
        parameters_.push_back(idx);
        TbParams->setItem(row, kSymbol, Fixed(QString::fromStdString(symbol)));
        TbParams->setItem(row, kValue, Fixed(ShowNumber(v)));
        // 50 % either way; a value of 0 has no such range, so its bounds wait to be typed.
        TbParams->setItem(
            row, kLower,
            new QTableWidgetItem(v == 0.0 ? QString() : ShowNumber(std::min(0.5 * v, 1.5 * v))));
        TbParams->setItem(
            row, kUpper,
            new QTableWidgetItem(v == 0.0 ? QString() : ShowNumber(std::max(0.5 * v, 1.5 * v))));
        TbParams->setItem(row, kFitted, Fixed(QString()));
        TbParams->setItem(row, kStdError, Fixed(QString()));
    }

    // The observation set is taken when the dialog is shown; later changes to the chart need
    // another show.
    observations_ = display_.Observations();
    LbxStreams->clear();
    if (observations_) {
        for (const std::string& v : ObservedQuantities(*observations_)) {
            auto* item = new QListWidgetItem(QString::fromStdString(v), LbxStreams);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            // Every quantity starts ticked, so by default a fit uses all observations.
            item->setCheckState(Qt::Checked);
        }
    }
    if (parameters_.empty()) {
        LbStatus->setText(QString::fromLatin1(kNoSlots));
    } else if (!observations_) {
        LbStatus->setText(QString::fromLatin1(kNoObservations));
    } else {
        LbStatus->setText(QStringLiteral("Ready: %1 %2, observations from %3")
                              .arg(parameters_.size())
                              .arg(parameters_.size() == 1 ? QStringLiteral("parameter")
                                                           : QStringLiteral("parameters"))
                              .arg(QString::fromStdString(FileNameOf(observations_->file))));
    }
    // Start needs both at least one parameter and a loaded observation set.
    BtnStart->setEnabled(!parameters_.empty() && observations_);
}

void TFmFit::BtnStartClick() {
    IMessageService& messages = app_.Messages();
    DesktopSession& m = app_.session();
    // Each check below returns with a warning before anything in the dialog or session changes.
    if (parameters_.empty()) {
        messages.ShowMessage(MsgKind::Warning, kNoSlots, MsgButtons::Ok);
        return;
    }
    if (!observations_) {
        messages.ShowMessage(MsgKind::Warning, kNoObservations, MsgButtons::Ok);
        return;
    }
    if (!m.RunReady) {
        messages.ShowMessage(MsgKind::Warning, kNotReady, MsgButtons::Ok);
        return;
    }

    // Bounds: numbers, and lower < value < upper, refused here before any run.
    ParameterSpace space;
    for (int row = 0; row < TbParams->rowCount(); ++row) {
        const int idx = parameters_[static_cast<std::size_t>(row)];
        FreeParameter p;
        p.symbol = std::string(m.par[idx].symbol);
        const double v = m.par[idx].value;
        try {
            p.lower = Bound(TbParams->item(row, kLower), p.symbol, "lower");
            p.upper = Bound(TbParams->item(row, kUpper), p.symbol, "upper");
            // Written as a negation, so a NaN bound also fails; a bound equal to the value is
            // refused as well.
            if (!(p.lower < v && v < p.upper)) {
                throw Exception(p.symbol + ": the bounds must hold its present value (lower " +
                                ShowNumber(p.lower).toStdString() + " < value " +
                                ShowNumber(v).toStdString() + " < upper " +
                                ShowNumber(p.upper).toStdString() + ")");
            }
        } catch (const Exception& e) {
            messages.ShowMessage(MsgKind::Warning, e.Message(), MsgButtons::Ok);
            // The focus goes to the lower bound of the refused row, whichever bound was wrong.
            TbParams->setCurrentCell(row, kLower);
            return;
        }
        space.Add(p);
    }
    std::vector<std::string> only;
    for (int i = 0; i < LbxStreams->count(); ++i)
        if (LbxStreams->item(i)->checkState() == Qt::Checked)
            only.push_back(LbxStreams->item(i)->text().toStdString());
    if (only.empty()) {
        messages.ShowMessage(MsgKind::Warning, kNoStreams, MsgButtons::Ok);
        return;
    }

    // The runs start from what the panel's "Run" starts from: the file's states when "States"
    // is checked, else the present ones; the parameters are the present ones.
    SiteValues site = m.Site();
    // Kept for ApplyResult, which writes fitted states back only when the runs started from the
    // file's states.
    startStatesFromFile_ = panel_.cbState->isChecked();
    if (startStatesFromFile_) {
        const SiteValues file = ReadSiteValues(m.ParamFileName);
        // States are numbered from 1 to NumStates.
        for (int i = 1; i <= m.ModelDef.NumStates; ++i)
            site.stat[i].value = file.stat[i].value;
    }
    const std::optional<ModelCalendar> calendar = SiteCalendarOf(m.DriverFileName);
    std::vector<ObservedStream> streams = MakeStreams(
        {*observations_}, only, [](const std::string&) { return StreamSettings{}; }, calendar);
    // The problem is shared and const, so the worker lambda holds its own pointer to it for the
    // job's whole run.
    const auto problem = std::make_shared<const CalibrationProblem>(
        site, m.Settings(), ReadDriverSeries(m.DriverFileName), space, std::move(streams),
        calendar);

    CalibrationOptions options;
    options.optim.method = kMethods[CbMethod->currentIndex()].method;
    options.optim.starts = static_cast<std::size_t>(SeStarts->value());
    // The run budget is never below the number of starts: 4 starts with Max runs 1 give 4.
    options.optim.maxEvaluations =
        std::max<std::size_t>(static_cast<std::size_t>(SeMaxRuns->value()), options.optim.starts);
    options.jobs = 0;
    const std::size_t d = space.Size();
    // The number of runs the progress bar is scaled against; with 2 parameters and 1000 runs it is
    // 1 + 1000 + 1 + 8 + 1 = 1011.
    const std::size_t planned = 1 + options.optim.maxEvaluations + 1 + 2 * d * d + 1;

    // A previous fit's values and statistics are cleared before the new one starts.
    result_.reset();
    TbStats->setRowCount(0);
    LbResult->clear();
    for (int row = 0; row < TbParams->rowCount(); ++row) {
        TbParams->item(row, kFitted)->setText(QString());
        TbParams->item(row, kStdError)->setText(QString());
    }
    PbFit->setValue(0);
    LbStatus->setText(QStringLiteral("Starting"));
    SetRunning(true);
    job_.Start(
        [problem, options, planned](JobFeedback& f) {
            return Calibrate(
                *problem, options, f.CancelFlag(), [&f, planned](const CalibrationProgress& p) {
                    // Capped at 99 until the finish handler sets 100; for instance 500 of 1011
                    // runs shows 49 %.
                    f.Progress(static_cast<int>(std::min<std::size_t>(99, 100 * p.runs / planned)),
                               0.0);
                    std::string text = std::string(CalibrationPhaseName(p.phase)) + ": " +
                                       std::to_string(p.runs) + " runs";
                    if (p.failures > 0) text += " (" + std::to_string(p.failures) + " failed)";
                    // Plain text: this runs on the calibration's threads.
                    text += ", best objective " + (std::isfinite(p.best) ? FormatGeneral(p.best, 8)
                                                                         : std::string("none yet"));
                    f.Status(text);
                });
        },
        [this](std::optional<CalibrationResult> result, std::exception_ptr failure) {
            SetRunning(false);
            if (failure) {
                LbStatus->setText(QStringLiteral("The fit failed"));
                ShowException(app_.Messages(), failure);
                return;
            }
            PbFit->setValue(100);
            result_ = std::move(result);
            ShowResult(*result_);
            // Only applying is guarded, so if it throws the fitted values and statistics stay on
            // screen.
            Guarded(app_.Messages(), [this] { ApplyResult(*result_); });
        });
}

void TFmFit::BtnCancelClick() {
    // Does nothing when no fit runs, so reject and the button can both call it.
    if (!job_.Running()) return;
    job_.Cancel();
    LbStatus->setText(QStringLiteral("Cancelling: the runs in progress end first"));
}

void TFmFit::ShowResult(const CalibrationResult& r) {
    for (std::size_t i = 0; i < r.bestValues.size(); ++i) {
        const int row = static_cast<int>(i);
        // Result value i goes to row i, in the order FormShow added the rows and BtnStartClick the
        // parameters.
        TbParams->item(row, kFitted)->setText(ShowNumber(r.bestValues[i], 8));
        // A value without a standard error, or a result without uncertainty, shows a dash.
        const double se = r.uncertainty && i < r.uncertainty->standardErrors.size()
                              ? r.uncertainty->standardErrors[i]
                              : NAN;
        TbParams->item(row, kStdError)->setText(Shown(se, 3));
    }
    TbStats->setRowCount(0);
    // Two rows per stream, before then after, with the name and units only on the first; streams
    // missing from either list are left out.
    for (std::size_t s = 0; s < r.before.size() && s < r.after.size(); ++s) {
        for (const StreamFit* fit : {&r.before[s], &r.after[s]}) {
            const VariableComparison& c = fit->comparison;
            const int row = TbStats->rowCount();
            TbStats->insertRow(row);
            const bool before = fit == &r.before[s];
            TbStats->setItem(row, 0,
                             Fixed(before ? QString::fromStdString(fit->name + " (" + c.units + ")")
                                          : QString()));
            TbStats->setItem(row, 1,
                             Fixed(before ? QStringLiteral("before") : QStringLiteral("after")));
            TbStats->setItem(row, 2, Fixed(QString::number(c.fit.n)));
            TbStats->setItem(row, 3, Fixed(Shown(c.fit.bias, 4)));
            TbStats->setItem(row, 4, Fixed(Shown(c.fit.rmse, 4)));
            TbStats->setItem(row, 5, Fixed(Shown(c.fit.r2, 4)));
            TbStats->setItem(row, 6, Fixed(Shown(c.fit.nse, 4)));
        }
    }
    // For example "Objective … 812.4 → 640.1 in 1011 runs", then failures and time, with the
    // cancel notice put in front.
    QString text = QStringLiteral("Objective (negative log-likelihood) %1 \u2192 %2 in %3 runs")
                       .arg(Shown(r.startObjective, 8), Shown(r.bestObjective, 8))
                       .arg(r.runs);
    if (r.failures > 0) text += QStringLiteral(" (%1 failed)").arg(r.failures);
    text += QStringLiteral(", %1 s.").arg(ShowNumber(r.wallSeconds, 3));
    if (r.cancelled) {
        text = QStringLiteral("Cancelled during the %1: the values are the best found so far. ")
                   .arg(QString::fromLatin1(CalibrationPhaseName(r.cancelledIn))) +
               text;
    }
    // A non-empty uncertainty message explains why the standard errors are missing.
    if (r.uncertainty && !r.uncertainty->message.empty())
        text += QStringLiteral(" No standard errors: %1")
                    .arg(QString::fromStdString(r.uncertainty->message));
    LbResult->setText(text);
    LbStatus->setText(r.cancelled ? QStringLiteral("Cancelled") : QStringLiteral("Done"));
}

void TFmFit::ApplyResult(const CalibrationResult& r) {
    DesktopSession& m = app_.session();
    // The loop stops at the shorter of the two lists, so extra values or rows are left alone.
    for (std::size_t i = 0; i < r.bestValues.size() && i < parameters_.size(); ++i)
        m.par[parameters_[i]].value = r.bestValues[i];
    // The values now differ from the file's; leaving the program asks before they are lost.
    m.ParamsModified = true;
    if (startStatesFromFile_) {
        for (int i = 1; i <= m.ModelDef.NumStates; ++i)
            m.stat[i].value = r.fitted.stat[i].value;
    }
    // Refreshes the panel's slots to show the fitted values.
    panel_.refreshMeParCalibrate();
    // The chart: a normal run at the fitted values (not the panel's "Run", whose reload would
    // take the parameters back from the file).
    app_.Runs->Trigger();
    // Reloads the chart's output table after the run.
    display_.LoadOutputTable();
}

}  // namespace tesmo
