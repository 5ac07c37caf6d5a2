// "Calculate > Sensitivity...": opens the sensitivity window (sensitivity.h), made on first use
// and kept, so that a second screening starts from the first's choices and the last result
// stays on show.
#pragma once

#include <QObject>
#include <memory>

class QAction;
class QMenu;

namespace tesmo {

class DesktopApp;
class TFmSensitivity;

class SensitivityAction : public QObject {
    Q_OBJECT

  public:
    // Adds the item "Sensitivity..." (object name MISensitivity) to the end of `menu`; the
    // action belongs to the menu.
    SensitivityAction(DesktopApp& app, QMenu* menu);
    ~SensitivityAction() override;

    QAction* Item() const { return item_; }
    TFmSensitivity& Window();
    void Trigger();

  private:
    DesktopApp& app_;
    QAction* item_;
    std::unique_ptr<TFmSensitivity> window_;
};

}  // namespace tesmo
