/*
 * Shows a run's progress between its start and stop times and lets the user cancel the run. Start
 * connects the job's progressChanged signal to Progress, dropping any earlier job, and then shows
 * the window. Every show resets the caption, the labels and the bar from the session, and hiding
 * disconnects the job. Cancel and Escape both ask for confirmation before telling the job to stop
 * and the output display not to show after the run.
 */
#include "ui/progressbar.h"
#include "ui/placement.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include "ui/desktopapp.h"
#include "ui/errorhandler.h"
#include "ui/localenumbers.h"
#include "ui/longjob.h"
#include "ui/mainform.h"

namespace tesmo {

TFmProgress::TFmProgress(DesktopApp& app) : QDialog(nullptr), app_(app) {
    setObjectName(QStringLiteral("FmProgress"));
    // A dialog-style window without border icons: the only way out is "Cancel".
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    LblBegin = new QLabel(this);
    LblBegin->setObjectName(QStringLiteral("LblBegin"));
    LblEnd = new QLabel(this);
    LblEnd->setObjectName(QStringLiteral("LblEnd"));
    runProgressBar = new QProgressBar(this);
    runProgressBar->setObjectName(QStringLiteral("runProgressBar"));
    // Progress takes a percentage, so the bar's range is 0 to 100.
    runProgressBar->setRange(0, 100);
    runProgressBar->setValue(0);
    runProgressBar->setTextVisible(false);
    runProgressBar->setMinimumWidth(300);
    BtnCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    BtnCancel->setAutoDefault(false);

    auto* grid = new QGridLayout(this);
    grid->addWidget(LblBegin, 0, 0, Qt::AlignRight);
    grid->addWidget(runProgressBar, 0, 1);
    grid->addWidget(LblEnd, 0, 2, Qt::AlignLeft);
    grid->addWidget(BtnCancel, 1, 1, Qt::AlignHCenter);
    grid->setColumnMinimumWidth(0, 40);
    grid->setColumnMinimumWidth(2, 40);
    setMinimumSize(425, 74);

    connect(BtnCancel, &QPushButton::clicked, this,
            [this] { Guarded(app_.Messages(), [this] { BtnCancelClick(); }); });
}

TFmProgress::~TFmProgress() = default;

void TFmProgress::Start(LongJob* job) {
    // Drops the earlier job's connections, so that only one job moves the bar.
    if (job_) disconnect(job_, nullptr, this, nullptr);
    job_ = job;
    if (job_) connect(job_, &LongJob::progressChanged, this, &TFmProgress::Progress);
    // A run started from a modal window (the calibration panel on the output display) would
    // leave "Cancel" blocked beneath that window unless this one is modal too.
    setWindowModality(QApplication::activeModalWidget() ? Qt::ApplicationModal : Qt::NonModal);
    show();
    // Sizing happens after show so that the size is final before the window is centred on the main
    // window.
    adjustSize();
    CentreOver(this, app_.MainForm.get());
}

void TFmProgress::FormShow() {
    const DesktopSession& m = app_.session();
    setWindowTitle(QString::fromStdString(m.ModelDef.ModelName) + QStringLiteral(" run progress"));
    LblBegin->setText(ShowNumber(m.StartTime));
    LblEnd->setText(ShowNumber(m.StopTime));
    runProgressBar->setValue(0);
}

void TFmProgress::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

void TFmProgress::BtnCancelClick() {
    const MsgResult answer = app_.Messages().ShowMessage(
        MsgKind::Confirmation, "Are you sure you want to abort this run?", MsgButtons::YesNo);
    if (answer != MsgResult::Yes) return;
    if (job_) job_->Cancel();
    // The output display then stays hidden after the cancelled run.
    if (app_.FmDisplayData) app_.FmDisplayData->SetShowAfterRun(false);
}

void TFmProgress::reject() {
    Guarded(app_.Messages(), [this] { BtnCancelClick(); });
}

void TFmProgress::Progress(int percent) {
    // Repainting only on a new position keeps long runs from spending their time drawing.
    if (percent != runProgressBar->value()) runProgressBar->setValue(percent);
}

void TFmProgress::hideEvent(QHideEvent* event) {
    // Disconnecting on hide means a late progressChanged from the finished job cannot move the bar
    // during the next showing.
    if (job_) disconnect(job_, nullptr, this, nullptr);
    job_ = nullptr;
    QDialog::hideEvent(event);
}

}  // namespace tesmo
