// The progress window of a run: start and stop time, a bar from 0 to 100 and "Cancel". It is
// the run's observer in the desktop program: it moves the bar and serves the event loop once
// per step, which is where a cancel arrives.
#pragma once

#include <QDialog>

#include "run/observer.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace tesmo {

class DesktopApp;

class TFmProgress : public QDialog, public IRunObserver {
    Q_OBJECT

  public:
    explicit TFmProgress(DesktopApp& app);
    ~TFmProgress() override;

    // Shows the window, not modal, centred on the main window.
    void Start();
    void FormShow();
    void BtnCancelClick();

    // IRunObserver
    void Progress(Model& m, int percent, double presentTime) override;
    void ProcessMessages(Model& m) override;

    QLabel* LblBegin = nullptr;
    QProgressBar* runProgressBar = nullptr;
    QLabel* LblEnd = nullptr;
    QPushButton* BtnCancel = nullptr;

  public slots:
    // Escape asks about cancelling the run rather than hiding the window.
    void reject() override;

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    DesktopApp& app_;
};

}  // namespace tesmo
