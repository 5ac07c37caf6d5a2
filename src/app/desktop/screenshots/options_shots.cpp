#include <QAction>

#include "screenshots/shots.h"
#include "ui/desktopapp.h"
#include "ui/mainform.h"
#include "ui/options.h"

namespace tesmo {

namespace {

QWidget* OptionsPage(DesktopApp& app, QAction* item) {
    app.MainForm->OptionsItem = item;
    app.FmOptions->show();  // not modal here, so the picture can be taken
    return app.FmOptions.get();
}

}  // namespace

void AddOptionsShots(std::vector<Shot>& shots) {
    shots.push_back({"TFmOptions-RunOptions",
                     [](DesktopApp& app) { return OptionsPage(app, app.MainForm->MISpecialRun); }});
    shots.push_back({"TFmOptions-OutputOptions", [](DesktopApp& app) {
                         return OptionsPage(app, app.MainForm->MIOutputOptions);
                     }});
    shots.push_back({"TFmOptions-TimeSteps",
                     [](DesktopApp& app) { return OptionsPage(app, app.MainForm->MITimeSteps); }});
}

}  // namespace tesmo
