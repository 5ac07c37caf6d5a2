// The main window's "Run": the windows around a simulation run. The run itself is the core's;
// here the progress window is shown, the main window and the output display are disabled
// while it goes, and at its end the output is marked current, the present time shown and a
// failure reported in the error window.
#include <QAction>
#include <QLineEdit>

#include "model/exceptions.h"
#include "run/simulation.h"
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

void TMainForm::BtnRunClick() {
    if (running_) return;
    Model& m = app_.model();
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
        IRunObserver quiet;
        try {
            RunSimulation(m, DriverFileName, OutFileName, SavedStates, quiet);
        } catch (...) {
            OutputCurrent = true;
            throw;
        }
        OutputCurrent = true;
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

    std::exception_ptr failure;
    try {
        RunSimulation(m, DriverFileName, OutFileName, SavedStates, *app_.FmProgress);
    } catch (...) {
        failure = std::current_exception();
    }

    running_ = false;
    OutputCurrent = true;
    if (display) display->SetOutputFileName(OutFileName);
    UpdateMainForm();
    setEnabled(true);
    if (display) display->Window()->setEnabled(true);
    PresentBox->setText(ShowNumber(m.PresentTime, 5));
    app_.FmProgress->hide();
    if (display && display->ShowAfterRun() && !display->Window()->isVisible())
        DisplayOutput(MIChart);
    if (failure && !IsUserCancel(failure)) app_.FmTrouble->ShowRunError(ExceptionText(failure));
}

}  // namespace tesmo
