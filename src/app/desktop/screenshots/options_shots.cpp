/*
 * Adds three shots of the options window, one per page. Page() writes the page into the session's
 * OptionsItem, then shows the window without a modal loop and returns it. The text after the dash
 * in each file name matches the page it sets.
 */
#include <QAction>

#include "screenshots/shots.h"
#include "ui/desktopapp.h"
#include "ui/mainform.h"
#include "ui/options.h"

namespace tesmo {

namespace {

QWidget* Page(DesktopApp& app, OptionsPage page) {
    app.session().OptionsItem = page;
    app.FmOptions->show();  // not modal here, so the picture can be taken
    return app.FmOptions.get();
}

}  // namespace

void AddOptionsShots(std::vector<Shot>& shots) {
    shots.push_back({"TFmOptions-RunOptions",
                     [](DesktopApp& app) { return Page(app, OptionsPage::RunOptions); }});
    shots.push_back({"TFmOptions-OutputOptions",
                     [](DesktopApp& app) { return Page(app, OptionsPage::OutputOptions); }});
    shots.push_back({"TFmOptions-TimeSteps",
                     [](DesktopApp& app) { return Page(app, OptionsPage::TimeSteps); }});
}

}  // namespace tesmo
