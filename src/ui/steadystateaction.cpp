/*
 * Wires the Steady State menu item to the spin-up window. Its trigger runs Trigger inside the
 * error guard, which gets the window from Window and then shows it and brings it forward.
 */
#include "ui/steadystateaction.h"

#include <QAction>

#include "ui/desktopapp.h"
#include "ui/errorhandler.h"
#include "ui/mainform.h"
#include "ui/spinupwindow.h"

namespace tesmo {

SteadyStateAction::SteadyStateAction(DesktopApp& app, QAction* item) : QObject(item), app_(app) {
    item->setEnabled(true);
    item->setToolTip(QStringLiteral(
        "Spin the site up: cycle the driver record until the chosen pools stop drifting"));
    item->setStatusTip(item->toolTip());
    connect(item, &QAction::triggered, this,
            [this] { Guarded(app_.Messages(), [this] { Trigger(); }); });
}

SteadyStateAction::~SteadyStateAction() = default;

TFmSpinup& SteadyStateAction::Window() {
    if (!window_) {
        // The window is made once, with the main form as parent, and is kept in window_, so later
        // triggers reuse it.
        window_ = std::make_unique<TFmSpinup>(app_, app_.MainForm.get());
        // Application modality blocks input to every other window while this one is open.
        window_->setWindowModality(Qt::ApplicationModal);
    }
    return *window_;
}

void SteadyStateAction::Trigger() {
    TFmSpinup& window = Window();
    window.show();
    window.raise();
    window.activateWindow();
}

}  // namespace tesmo
