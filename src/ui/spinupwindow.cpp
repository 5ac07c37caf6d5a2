/*
 * A dialog that runs a spin-up of the open parameter file over the main window's driver file on a
 * background job, job_. BtnStartClick copies the session inputs and the chosen pools on the GUI
 * thread, then starts the job. The worker reads the drivers, checks the options and runs cycles,
 * posting each cycle back to the GUI thread. There ShowCycle adds to years_, shares_ and
 * humusSetYears_, which Redraw draws. Finished reports the outcome and may offer the end states,
 * which TakeStates writes into the session. pools_ must be set before ClearProgress, which sizes
 * shares_ from it.
 */
#include "ui/spinupwindow.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QStringList>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <utility>

#include "fileio/driverseries.h"
#include "model/exceptions.h"
#include "study/studyerror.h"
#include "ui/dataform.h"
#include "ui/desktopapp.h"
#include "ui/errorhandler.h"
#include "ui/localenumbers.h"
#include "ui/outputchart.h"
#include "ui/spinuppicture.h"
#include "ui/spinuppooltable.h"
#include "ui/trouble.h"
#include "ui/utf8text.h"

namespace tesmo {

namespace {

// What the spin-up takes from the session, copied on the GUI thread before it starts.
struct SpinupInputs {
    // Copies, so the worker thread never reads the session while the user edits it.
    SiteValues site;
    std::string driverFile;
    SpinupOptions options;
};

// At most one redraw per this many milliseconds while cycles arrive.
constexpr qint64 kRedrawMilliseconds = 100;

QString Years(double years) {
    return ShowNumber(years, 6);
}

// "about 3 min 5 s": the estimate is rough, so it is given to the second only below an hour.
QString Duration(double seconds) {
    // Negative times count as 0. For example, 185.4 s rounds to 185 and gives "3 min 5 s", and
    // 3725 s gives "1 h 2 min".
    const long long s = std::llround(std::max(0.0, seconds));
    if (s < 60) return QStringLiteral("%1 s").arg(s);
    if (s < 3600) return QStringLiteral("%1 min %2 s").arg(s / 60).arg(s % 60);
    return QStringLiteral("%1 h %2 min").arg(s / 3600).arg(s % 3600 / 60);
}

QString CyclesText(std::size_t cycles) {
    return cycles == 1 ? QStringLiteral("1 cycle") : QStringLiteral("%1 cycles").arg(cycles);
}

// The pools whose last drift is not below the tolerance, with the drift and its units.
QString RemainingDrift(const std::vector<SpinupPool>& pools, const SpinupResult& result) {
    if (result.cycles.empty()) return QStringLiteral("no cycle completed");
    QStringList still;
    const std::vector<double>& drifts = result.cycles.back().drifts;
    for (std::size_t i = 0; i < pools.size() && i < drifts.size(); ++i) {
        // A NaN drift is not below the tolerance, so it is listed as still drifting.
        if (std::fabs(drifts[i]) < pools[i].tolerance) continue;
        still << QStringLiteral("%1 %2 %3 (tolerance %4)")
                     .arg(Utf8Text(pools[i].symbol), ShowNumber(drifts[i], 3),
                          Utf8Text(DriftUnits(pools[i])), ShowNumber(pools[i].tolerance));
    }
    return still.isEmpty() ? QStringLiteral("every pool below its tolerance in the last cycle")
                           : still.join(QStringLiteral("; "));
}

// Rethrowing is the way to test the type held in an exception_ptr. An EStudyError is an option
// problem that gets a plain warning; anything else goes to the trouble window.
bool IsOptionError(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const EStudyError&) {
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace

TFmSpinup::TFmSpinup(DesktopApp& app, QWidget* parent) : QDialog(parent), app_(app) {
    setObjectName(QStringLiteral("FmSpinup"));
    setWindowTitle(QStringLiteral("Steady State: Spin-up"));

    auto* poolBox = new QGroupBox(QStringLiteral("Pools to watch"), this);
    Pools = new SpinupPoolTable(poolBox);
    Pools->setObjectName(QStringLiteral("Pools"));
    auto* poolLayout = new QVBoxLayout(poolBox);
    poolLayout->addWidget(Pools);

    auto* ruleBox = new QGroupBox(QStringLiteral("Rule"), this);
    SeMaxYears = new QSpinBox(ruleBox);
    SeMaxYears->setObjectName(QStringLiteral("SeMaxYears"));
    // The starting value is the default year limit of SpinupOptions.
    SeMaxYears->setRange(1, 1000000);
    SeMaxYears->setValue(static_cast<int>(SpinupOptions{}.maxYears));
    SeMaxYears->setSuffix(QStringLiteral(" years"));
    SeMaxYears->setToolTip(QStringLiteral("No cycle begins that would end beyond it"));
    CbAccelerate = new QCheckBox(QStringLiteral("&Accelerate"), ruleBox);
    CbAccelerate->setObjectName(QStringLiteral("CbAccelerate"));
    auto* accelerateNote =
        new QLabel(QStringLiteral("Sets the humus pools (Ch, Nh) to the equilibrium of the last "
                                  "cycle's inputs and decomposition every %1 cycles, at most %2 "
                                  "times; ordinary cycles decide the end.")
                       .arg(kStandardAcceleration.cyclesBefore)
                       .arg(kStandardAcceleration.settings),
                   ruleBox);
    accelerateNote->setWordWrap(true);
    LbCycle = new QLabel(ruleBox);
    LbCycle->setObjectName(QStringLiteral("LbCycle"));
    LbCycle->setWordWrap(true);
    LbCycle->setText(
        QStringLiteral("One cycle is the whole record of the main window's driver file, run from "
                       "the states of the state table. The spin-up has converged when every "
                       "ticked pool drifted less than its tolerance (its change over a cycle "
                       "per year of 365.25 days) in two cycles in a row."));
    auto* rule = new QFormLayout(ruleBox);
    rule->addRow(QStringLiteral("&Year limit:"), SeMaxYears);
    rule->addRow(CbAccelerate);
    rule->addRow(accelerateNote);
    rule->addRow(LbCycle);
    // A fixed width keeps the rule's wrapped notes from pushing the pool table aside.
    ruleBox->setFixedWidth(300);

    Chart = new OutputChart(QStringLiteral("Drift per cycle"), this);
    Chart->setObjectName(QStringLiteral("Chart"));
    Chart->setMinimumHeight(300);

    LbYears = new QLabel(this);
    LbYears->setObjectName(QStringLiteral("LbYears"));
    LbDrift = new QLabel(this);
    LbDrift->setObjectName(QStringLiteral("LbDrift"));
    // Takes the room the others leave, so that a long pool name never widens the window while
    // the cycles run.
    LbDrift->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    LbTimeLeft = new QLabel(this);
    LbTimeLeft->setObjectName(QStringLiteral("LbTimeLeft"));
    Bar = new QProgressBar(this);
    Bar->setObjectName(QStringLiteral("Bar"));
    Bar->setRange(0, 100);
    LbResult = new QLabel(this);
    LbResult->setObjectName(QStringLiteral("LbResult"));
    LbResult->setWordWrap(true);
    LbResult->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont bold = LbResult->font();
    bold.setBold(true);
    LbResult->setFont(bold);

    BtnStart = new QPushButton(QStringLiteral("&Start"), this);
    BtnStart->setObjectName(QStringLiteral("BtnStart"));
    BtnStart->setDefault(true);
    BtnCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    BtnCancel->setToolTip(QStringLiteral("Stops after the cycle in progress; changes nothing"));
    BtnClose = new QPushButton(QStringLiteral("C&lose"), this);
    BtnClose->setObjectName(QStringLiteral("BtnClose"));
    // Only Start stays the default button, so Enter never cancels or closes.
    for (QPushButton* b : {BtnStart, BtnCancel, BtnClose})
        b->setAutoDefault(false);

    auto* top = new QHBoxLayout;
    top->addWidget(poolBox, 1);
    top->addWidget(ruleBox);

    auto* status = new QHBoxLayout;
    status->setSpacing(24);
    status->addWidget(LbYears);
    status->addWidget(LbDrift, 1);
    status->addWidget(LbTimeLeft);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BtnStart);
    buttons->addWidget(BtnCancel);
    buttons->addStretch(1);
    buttons->addWidget(BtnClose);

    auto* all = new QVBoxLayout(this);
    all->addLayout(top, 2);
    all->addWidget(Chart, 3);
    all->addLayout(status);
    all->addWidget(Bar);
    all->addWidget(LbResult);
    all->addLayout(buttons);
    resize(980, 760);

    IMessageService& messages = app_.Messages();
    connect(BtnStart, &QPushButton::clicked, this,
            [this, &messages] { Guarded(messages, [this] { BtnStartClick(); }); });
    connect(BtnCancel, &QPushButton::clicked, this, &TFmSpinup::BtnCancelClick);
    // Close goes through the overridden reject, which cancels a running job instead of closing at
    // once.
    connect(BtnClose, &QPushButton::clicked, this, &TFmSpinup::reject);

    // Starts idle, with an empty chart and blank progress.
    SetRunning(false);
    ClearProgress();
}

TFmSpinup::~TFmSpinup() = default;

void TFmSpinup::SetRunning(bool running) {
    BtnStart->setEnabled(!running);
    BtnCancel->setEnabled(running);
    BtnClose->setEnabled(!running);
    Pools->setEnabled(!running);
    SeMaxYears->setEnabled(!running);
    CbAccelerate->setEnabled(!running);
}

// shares_ gets one empty history per pool of pools_, which ShowCycle and Redraw index by pool.
void TFmSpinup::ClearProgress() {
    years_.clear();
    shares_.assign(pools_.size(), {});
    humusSetYears_.clear();
    LbYears->setText(QStringLiteral("Years done: -"));
    LbDrift->setText(QStringLiteral("Largest drift: -"));
    LbTimeLeft->setText(QStringLiteral("Time left: -"));
    Bar->setValue(0);
    LbResult->clear();
    // Empty vectors empty every drift cell.
    Pools->ShowDrifts({}, {});
    Redraw();
}

void TFmSpinup::Redraw() {
    // Restarting the timer here makes the throttle in ShowCycle count from the last draw, whatever
    // caused it.
    lastDraw_.start();
    std::vector<DriftSeries> series;
    for (std::size_t i = 0; i < pools_.size(); ++i)
        series.push_back({pools_[i].symbol, shares_[i]});
    DrawSpinupDrift(*Chart, years_, series, humusSetYears_);
    // A queued replot merges with others in the same event loop pass.
    Chart->replot(QCustomPlot::rpQueuedReplot);
}

void TFmSpinup::BtnStartClick() {
    // A click while a job runs does nothing.
    if (job_.Running()) return;
    DesktopSession& m = app_.session();
    const char* missing =
        m.ParamFileName.empty()    ? "Open a parameter file in the main window first: the spin-up "
                                     "starts from its states."
        : m.DriverFileName.empty() ? "Name a driver file in the main window first: the spin-up "
                                     "cycles its record."
                                   : nullptr;
    if (missing) {
        app_.Messages().ShowMessage(MsgKind::Warning, missing, MsgButtons::Ok);
        return;
    }
    // The options start from their defaults and are filled below, all on the GUI thread.
    SpinupInputs in{m.Site(), m.DriverFileName, {}};
    try {
        // Chosen has already selected the cell at fault; the spin-up does not start.
        in.options.pools = Pools->Chosen();
    } catch (const EStudyError& e) {
        app_.Messages().ShowMessage(MsgKind::Warning, e.Message(), MsgButtons::Ok);
        return;
    }
    in.options.maxYears = SeMaxYears->value();
    if (CbAccelerate->isChecked()) in.options.acceleration = kStandardAcceleration;

    // pools_ is taken from the options before ClearProgress, so the cleared histories have one
    // entry per chosen pool.
    pools_ = in.options.pools;
    ClearProgress();
    Chart->Title()->setText(QStringLiteral("%1 on %2")
                                .arg(QFileInfo(Utf8Text(m.ParamFileName)).fileName(),
                                     QFileInfo(Utf8Text(in.driverFile)).fileName()));
    LbResult->setText(QStringLiteral("Reading the driver file..."));
    // The chart keeps one of its series for the tolerance.
    const int drawn = OutputChart::kSeriesCount - 1;
    // Appended later to the cycle description, once the worker knows the cycle length.
    const QString chartNote =
        static_cast<int>(pools_.size()) > drawn
            ? QStringLiteral(
                  " The chart draws the first %1 pools; the list shows the last drift "
                  "of every one.")
                  .arg(drawn)
            : QString();
    SetRunning(true);

    IMessageService& messages = app_.Messages();
    job_.Start(
        [this, in, chartNote, &messages](JobFeedback& f) {  // worker thread
            std::shared_ptr<const DriverSeries> drivers;
            try {
                drivers = ReadDriverSeries(in.driverFile);
            } catch (const EMissingDriverFile&) {
                // The missing-file message is shown on the GUI thread, and the rethrow makes
                // Finished see the failure.
                f.Post([&messages] {
                    messages.ShowMessage(MsgKind::Error, kMissingDriverFile, MsgButtons::Ok);
                });
                throw;
            }
            // These checks throw on the worker; Finished receives what they throw as `failure`
            // before any cycle has run.
            RequireDriverData(*drivers);
            SpinupOptions options = in.options;
            // RunSpinup reads this flag, so Cancel can stop it between cycles.
            options.cancel = f.CancelFlag();
            CheckSpinupOptions(*drivers, options);
            const double days = SpinupCycleDays(*drivers, options);
            const QString cycle =
                QStringLiteral(
                    "One cycle: %1 days from day %2 of %3 (%4 years), run from the "
                    "states of the state table.")
                    .arg(ShowNumber(days), ShowNumber(SpinupStartDay(*drivers)),
                         QFileInfo(Utf8Text(in.driverFile)).fileName(),
                         ShowNumber(days / kDaysPerYear, 4));
            f.Post([this, cycle, chartNote] {
                LbCycle->setText(cycle + chartNote);
                // Keeps the "Stopping..." text if Cancel came first.
                if (!job_.CancelRequested())
                    LbResult->setText(QStringLiteral("Running the first cycle..."));
            });
            // RunSpinup's result becomes `result` in Finished. The progress callback runs on the
            // worker and posts a copy of each cycle's data.
            return RunSpinup(in.site, *drivers, options, [this, &f](const SpinupProgress& p) {
                SpinupCycleView view{
                    p.cycle,     p.yearsDone,  p.maxYears, p.largestDriftShare, p.largestDriftPool,
                    p.yearsLeft, p.secondsLeft};
                f.Post([this, view = std::move(view)] { ShowCycle(view); });
            });
        },
        [this](std::optional<SpinupResult> result, std::exception_ptr failure) {  // GUI thread
            // Runs on the GUI thread once the worker has returned or thrown.
            Finished(std::move(result), failure);
        });
}

void TFmSpinup::BtnCancelClick() {
    if (!job_.Running()) return;
    // The job stops after the cycle in progress, and Finished then runs as usual.
    job_.Cancel();
    BtnCancel->setEnabled(false);
    LbResult->setText(QStringLiteral("Stopping after the cycle in progress..."));
}

void TFmSpinup::reject() {
    if (job_.Running()) {
        // Escape and Close while running only request the stop; Finished closes the dialog
        // afterwards.
        closeWhenStopped_ = true;
        BtnCancelClick();
        return;
    }
    QDialog::reject();
}

void TFmSpinup::ShowCycle(const SpinupCycleView& v) {
    years_.push_back(v.cycle.years);
    for (std::size_t i = 0; i < pools_.size() && i < v.cycle.drifts.size(); ++i)
        shares_[i].push_back(std::fabs(v.cycle.drifts[i]) / pools_[i].tolerance);
    if (v.cycle.humusSet) humusSetYears_.push_back(v.cycle.years);
    // Short cycles come faster than a chart of thousands of points is worth drawing; the end
    // draws them all.
    if (!lastDraw_.isValid() || lastDraw_.elapsed() >= kRedrawMilliseconds) Redraw();
    Pools->ShowDrifts(pools_, v.cycle.drifts);

    LbYears->setText(QStringLiteral("Years done: %1 of at most %2 (%3)")
                         .arg(Years(v.yearsDone), Years(v.maxYears),
                              CyclesText(static_cast<std::size_t>(v.cycle.number))));
    // largestDriftPool indexes pools_; the text is only updated when it is in range for both
    // vectors.
    const auto worst = static_cast<std::size_t>(v.largestDriftPool);
    if (worst < pools_.size() && worst < v.cycle.drifts.size()) {
        LbDrift->setText(
            QStringLiteral("Largest drift: %1 %2 %3, %4 times its tolerance")
                .arg(Utf8Text(pools_[worst].symbol), ShowNumber(v.cycle.drifts[worst], 3),
                     Utf8Text(DriftUnits(pools_[worst])), ShowNumber(v.largestDriftShare, 3)));
        LbDrift->setToolTip(LbDrift->text());
    }
    LbTimeLeft->setText(v.secondsLeft
                            ? QStringLiteral("Time left: about %1").arg(Duration(*v.secondsLeft))
                            : QStringLiteral("Time left: not known yet"));
    LbTimeLeft->setToolTip(
        v.secondsLeft ? QString() : QStringLiteral("Estimated once the drift declines steadily"));
    // The share of the years expected, where the drift's decline gives an estimate; else of
    // the year limit.
    const double whole = v.yearsLeft ? v.yearsDone + *v.yearsLeft : v.maxYears;
    // whole > 0 avoids dividing by zero. For example, 200 years done with 300 estimated left gives
    // 40%.
    if (whole > 0) Bar->setValue(std::clamp(static_cast<int>(100 * v.yearsDone / whole), 0, 100));
    // Keeps the stopping message once Cancel is pressed.
    if (!job_.CancelRequested()) {
        LbResult->setText(QStringLiteral("Running cycle %1...").arg(v.cycle.number + 1));
    }
}

void TFmSpinup::Finished(std::optional<SpinupResult> result, std::exception_ptr failure) {
    SetRunning(false);
    // The final draw shows every cycle, including any the throttle skipped.
    Redraw();
    // The request is read and reset at once, so a later run starts without it.
    const bool closing = std::exchange(closeWhenStopped_, false);
    if (failure) {
        // Nothing ran: the driver file could not be read or does not fit the options.
        LbResult->setText(
            QStringLiteral("The spin-up could not start; the state table is "
                           "unchanged."));
        if (IsOptionError(failure)) {
            app_.Messages().ShowMessage(MsgKind::Warning, ExceptionText(failure), MsgButtons::Ok);
        } else {
            app_.FmTrouble->ShowRunError(ExceptionText(failure));
        }
    } else {
        ShowEnd(*result);
        // A failure inside the cycles comes back in the result, after ShowEnd has described where
        // it stopped.
        if (result->end == SpinupEnd::Failed) {
            app_.FmTrouble->ShowRunError(ExceptionText(result->failure));
        } else if (!closing && result->end != SpinupEnd::Cancelled) {
            OfferStates(*result);
        }
    }
    if (closing) QDialog::reject();
}

void TFmSpinup::ShowEnd(const SpinupResult& r) {
    const QString years = Years(r.years);
    const QString cycles = CyclesText(r.cycles.size());
    LbTimeLeft->setText(QStringLiteral("Time taken: %1").arg(Duration(r.seconds)));
    LbTimeLeft->setToolTip(QString());
    switch (r.end) {
        case SpinupEnd::Converged:
            Bar->setValue(100);
            LbResult->setText(
                QStringLiteral("Converged after %1 years (%2, %3): every watched pool drifted "
                               "less than its tolerance in two cycles in a row.")
                    .arg(years, cycles, Duration(r.seconds)));
            break;
        case SpinupEnd::YearLimit:
            // Names the year limit as the spin box now shows it.
            LbResult->setText(
                QStringLiteral("Not converged within %1 years (%2); still "
                               "drifting: %3.")
                    .arg(Years(SeMaxYears->value()), cycles, RemainingDrift(pools_, r)));
            break;
        case SpinupEnd::Cancelled:
            LbResult->setText(QStringLiteral("Cancelled after %1 years (%2); still drifting: "
                                             "%3. The state table is unchanged.")
                                  .arg(years, cycles, RemainingDrift(pools_, r)));
            break;
        case SpinupEnd::Failed:
            LbResult->setText(QStringLiteral("The spin-up failed in cycle %1 (after %2 years); "
                                             "the state table is unchanged.")
                                  .arg(r.cycles.size() + 1)
                                  .arg(years));
            break;
    }
}

void TFmSpinup::OfferStates(const SpinupResult& r) {
    const std::string question =
        r.Converged()
            ? "The spin-up converged after " + Years(r.years).toStdString() +
                  " years.\n\nTake the spun-up states into the state table? \"Save\" then "
                  "stores them in the parameter file."
            : "The spin-up did not converge within " + Years(SeMaxYears->value()).toStdString() +
                  " years.\n\nTake the states reached, not converged, into the state table? "
                  "They are the best start for a longer spin-up; \"Save\" then stores them in "
                  "the parameter file.";
    const MsgResult answer =
        app_.Messages().ShowMessage(MsgKind::Confirmation, question, MsgButtons::YesNo);
    // The answer's outcome is appended to the end text already shown.
    const QString said = LbResult->text() + QLatin1Char(' ');
    if (answer == MsgResult::Yes) {
        TakeStates(r.site);
        LbResult->setText(said + QStringLiteral("The end states are in the state table, not "
                                                "yet saved."));
    } else {
        LbResult->setText(said + QStringLiteral("The state table is unchanged."));
    }
}

void TFmSpinup::TakeStates(const SiteValues& spun) {
    DesktopSession& m = app_.session();
    // Values only: the hold-constant and reset marks are the user's.
    for (int i = 1; i <= m.ModelDef.NumStates; ++i)
        m.stat[i].value = spun.stat[i].value;
    // As an edit of the state table: "Save" stores them, and the output no longer shows what
    // the inputs give.
    m.ParamsModified = true;
    m.OutputCurrent = false;
    m.Refresh();
    // The data form is refilled only when it is visible and showing states; otherwise it is left
    // as it is.
    if (app_.DataForm && app_.DataForm->isVisible() && !app_.DataForm->ShowingProcesses())
        app_.DataForm->FillStates();
}

}  // namespace tesmo
