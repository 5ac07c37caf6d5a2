// The calibration panel before and after a calibration run on a year of the example site, the
// parameter chooser, the reload dialog and the driver editor (the program is started from the
// source folder).
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <cstdio>

#include "model/catalogue_index.h"
#include "screenshots/shots.h"
#include "ui/calibrate.h"
#include "ui/desktopapp.h"
#include "ui/desktopsession.h"
#include "ui/display.h"
#include "ui/errorhandler.h"
#include "ui/mainform.h"
#include "ui/note.h"
#include "ui/paramlist.h"
#include "ui/reloaddlg.h"

namespace tesmo {

namespace {

// Names the example site's files and a year's run, as a user would type them, with the output
// in a scratch folder.
void NameExampleRun(DesktopApp& app) {
    static QTemporaryDir folder;
    TMainForm& main = *app.MainForm;
    try {
        main.ParamBox->setText(QStringLiteral("examples/newyork.par"));
        main.ChooseParamFile(main.ParamBox);
        main.DriverBox->setText(QStringLiteral("examples/newyork.drr"));
        main.ChooseDriver(main.DriverBox);
        main.OutputBox->setText(folder.filePath(QStringLiteral("calibrate.out")));
        main.ChooseOutputFile(main.OutputBox);
        main.MEStopTime->setText(QStringLiteral("366"));
        main.MEStopTime->setModified(true);
        main.MEStopTimeExit();
    } catch (...) {
        std::fprintf(stderr, "screenshots: example site: %s\n",
                     ExceptionText(std::current_exception()).c_str());
    }
}

// Chooses a parameter for a slot as the chooser's "Select" does.
void Assign(DesktopApp& app, int slot, int parameter) {
    TFmParamList& chooser = *ParamListOf(app);
    chooser.Slot = slot;
    chooser.SelectIndex(parameter - 1);
    chooser.btnSelectClick();
}

// The chart of leaf area and daily photosynthesis over the year, with foliage density and the
// photosynthesis factor on the panel. `after`: then "Parameters" unchecked, foliage density
// from 40 down to 30, Run and Update Chart.
QWidget* Calibration(DesktopApp& app, bool after) {
    NameExampleRun(app);
    app.MainForm->BtnRunClick();
    TFmDisplayData& display = *DisplayOf(app);
    display.TableMode = false;
    display.resize(1100, 760);
    display.FormShow();
    for (const char* name : {"Leaf Area Index", "Photosynthesis: daily"}) {
        const auto items =
            display.LbxSeries->findItems(QString::fromLatin1(name), Qt::MatchExactly);
        if (!items.isEmpty()) items.first()->setSelected(true);
    }
    Assign(app, 1, pa::mF);
    Assign(app, 2, pa::aNf);
    display.BtnUpdateChartClick();
    if (after) {
        TCalibratePanel& panel = *display.pnCalibrate;
        panel.cbParams->setChecked(false);
        panel.Field(1)->setText(QStringLiteral("30"));
        panel.Field(1)->setModified(true);
        panel.meParExit(panel.Field(1));
        panel.BtnRunCalibrateClick();
        display.BtnUpdateChartClick();
    }
    display.show();
    return &display;
}

QWidget* Chooser(DesktopApp& app, bool names) {
    TFmParamList& chooser = *ParamListOf(app);
    chooser.SelectIndex(pa::mF - 1);
    if (names) chooser.rbParameterName->setChecked(true);
    chooser.show();
    return &chooser;
}

}  // namespace

void AddCalibrationShots(std::vector<Shot>& shots) {
    shots.push_back({"TFmDisplayData-CalibrateBefore",
                     [](DesktopApp& app) { return Calibration(app, false); }});
    shots.push_back(
        {"TFmDisplayData-CalibrateAfter", [](DesktopApp& app) { return Calibration(app, true); }});
    shots.push_back({"TFmParamList", [](DesktopApp& app) { return Chooser(app, false); }});
    shots.push_back({"TFmParamList-Names", [](DesktopApp& app) { return Chooser(app, true); }});
    shots.push_back({"TDlgReload", [](DesktopApp& app) -> QWidget* {
                         app.DlgReload->show();
                         return app.DlgReload.get();
                     }});
    shots.push_back({"TFmNote", [](DesktopApp& app) -> QWidget* {
                         NameExampleRun(app);
                         app.FmNote->show();
                         return app.FmNote.get();
                     }});
}

}  // namespace tesmo
