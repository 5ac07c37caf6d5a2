/*
 * Adds four shots of small windows. The about box is simply shown. The user guide is opened
 * through its menu action and then looked up. The trouble window gets a sample error text with its
 * second memo hidden. The progress window is started over the times 1 to 3650 with its bar set to
 * 40.
 */
#include <QAction>
#include <QPlainTextEdit>
#include <QProgressBar>

#include "screenshots/shots.h"
#include "ui/aboutbox.h"
#include "ui/desktopapp.h"
#include "ui/mainform.h"
#include "ui/progressbar.h"
#include "ui/trouble.h"
#include "ui/userguide.h"

namespace tesmo {

void AddSmallWindowShots(std::vector<Shot>& shots) {
    shots.push_back({"TFmAbout", [](DesktopApp& app) -> QWidget* {
                         app.FmAbout->show();
                         return app.FmAbout.get();
                     }});
    shots.push_back({"TFmUserGuide", [](DesktopApp& app) -> QWidget* {
                         app.MainForm->MIUserGuide->trigger();
                         // Looked up after the trigger; if no such child exists this is null, and
                         // main counts the shot as failed.
                         return app.MainForm->findChild<TFmUserGuide*>();
                     }});
    shots.push_back({"TFmTrouble", [](DesktopApp& app) -> QWidget* {
                         TFmTrouble& trouble = *app.FmTrouble;
                         trouble.MmError->setPlainText(
                             QStringLiteral("Step size too small in routine RKQualityControl"));
                         trouble.Memo1->hide();
                         trouble.show();
                         return &trouble;
                     }});
    shots.push_back({"TFmProgress", [](DesktopApp& app) -> QWidget* {
                         app.session().StartTime = 1;
                         app.session().StopTime = 3650;
                         app.FmProgress->Start();
                         app.FmProgress->runProgressBar->setValue(40);
                         return app.FmProgress.get();
                     }});
}

}  // namespace tesmo
