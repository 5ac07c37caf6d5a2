#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>

#include "screenshots/shots.h"
#include "ui/desktopapp.h"
#include "ui/mainform.h"

namespace tesmo {

namespace {

QWidget* MainWindow(DesktopApp& app) {
    TMainForm& main = *app.MainForm;
    // Names only: the files need not exist for the picture.
    DesktopSession& m = app.session();
    m.ParamFileName = "examples/newyork.par";
    m.DriverFileName = "examples/newyork.drr";
    m.OutFileName = "newyork.out";
    main.MEStopTime->setText(QStringLiteral("3650"));
    main.MEStopTime->setModified(true);
    main.MEStopTimeExit();
    main.show();
    return &main;
}

// An open menu, to show the radio items and check marks.
QWidget* OptionsMenu(DesktopApp& app) {
    TMainForm& main = *app.MainForm;
    main.show();
    main.MIOptions->popup(main.mapToGlobal(QPoint(0, main.menuBar()->height())));
    return main.MIOptions;
}

}  // namespace

void AddMainWindowShots(std::vector<Shot>& shots) {
    shots.push_back({"TMainForm", MainWindow});
    shots.push_back({"TMainForm-OptionsMenu", OptionsMenu});
}

}  // namespace tesmo
