// The spin-up window ("Calculate" > "Steady State..."): the pools to watch with their
// tolerances, the year limit and the acceleration; "Start" cycles the driver record of the main
// window on a worker thread from the session's states, with a live chart of each pool's drift
// per cycle, the years done, the largest drift and the time left; at the end it offers the
// end states for the state table. "Cancel" stops after the cycle in progress and changes
// nothing.
#pragma once

#include <QDialog>
#include <QElapsedTimer>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "study/spinup.h"
#include "ui/longjob.h"

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QSpinBox;

namespace tesmo {

class DesktopApp;
class OutputChart;
class SpinupPoolTable;

// One completed cycle as the window shows it, copied on the spin-up's thread.
struct SpinupCycleView {
    SpinupCycle cycle;
    double yearsDone = 0;
    double maxYears = 0;
    double largestDriftShare = 0;
    int largestDriftPool = 0;
    std::optional<double> yearsLeft;
    std::optional<double> secondsLeft;
};

class TFmSpinup : public QDialog {
    Q_OBJECT

  public:
    explicit TFmSpinup(DesktopApp& app, QWidget* parent = nullptr);
    ~TFmSpinup() override;

    // --- handlers ----------------------------------------------------------------------------
    // Checks the entries, copies the site and the driver file's name from the session and
    // starts the spin-up; returns at once.
    void BtnStartClick();
    void BtnCancelClick();

    bool Running() const { return job_.Running(); }
    LongJob& Job() { return job_; }

    SpinupPoolTable* Pools = nullptr;
    QSpinBox* SeMaxYears = nullptr;
    QCheckBox* CbAccelerate = nullptr;
    QLabel* LbCycle = nullptr;
    OutputChart* Chart = nullptr;
    QLabel* LbYears = nullptr;
    QLabel* LbDrift = nullptr;
    QLabel* LbTimeLeft = nullptr;
    QProgressBar* Bar = nullptr;
    QLabel* LbResult = nullptr;
    QPushButton* BtnStart = nullptr;
    QPushButton* BtnCancel = nullptr;
    QPushButton* BtnClose = nullptr;

  public slots:
    // Escape and the close box: while a spin-up runs they cancel it, and the window closes
    // once it has stopped, asking nothing.
    void reject() override;

  private:
    void SetRunning(bool running);
    void ClearProgress();
    void ShowCycle(const SpinupCycleView& view);
    void Redraw();
    void Finished(std::optional<SpinupResult> result, std::exception_ptr failure);
    void ShowEnd(const SpinupResult& result);
    // Yes: the end states become the session's initial states, marked as an edit.
    void OfferStates(const SpinupResult& result);
    void TakeStates(const SiteValues& spun);

    DesktopApp& app_;
    std::vector<SpinupPool> pools_;  // of the spin-up shown
    std::vector<double> years_;
    std::vector<std::vector<double>> shares_;  // per pool, per cycle
    std::vector<double> humusSetYears_;
    QElapsedTimer lastDraw_;
    bool closeWhenStopped_ = false;
    // Last, so that it is destroyed first: its work is cancelled and waited for while the
    // window it reports to still exists.
    LongJob job_{this};
};

}  // namespace tesmo
