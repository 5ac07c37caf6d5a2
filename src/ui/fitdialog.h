// The calibration panel's "Fit...": fits the parameters of the panel's slots to the
// observations on the output chart. The dialog lists each slot's parameter with its present
// value and editable bounds (50 % either way by default), the observed quantities to fit, the
// method, the starts and the budget of runs; "Start" runs the calibration on a worker thread
// with a progress bar, the runs done and the best objective, and "Cancel". At the end the slots
// and the parameter table hold the fitted values (marked modified; after Cancel the best found
// so far, said as such), the chart shows a normal run at them, and the dialog shows each
// value's standard error and each stream's statistics before and after.
#pragma once

#include <QDialog>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sitedata/observations.h"
#include "study/calibration.h"
#include "ui/longjob.h"

class QComboBox;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace tesmo {

class DesktopApp;
class TCalibratePanel;
class TFmDisplayData;

class TFmFit : public QDialog {
    Q_OBJECT

  public:
    // Columns of TbParams.
    enum ParamColumn { kSymbol, kValue, kLower, kUpper, kFitted, kStdError, kParamColumns };

    TFmFit(DesktopApp& app, TFmDisplayData& display, TCalibratePanel& panel,
           QWidget* parent = nullptr);
    ~TFmFit() override;

    // Fills the lists from the panel's slots and the chart's observations; the bounds start at
    // 50 % either way of each value.
    void FormShow();
    // Checks the bounds and choices (refusing with a message before any run) and starts the fit.
    void BtnStartClick();
    void BtnCancelClick();

    LongJob& Job() { return job_; }
    // The last fit's result, once it has ended.
    const std::optional<CalibrationResult>& Result() const { return result_; }

    QTableWidget* TbParams = nullptr;
    QListWidget* LbxStreams = nullptr;
    QComboBox* CbMethod = nullptr;
    QSpinBox* SeStarts = nullptr;
    QSpinBox* SeMaxRuns = nullptr;
    QProgressBar* PbFit = nullptr;
    QLabel* LbStatus = nullptr;
    QLabel* LbResult = nullptr;
    QTableWidget* TbStats = nullptr;
    QPushButton* BtnStart = nullptr;
    QPushButton* BtnCancel = nullptr;
    QPushButton* BtnClose = nullptr;

  protected:
    void showEvent(QShowEvent* event) override;
    void reject() override;

  private:
    void BuildControls();
    void SetRunning(bool running);
    void ShowResult(const CalibrationResult& result);
    // The fitted values into the session and the slots, and a run at them onto the chart.
    void ApplyResult(const CalibrationResult& result);

    DesktopApp& app_;
    TFmDisplayData& display_;
    TCalibratePanel& panel_;
    LongJob job_{this};
    std::vector<int> parameters_;  // the par index of each row of TbParams
    std::shared_ptr<const ObservationSet> observations_;
    std::optional<CalibrationResult> result_;
    bool startStatesFromFile_ = false;
};

}  // namespace tesmo
