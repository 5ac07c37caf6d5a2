#include "ui/runaction.h"

#include <QLineEdit>
#include <string>
#include <vector>

#include "fileio/driverseries.h"
#include "fileio/outputfile.h"
#include "model/exceptions.h"
#include "run/runmodel.h"
#include "ui/desktopapp.h"
#include "ui/errorhandler.h"
#include "ui/localenumbers.h"
#include "ui/longjob.h"
#include "ui/mainform.h"
#include "ui/progressbar.h"
#include "ui/trouble.h"

namespace tesmo {

namespace {

// A cancel that reached the run ends it without a message.
bool IsUserCancel(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const EUserCancel&) {
        return true;
    } catch (...) {
        return false;
    }
}

// What a run takes from the session, copied on the GUI thread before it starts: the worker
// never touches the session.
struct RunInputs {
    SiteValues site;
    RunSettings runSettings;
    std::string driverFile;
    std::string outputFile;
};

// The run itself, on whichever thread calls it. A driver file that does not exist is
// announced through `announceMissing` and then fails the run before the output file is
// touched.
RunResult RunInto(const RunInputs& in, RunFeedback* feedback,
                  const std::function<void()>& announceMissing) {
    std::shared_ptr<const DriverSeries> drivers;
    try {
        drivers = ReadDriverSeries(in.driverFile);
    } catch (const EMissingDriverFile&) {
        announceMissing();
        throw;
    }
    OutputFileSink output(in.outputFile, in.runSettings.RunOptions.AppendOutput);
    return RunModel(in.site, in.runSettings, *drivers, output, feedback);
}

}  // namespace

RunAction::RunAction(DesktopApp& app) : app_(app), job_(new LongJob(this)) {}

RunAction::~RunAction() = default;

bool RunAction::Running() const {
    return job_->Running();
}

bool RunAction::TimesAllowARun() {
    const DesktopSession& m = app_.session();
    // "Run" stays enabled once the times were valid; a span made empty or reversed since then
    // would write one row and end without a word.
    if (m.StopTime > m.StartTime) return true;
    app_.Messages().ShowMessage(MsgKind::Warning,
                                "The stop time (" + ShowNumber(m.StopTime).toStdString() +
                                    ") must come after the start time (" +
                                    ShowNumber(m.StartTime).toStdString() +
                                    "). The run was not started.",
                                MsgButtons::Ok);
    return false;
}

void RunAction::Trigger() {
    if (Running() || !TimesAllowARun()) return;
    if (app_.session().Interactive) {
        RunOnWorker();
    } else {
        RunHere();
    }
}

void RunAction::RunHere() {
    DesktopSession& m = app_.session();
    m.SavedStates = m.stat;
    const RunInputs in{m.Site(), m.Settings(), m.DriverFileName, m.OutFileName};
    std::exception_ptr failure;
    try {
        const RunResult result = RunInto(in, nullptr, [&m] {
            m.Messages().ShowMessage(MsgKind::Error, kMissingDriverFile, MsgButtons::Ok);
        });
        m.TakeRunResult(result);
        failure = result.failure;
    } catch (...) {
        failure = std::current_exception();
    }
    m.OutputCurrent = true;
    emit runEnded();
    if (failure) std::rethrow_exception(failure);
}

void RunAction::RunOnWorker() {
    DesktopSession& m = app_.session();
    TMainForm* main = app_.MainForm.get();
    IOutputDisplay* display = app_.FmDisplayData.get();

    // The start of a run: the windows first, then the copies that the worker takes.
    app_.FmProgress->Start(job_);
    if (main) main->setEnabled(false);
    if (display) {
        display->Window()->setEnabled(false);
        display->SetNeedsReload(true);
        if (main && main->MIAutoChart->isChecked()) display->SetShowAfterRun(true);
    }
    m.SavedStates = m.stat;
    const RunInputs in{m.Site(), m.Settings(), m.DriverFileName, m.OutFileName};

    // What the run says on the way (where the driver data ended) is told after its end.
    std::vector<std::string> notes;
    const QMetaObject::Connection noting =
        connect(job_, &LongJob::message, this,
                [&notes](const QString& text) { notes.push_back(text.toStdString()); });
    IMessageService& messages = app_.Messages();
    std::exception_ptr failure;
    job_->RunAndWait(
        [in, &messages](JobFeedback& feedback) {
            return RunInto(in, &feedback, [&feedback, &messages] {
                feedback.Post([&messages] {
                    messages.ShowMessage(MsgKind::Error, kMissingDriverFile, MsgButtons::Ok);
                });
            });
        },
        [&m, &failure](std::optional<RunResult> result, std::exception_ptr thrown) {
            if (result) {
                m.TakeRunResult(*result);
                failure = result->failure;
            } else {
                failure = thrown;
            }
        });
    disconnect(noting);

    // The end of a run, however it ended.
    m.OutputCurrent = true;
    if (display) display->SetOutputFileName(m.OutFileName);
    m.Refresh();
    if (main) {
        main->setEnabled(true);
        main->PresentBox->setText(ShowNumber(m.PresentTime, 5));
    }
    if (display) display->Window()->setEnabled(true);
    app_.FmProgress->hide();
    emit runEnded();
    if (!failure) {
        for (const std::string& note : notes)
            messages.ShowMessage(MsgKind::Warning, note, MsgButtons::Ok);
    }
    if (display && display->ShowAfterRun() && !display->Window()->isVisible())
        display->ShowModal(false);
    if (failure && !IsUserCancel(failure)) app_.FmTrouble->ShowRunError(ExceptionText(failure));
}

}  // namespace tesmo
