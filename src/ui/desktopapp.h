// The desktop program's one application object: it owns the session (what the windows share),
// the message service and every window, and creates the windows once, in the start-up order, the
// main window first. The program and every window test make one; windows reach each other through
// it.
#pragma once

#include <QDialog>
#include <memory>

#include "ui/desktopsession.h"
#include "ui/outputdisplay.h"
#include "ui/runaction.h"
#include "ui/uimessages.h"

namespace tesmo {

class TMainForm;
class TFmOptions;
class TFmParameter;
class TDataForm;
class TFmAbout;
class TFmTrouble;
class TFmProgress;

class DesktopApp {
    // Declared before the windows so that they outlive them.
    DesktopSession session_;
    std::unique_ptr<IUiMessages> messages_;

  public:
    // Sets the application title, connects the message service to the session and to the
    // global error handler, then creates the windows.
    explicit DesktopApp(std::unique_ptr<IUiMessages> messages);
    ~DesktopApp();
    DesktopApp(const DesktopApp&) = delete;
    DesktopApp& operator=(const DesktopApp&) = delete;

    DesktopSession& session() { return session_; }
    IUiMessages& Messages() { return *messages_; }

    // The actions that more than one window triggers.
    std::unique_ptr<RunAction> Runs;  // "Run": the main window's and the calibration panel's

    // The windows, in start-up order. A window that does not exist yet in this program stays
    // null; the main window keeps the menu items that would open it disabled.
    std::unique_ptr<TMainForm> MainForm;
    std::unique_ptr<TFmOptions> FmOptions;
    std::unique_ptr<QDialog> DlgScale;          // axis scale of the output chart
    std::unique_ptr<QDialog> DlgReload;         // reload parameters and states from the file
    std::unique_ptr<TFmParameter> FmParameter;  // parameter editor
    std::unique_ptr<TDataForm> DataForm;        // state-variable and process tables
    std::unique_ptr<QDialog> FmNote;            // driver editor
    std::unique_ptr<IOutputDisplay> FmDisplayData;
    std::unique_ptr<TFmAbout> FmAbout;
    std::unique_ptr<QDialog> FmSeries;  // series chooser of the output chart
    std::unique_ptr<TFmTrouble> FmTrouble;
    std::unique_ptr<TFmProgress> FmProgress;
    std::unique_ptr<QDialog> FmParamList;  // parameter chooser of the calibration panel

  private:
    void CreateWindows();
};

}  // namespace tesmo
