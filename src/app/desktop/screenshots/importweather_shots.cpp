/*
 * Adds two shots: the main window's Files menu opened just below the menu bar, and the weather
 * import dialog filled in with the example site's values and then shown. Each prepare function
 * returns the widget that main grabs after it has served events.
 */
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>

#include "screenshots/shots.h"
#include "ui/desktopapp.h"
#include "ui/importweather.h"
#include "ui/importweatheraction.h"
#include "ui/localenumbers.h"
#include "ui/mainform.h"

namespace tesmo {

namespace {

// The dialog filled in as for the example site (names only: nothing is read).
QWidget* ImportDialog(DesktopApp& app) {
    auto* action = app.MainForm->findChild<ImportWeatherAction*>();
    // With no import action among the main window's children this returns null, and main then
    // counts the shot as failed.
    if (!action) return nullptr;
    TFmImportWeather& d = action->Dialog();
    d.EdWeatherFile->setText(QStringLiteral("examples/data/weather.csv"));
    d.CbFormat->setCurrentIndex(2);
    d.EdColumns->setText(QStringLiteral("tmax=temp_max; tmin=temp_min; prcp=precipitation"));
    d.EdWhere->setText(QStringLiteral("location=New York"));
    d.EdLatitude->setText(ShowNumber(40.78));
    d.EdLongitude->setText(ShowNumber(-73.97));
    d.CbKrs->setCurrentIndex(1);
    d.RbCo2File->setChecked(true);
    d.EdCo2File->setText(QStringLiteral("examples/data/co2-concentration.csv"));
    d.EdNdep->setText(ShowNumber(0.8));
    d.EdDriverFile->setText(QStringLiteral("examples/newyork.drr"));
    d.show();
    return &d;
}

QWidget* FilesMenu(DesktopApp& app) {
    TMainForm& main = *app.MainForm;
    main.show();
    // The menu pops up at the menu bar's lower left corner in screen coordinates, and the menu
    // itself is returned, so the picture holds only the menu.
    main.MIFiles->popup(main.mapToGlobal(QPoint(0, main.menuBar()->height())));
    return main.MIFiles;
}

}  // namespace

void AddImportWeatherShots(std::vector<Shot>& shots) {
    shots.push_back({"TMainForm-FilesMenu", FilesMenu});
    shots.push_back({"TFmImportWeather", ImportDialog});
}

}  // namespace tesmo
