// The sensitivity window on a year of the example site: before Start, with four parameters
// ticked, and with the result of a small screening (the program is started from the source
// folder).
#include <QCoreApplication>
#include <QLineEdit>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>

#include "screenshots/shots.h"
#include "ui/desktopapp.h"
#include "ui/errorhandler.h"
#include "ui/mainform.h"
#include "ui/sensitivity.h"
#include "ui/sensitivityaction.h"
#include "ui/sensitivityresult.h"

namespace tesmo {

namespace {

// Names the example parameter, driver and output files and a stop time of 366 in the main window,
// the way a user would. It then ticks four parameters and sets 10 trajectories. With `result` set,
// it also starts the screening and waits for it to end.
QWidget* Sensitivity(DesktopApp& app, bool result) {
    // It is static, so one temporary folder serves both shots and lasts until the program exits.
    // The output file goes there rather than into the source folder.
    static QTemporaryDir folder;
    TMainForm& main = *app.MainForm;
    try {
        main.ParamBox->setText(QStringLiteral("examples/newyork.par"));
        main.ChooseParamFile(main.ParamBox);
        main.DriverBox->setText(QStringLiteral("examples/newyork.drr"));
        main.ChooseDriver(main.DriverBox);
        main.OutputBox->setText(folder.filePath(QStringLiteral("sensitivity.out")));
        main.ChooseOutputFile(main.OutputBox);
        main.MEStopTime->setText(QStringLiteral("366"));
        main.MEStopTime->setModified(true);
        main.MEStopTimeExit();
    } catch (...) {
        // A failing file is reported but does not stop the shot: the window is still prepared and
        // photographed.
        std::fprintf(stderr, "screenshots: example site: %s\n",
                     ExceptionText(std::current_exception()).c_str());
    }
    TFmSensitivity& w = main.findChild<SensitivityAction*>()->Window();
    w.LoadParameters();
    for (const char* symbol : {"mF", "aNf", "Deltad", "Clmid"})
        w.TickParameter(symbol);
    w.SeTrajectories->setValue(10);
    w.UpdateRunCount();
    w.show();
    if (result) {
        w.BtnStartClick();
        // Serves events every 20 ms so the running job's results reach the window. The loop ends
        // only when the job stops.
        while (w.Job().Running()) {
            QCoreApplication::processEvents();
            QThread::msleep(20);
        }
        w.Result->setFocus();
    }
    return &w;
}

}  // namespace

void AddSensitivityShots(std::vector<Shot>& shots) {
    shots.push_back(
        {"TFmSensitivity-Before", [](DesktopApp& app) { return Sensitivity(app, false); }});
    shots.push_back(
        {"TFmSensitivity-Result", [](DesktopApp& app) { return Sensitivity(app, true); }});
}

}  // namespace tesmo
