// The progress window of a run: start and stop time, a bar from 0 to 100 and "Cancel". It is
// the run's feedback in the desktop program: it moves the bar and serves the event loop once
// per step, which is where a cancel arrives.
#pragma once

#include <QDialog>
#include <string>
#include <utility>
#include <vector>

#include "run/feedback.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace tesmo {

class DesktopApp;

class TFmProgress : public QDialog, public RunFeedback {
    Q_OBJECT

  public:
    explicit TFmProgress(DesktopApp& app);
    ~TFmProgress() override;

    // Shows the window, not modal, centred on the main window.
    void Start();
    void FormShow();
    void BtnCancelClick();

    // RunFeedback
    void RunStarting() override;
    void Progress(int percent, double reached) override;
    void StepDone() override;
    void RunEnded() override { ClearCancel(); }
    // Kept for the end of the run, when the window is gone.
    void Message(const std::string& text) override { messages_.push_back(text); }
    std::vector<std::string> TakeMessages() { return std::exchange(messages_, {}); }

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
    std::vector<std::string> messages_;
};

}  // namespace tesmo
