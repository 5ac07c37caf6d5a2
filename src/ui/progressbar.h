// The progress window of a run: start and stop time, a bar from 0 to 100 and "Cancel". It
// follows the run's job on the worker thread: the bar moves when the job's position changes,
// and a confirmed "Cancel" asks the job to stop after the step in progress.
#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

namespace tesmo {

class DesktopApp;
class LongJob;

class TFmProgress : public QDialog {
    Q_OBJECT

  public:
    explicit TFmProgress(DesktopApp& app);
    ~TFmProgress() override;

    // Shows the window, not modal, centred on the main window, following `job` until it hides.
    void Start(LongJob* job = nullptr);
    void FormShow();
    void BtnCancelClick();
    // The bar's position; repainted only when it changes.
    void Progress(int percent);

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
    void hideEvent(QHideEvent* event) override;

  private:
    DesktopApp& app_;
    LongJob* job_ = nullptr;
};

}  // namespace tesmo
