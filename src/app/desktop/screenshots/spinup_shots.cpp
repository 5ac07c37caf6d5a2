// The spin-up window during and after a spin-up of the example site from its states with the
// soil's organic pools cut by 30 % (the program is started from the source folder).
#include <QCoreApplication>
#include <QLineEdit>
#include <QThread>
#include <cstdio>

#include "model/catalogue_index.h"
#include "screenshots/shots.h"
#include "ui/desktopapp.h"
#include "ui/desktopsession.h"
#include "ui/errorhandler.h"
#include "ui/mainform.h"
#include "ui/outputchart.h"
#include "ui/spinupwindow.h"
#include "ui/steadystateaction.h"

namespace tesmo {

namespace {

// Serves events until `done` holds or a minute has passed.
template <class Done>
void WaitFor(Done done) {
    for (int i = 0; i < 6000 && !done(); ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(10);
    }
}

// The example's files named in the main window, the soil cut, the window open; `accelerate`
// ticked, then Start.
TFmSpinup* StartExampleSpinup(DesktopApp& app, bool accelerate) {
    TMainForm& main = *app.MainForm;
    try {
        main.ParamBox->setText(QStringLiteral("examples/newyork.par"));
        main.ChooseParamFile(main.ParamBox);
        main.DriverBox->setText(QStringLiteral("examples/newyork.drr"));
        main.ChooseDriver(main.DriverBox);
    } catch (...) {
        std::fprintf(stderr, "screenshots: example site: %s\n",
                     ExceptionText(std::current_exception()).c_str());
        return nullptr;
    }
    statearray& stat = app.session().stat;
    for (int s : {st::Cs, st::Ce, st::Ci, st::Ch, st::Na, st::Nh})
        stat[s].value *= 0.7;
    auto* action = main.findChild<SteadyStateAction*>();
    if (!action) return nullptr;
    TFmSpinup& w = action->Window();
    w.show();
    w.CbAccelerate->setChecked(accelerate);
    w.BtnStartClick();
    return &w;
}

QWidget* During(DesktopApp& app) {
    TFmSpinup* w = StartExampleSpinup(app, false);
    if (!w) return nullptr;
    // Ten cycles drawn; the spin-up goes on while the picture is taken (and is cancelled with
    // the window).
    WaitFor([w] { return !w->Running() || w->Chart->Series(1)->data()->size() >= 10; });
    return w;
}

QWidget* After(DesktopApp& app) {
    TFmSpinup* w = StartExampleSpinup(app, true);
    if (!w) return nullptr;
    WaitFor([w] { return !w->Running(); });
    return w;
}

}  // namespace

void AddSpinupShots(std::vector<Shot>& shots) {
    shots.push_back({"TFmSpinup-During", During});
    shots.push_back({"TFmSpinup-After", After});
}

}  // namespace tesmo
