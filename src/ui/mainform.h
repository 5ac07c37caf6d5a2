// The main window: names the three files of a run, holds the start and stop times, starts runs
// and opens every other window. Its flags decide which commands are available.
#pragma once

#include <QMainWindow>
#include <exception>
#include <functional>
#include <string>

#include "model/types.h"

class QAction;
class QActionGroup;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;

namespace tesmo {

class DesktopApp;
class DesktopSession;
class GradientBackground;
class TFmUserGuide;

class TMainForm : public QMainWindow {
    Q_OBJECT

  public:
    // FormCreate: the times from the time fields, the caption, the interactive mode.
    explicit TMainForm(DesktopApp& app);
    ~TMainForm() override;

    // Enables the menu items of the windows that exist; called once all windows are created.
    void ConnectWindows();

    // --- handlers ------------------------------------------------------------------------
    void UpdateMainForm();
    // The check marks of the options that differ from the defaults.
    void ShowOptionMarks();
    // The name comes from the edit box when `sender` is that box, else from the file dialog.
    void ChooseParamFile(QObject* sender);
    void ChooseDriver(QObject* sender);
    void ChooseOutputFile(QObject* sender);
    void MEStartTimeExit();
    void MEStopTimeExit();
    void MISaveParamClick();
    void MISaveAsParamClick();
    void MIExitClick();
    void MIParametersClick();
    void MIStateVariablesClick();
    void MIDriversClick();
    void BtnReloadClick();
    void OptionsClick(QAction* sender);
    void MINormalRunClick();
    void DisplayOutput(QObject* sender);
    void MIViewOutFileClick();
    void MIAutoChartClick();
    void MIAboutClick();
    void MIUserGuideClick();
    void MIAtTimeClick();
    void BtnRunClick();

    // --- controls --------------------------------------------------------------------------
    GradientBackground* DummyChart = nullptr;
    QLabel* ParamLabel = nullptr;
    QLabel* DriverLabel = nullptr;
    QLabel* OutputLabel = nullptr;
    QLineEdit* ParamBox = nullptr;
    QLineEdit* DriverBox = nullptr;
    QLineEdit* OutputBox = nullptr;
    QLabel* StartLabel = nullptr;
    QLineEdit* MEStartTime = nullptr;
    QLabel* StopLabel = nullptr;
    QLineEdit* MEStopTime = nullptr;
    QLabel* PresentLabel = nullptr;
    QLineEdit* PresentBox = nullptr;
    QPushButton* BtnRun = nullptr;
    QPushButton* BtnReload = nullptr;

    // --- menu ----------------------------------------------------------------------------
    QMenu* MIFiles = nullptr;
    QMenu* MIParamFile = nullptr;
    QAction* MIOpenParam = nullptr;
    QAction* MISaveParam = nullptr;
    QAction* MISaveAsParam = nullptr;
    QMenu* MIDriverFile = nullptr;
    QAction* MIOpenDriver = nullptr;
    QAction* MIEditDriver = nullptr;
    QAction* MIOutputFile = nullptr;
    QAction* MIExit = nullptr;
    QMenu* MIEdit = nullptr;
    QAction* MIParameters = nullptr;
    QAction* MIStateVariables = nullptr;
    QAction* MIDrivers = nullptr;
    QMenu* MICalculate = nullptr;
    QAction* MIAtTime = nullptr;
    QAction* MISteadyState = nullptr;
    QMenu* MIOptions = nullptr;
    QAction* MITimeSteps = nullptr;
    QAction* MINormalRun = nullptr;
    QAction* MISpecialRun = nullptr;
    QAction* MIOutputOptions = nullptr;
    QActionGroup* RunKindGroup = nullptr;
    QMenu* MIOutput = nullptr;
    QAction* MIChart = nullptr;
    QAction* MITable = nullptr;
    QAction* MIViewOutFile = nullptr;
    QAction* MIAutoChart = nullptr;
    QMenu* MIHelp = nullptr;
    QAction* MIUserGuide = nullptr;
    QAction* MIAbout = nullptr;

  protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    TFmUserGuide* userGuide_ = nullptr;  // made when first opened

  private:
    void BuildControls();
    void BuildMenu();
    void ConnectHandlers();
    // Runs a handler; an exception that leaves it is shown as the global handler shows it.
    void Handle(const std::function<void()>& handler);
    bool ReadParamFileKeepingValues(const std::string& fileName);
    void WriteParamFileNamed(const std::string& fileName);

    DesktopApp& app_;
    DesktopSession& m_;
    std::string initialDir_;  // the folder the file dialogs open in
    bool centred_ = false;
};

}  // namespace tesmo
