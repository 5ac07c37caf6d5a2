// "Calculate > Steady State...": opens the spin-up window (spinupwindow.h) over the main window.
// The window is made on first use and kept, so that a second spin-up starts from the first's
// entries; it is modal to the program while open, so that nothing changes the site or the
// driver file under a spin-up whose end states it may take.
#pragma once

#include <QObject>
#include <memory>

class QAction;

namespace tesmo {

class DesktopApp;
class TFmSpinup;

class SteadyStateAction : public QObject {
    Q_OBJECT

  public:
    // Enables `item` and makes it open the window; the action belongs to the item.
    SteadyStateAction(DesktopApp& app, QAction* item);
    ~SteadyStateAction() override;

    TFmSpinup& Window();
    void Trigger();

  private:
    DesktopApp& app_;
    std::unique_ptr<TFmSpinup> window_;
};

}  // namespace tesmo
