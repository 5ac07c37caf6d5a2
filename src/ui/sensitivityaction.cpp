/*
 * Adds the sensitivity item to a menu, and on each trigger shows the sensitivity window modally.
 * The window is created on first use with the main form as its parent, and the handler runs inside
 * Guarded with the application's messages.
 */
#include "ui/sensitivityaction.h"

#include <QAction>
#include <QMenu>

#include "ui/desktopapp.h"
#include "ui/errorhandler.h"
#include "ui/mainform.h"
#include "ui/sensitivity.h"

namespace tesmo {

SensitivityAction::SensitivityAction(DesktopApp& app, QMenu* menu)
    : QObject(menu), app_(app), item_(menu->addAction(QStringLiteral("Se&nsitivity..."))) {
    item_->setObjectName(QStringLiteral("MISensitivity"));
    item_->setStatusTip(QStringLiteral(
        "Which parameters matter: a Morris screening of chosen parameters for chosen outputs"));
    item_->setToolTip(item_->statusTip());
    connect(item_, &QAction::triggered, this,
            [this] { Guarded(app_.Messages(), [this] { Trigger(); }); });
}

SensitivityAction::~SensitivityAction() = default;

TFmSensitivity& SensitivityAction::Window() {
    // The window is created once and kept in window_, so every later trigger reopens the same
    // dialog.
    if (!window_) window_ = std::make_unique<TFmSensitivity>(app_, app_.MainForm.get());
    return *window_;
}

void SensitivityAction::Trigger() {
    Window().exec();
}

}  // namespace tesmo
