// The run and output options dialog. It edits the model's current run options in place, checks
// each entry against the others and the run length, and answers invalid entries with a warning
// naming the correction. It keeps the defaults (as at start-up) and the values it was opened
// with, for "Defaults" and "Cancel".
#pragma once

#include <QDialog>

#include "run/runoptions.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QWidget;

namespace tesmo {

class DesktopApp;

class TFmOptions : public QDialog {
    Q_OBJECT

  public:
    explicit TFmOptions(DesktopApp& app);
    ~TFmOptions() override;

    // Rewrites every control and the main menu's check marks from the current options.
    void UpdateFmRunOptions();
    // Chooses the page for the menu item that opened the dialog, refreshes it and remembers
    // the options for "Cancel". Runs whenever the dialog is shown.
    void FormShow();

    const TRunOptions& Defaults() const { return defaults_; }
    const TRunOptions& OpeningCopy() const { return opening_; }

    // --- handlers ------------------------------------------------------------------------
    void RbNormalRunClick();
    void CbRepeatDriversClick();
    void CbResetStatesClick();
    void CbRuntoSSClick();
    void EdRepeatDriveTimeExit();
    void EdResetStateTimeExit();
    void EdSSCriteriaExit();
    void EdSSTimeExit();
    void RbOutputIntervalsClick();
    void EdOutputTimeStepExit();
    void EdOutputOffsetExit();
    void CbAppendOutputClick();
    void RbUseRunTimeClick();
    void EdInitialdrivetimeExit();
    void METimeStepExit();
    void MEDiscreteStepExit();
    void BtnOpenStatesClick();
    void BtnDefaultsClick();
    void BtnOKClick();
    void BtnCancelClick();

    // --- controls ------------------------------------------------------------------------
    QTabWidget* PageControl = nullptr;
    QWidget* TsRunOptions = nullptr;
    QWidget* TsOutputOptions = nullptr;
    QWidget* TsTimeSteps = nullptr;

    QRadioButton* RbNormalRun = nullptr;
    QRadioButton* RbSpecialRun = nullptr;
    QCheckBox* CbRepeatDrivers = nullptr;
    QLineEdit* EdRepeatDriveTime = nullptr;
    QLabel* LblTimeUnit2 = nullptr;
    QCheckBox* CbResetStates = nullptr;
    QLineEdit* EdResetStateTime = nullptr;
    QLabel* LblTimeUnit1 = nullptr;
    QPushButton* BtnOpenStates = nullptr;
    QCheckBox* CbRuntoSS = nullptr;
    QLabel* LblSSCriteria = nullptr;
    QLineEdit* EdSSCriteria = nullptr;
    QLabel* LblSSTime = nullptr;
    QLineEdit* EdSSTime = nullptr;

    QRadioButton* RbOutputIntervals = nullptr;
    QLineEdit* EdOutputTimeStep = nullptr;
    QLabel* LblTimeUnit3 = nullptr;
    QLineEdit* EdOutputOffset = nullptr;
    QRadioButton* RbOutEndofRunOnly = nullptr;
    QCheckBox* CbAppendOutput = nullptr;
    QRadioButton* RbUseRunTime = nullptr;
    QRadioButton* RbUseSpecifiedTime = nullptr;
    QLabel* LblInitialDriveTime = nullptr;
    QLineEdit* EdInitialdrivetime = nullptr;

    QLabel* LblTimeStep = nullptr;
    QLineEdit* METimeStep = nullptr;
    QLabel* LblTimeUnit4 = nullptr;
    QLabel* LblDiscreteStep = nullptr;
    QLineEdit* MEDiscreteStep = nullptr;
    QLabel* LblTimeUnit5 = nullptr;

    QPushButton* BtnDefaults = nullptr;
    QPushButton* BtnOK = nullptr;
    QPushButton* BtnCancel = nullptr;

  public slots:
    // Escape and the close box cancel like "Cancel": the options go back to their values at
    // opening.
    void reject() override;

  protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QWidget* BuildRunPage();
    QWidget* BuildOutputPage();
    QWidget* BuildTimeStepPage();
    void ConnectHandlers();
    void Warn(const std::string& text);
    TRunOptions& Options();

    DesktopApp& app_;
    TRunOptions defaults_;
    TRunOptions opening_;
};

}  // namespace tesmo
