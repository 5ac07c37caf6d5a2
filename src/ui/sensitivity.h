// "Calculate > Sensitivity...": a Morris screening of the model. The user ticks the parameters
// to vary (bounds +/-20 % of their current values unless typed) and the outputs, sets the
// design (trajectories, levels, seed) and the threads, sees how many runs that takes, and
// starts it; the runs go on a worker thread with progress and Cancel, from the site, settings
// and driver file of the main window, and the result fills the chart and table below.
#pragma once

#include <QDialog>
#include <optional>
#include <string>
#include <vector>

#include "study/ensemble.h"
#include "study/freeparams.h"
#include "ui/longjob.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace tesmo {

class DesktopApp;
class SensitivityResultView;

class TFmSensitivity : public QDialog {
    Q_OBJECT

  public:
    // The columns of the parameter table.
    enum ParamColumn { ColSymbol, ColName, ColValue, ColUnits, ColLower, ColUpper, ColCount };

    explicit TFmSensitivity(DesktopApp& app, QWidget* parent = nullptr);
    ~TFmSensitivity() override;

    // Takes the session's current parameter values; a parameter whose value changed gets the
    // default bounds again. Ticks and the bounds of the others stay.
    void LoadParameters();

    // The ticked parameters with their bounds, and the ticked outputs; EStudyError naming the
    // parameter and the field for a bound that is missing, not a number, or not below the
    // upper one, and for an empty choice.
    ParameterSpace ChosenParameters() const;
    std::vector<EnsembleOutput> ChosenOutputs() const;
    std::size_t RunCount() const;  // r (d + 1)

    // Ticks (or unticks) a parameter or an output by symbol ("LAI:max" for an output); false
    // when there is none.
    bool TickParameter(const std::string& symbol, bool on = true);
    bool TickOutput(const std::string& text, bool on = true);
    // Sets a bound as typed into the table.
    void SetBound(const std::string& symbol, bool upper, const QString& text);

    void EdSearchChanged(const QString& text);
    void BtnAddOutputClick();
    void UpdateRunCount();
    // Checks the choices (a refused one is said and nothing starts), then runs the screening.
    void BtnStartClick();
    void BtnCancelClick();

    LongJob& Job() { return job_; }
    SensitivityResultView* Result = nullptr;

    QLineEdit* EdSearch = nullptr;
    QTableWidget* TblParams = nullptr;
    QListWidget* LstOutputs = nullptr;
    QLineEdit* EdAddOutput = nullptr;
    QPushButton* BtnAddOutput = nullptr;
    QSpinBox* SeTrajectories = nullptr;
    QSpinBox* SeLevels = nullptr;
    QSpinBox* SeSeed = nullptr;
    QSpinBox* SeThreads = nullptr;
    QLabel* LbRunCount = nullptr;
    QProgressBar* PbProgress = nullptr;
    QLabel* LbStatus = nullptr;
    QPushButton* BtnStart = nullptr;
    QPushButton* BtnCancel = nullptr;
    QPushButton* BtnClose = nullptr;

  protected:
    void reject() override;
    void showEvent(QShowEvent* event) override;

  private:
    void BuildControls();
    void FillOutputs();
    void AddOutputItem(const EnsembleOutput& output, bool ticked);
    void SetRunning(bool running);
    int RowOf(const std::string& symbol) const;
    // Refuses with a warning and returns false when the main window has no run to vary.
    bool SessionAllowsARun();

    DesktopApp& app_;
    LongJob job_{this};
};

}  // namespace tesmo
