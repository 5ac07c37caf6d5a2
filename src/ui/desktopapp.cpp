#include "ui/desktopapp.h"

#include <QCoreApplication>

#include "ui/aboutbox.h"
#include "ui/dataform.h"
#include "ui/display.h"
#include "ui/mainform.h"
#include "ui/note.h"
#include "ui/options.h"
#include "ui/paramlist.h"
#include "ui/params.h"
#include "ui/progressbar.h"
#include "ui/reloaddlg.h"
#include "ui/scaledlg.h"
#include "ui/seriesform.h"
#include "ui/tesmoapplication.h"
#include "ui/trouble.h"

namespace tesmo {

DesktopApp::DesktopApp(std::unique_ptr<IUiMessages> messages) : messages_(std::move(messages)) {
    // The title decides the main window's interactive mode, so it comes first.
    QCoreApplication::setApplicationName(QStringLiteral("Tesmo"));
    session_.SetMessages(messages_.get());
    if (auto* app = TesmoApplication::Instance()) app->SetMessages(messages_.get());
    CreateWindows();
}

DesktopApp::~DesktopApp() {
    if (auto* app = TesmoApplication::Instance(); app && app->Messages() == messages_.get())
        app->SetMessages(nullptr);
}

// The start-up order. The main window fills the times while it is created, and the options
// dialog reads the time unit, so these two come first.
void DesktopApp::CreateWindows() {
    Runs = std::make_unique<RunAction>(*this);
    MainForm = std::make_unique<TMainForm>(*this);
    FmOptions = std::make_unique<TFmOptions>(*this);
    DlgScale = std::make_unique<TDlgScale>(*this);
    DlgReload = std::make_unique<TDlgReload>(*this);
    FmParameter = std::make_unique<TFmParameter>(*this);
    DataForm = std::make_unique<TDataForm>(*this);
    FmNote = std::make_unique<TFmNote>(*this);
    FmDisplayData = std::make_unique<TFmDisplayData>(*this);
    FmAbout = std::make_unique<TFmAbout>(*this);
    FmSeries = std::make_unique<TFmSeries>(*this);
    FmTrouble = std::make_unique<TFmTrouble>(*this);
    FmProgress = std::make_unique<TFmProgress>(*this);
    FmParamList = std::make_unique<TFmParamList>(*this);
    MainForm->ConnectWindows();
}

}  // namespace tesmo
