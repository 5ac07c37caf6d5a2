// The main window's "Run": the windows around a simulation run. The run itself is the core's;
// here the progress window is shown, the main window and the output display are disabled
// while it goes, and at its end the output is marked current, the present time shown, what the
// run had to say shown, and a failure reported in the error window.
#include <QAction>
#include <QLineEdit>

#include "fileio/outputfile.h"
#include "model/exceptions.h"
#include "run/runmodel.h"
#include "ui/desktopapp.h"
#include "ui/errorhandler.h"
#include "ui/localenumbers.h"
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

}  // namespace

std::exception_ptr TMainForm::RunOnce(RunFeedback* feedback) {
    DesktopSession& m = app_.session();
    try {
        SavedStates = m.stat;
        // A driver file that does not exist is announced here and fails the run before the
        // output file is touched.
        const auto drivers = m.ReadDrivers(DriverFileName);
        OutputFileSink output(OutFileName, m.RunOptions.AppendOutput);
        const RunResult result = RunModel(m.Site(), m.Spec(), *drivers, output, feedback);
        m.TakeRunResult(result);
        return result.failure;
    } catch (...) {
        return std::current_exception();
    }
}

void TMainForm::BtnRunClick() {
    if (running_) return;
    DesktopSession& m = app_.session();
    // "Run" stays enabled once the times were valid; a span made empty or reversed since then
    // would write one row and end without a word.
    if (!(m.StopTime > m.StartTime)) {
        app_.Messages().ShowMessage(MsgKind::Warning,
                                    "The stop time (" + ShowNumber(m.StopTime).toStdString() +
                                        ") must come after the start time (" +
                                        ShowNumber(m.StartTime).toStdString() +
                                        "). The run was not started.",
                                    MsgButtons::Ok);
        return;
    }
    if (!Interactive) {
        const std::exception_ptr failure = RunOnce(nullptr);
        OutputCurrent = true;
        if (failure) std::rethrow_exception(failure);
        return;
    }

    IOutputDisplay* display = app_.FmDisplayData.get();
    running_ = true;
    app_.FmProgress->Start();
    setEnabled(false);
    if (display) {
        display->Window()->setEnabled(false);
        display->SetNeedsReload(true);
        if (MIAutoChart->isChecked()) display->SetShowAfterRun(true);
    }

    const std::exception_ptr failure = RunOnce(app_.FmProgress.get());

    running_ = false;
    OutputCurrent = true;
    if (display) display->SetOutputFileName(OutFileName);
    UpdateMainForm();
    setEnabled(true);
    if (display) display->Window()->setEnabled(true);
    PresentBox->setText(ShowNumber(m.PresentTime, 5));
    app_.FmProgress->hide();
    // What the run said on the way (where the driver data ended), unless it failed.
    const std::vector<std::string> notes = app_.FmProgress->TakeMessages();
    if (!failure) {
        for (const std::string& note : notes)
            app_.Messages().ShowMessage(MsgKind::Warning, note, MsgButtons::Ok);
    }
    if (display && display->ShowAfterRun() && !display->Window()->isVisible())
        DisplayOutput(MIChart);
    if (failure && !IsUserCancel(failure)) app_.FmTrouble->ShowRunError(ExceptionText(failure));
}

}  // namespace tesmo
