// The result of a sensitivity screening in its window: for the output chosen in the selector, a
// horizontal bar chart of mu* (ranked, with its bootstrap interval) beside sigma, and a table of
// the figures (parameter, mu*, interval, mu, sigma), a line that counts the runs and says which
// failed, and the export of the chart as PNG and of the table as CSV.
#pragma once

#include <QWidget>
#include <string>

#include "study/barchart.h"
#include "ui/sensitivityjob.h"

class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;
class QCustomPlot;

namespace tesmo {

class IUiMessages;

class SensitivityResultView : public QWidget {
    Q_OBJECT

  public:
    SensitivityResultView(IUiMessages& messages, QWidget* parent = nullptr);

    // Shows a finished screening, its first output chosen.
    void Show(const SensitivityOutcome& outcome);
    // Shows nothing: before the first screening, and while one runs.
    void Clear();
    bool Empty() const { return outcome_.tables.empty(); }
    const SensitivityOutcome& Outcome() const { return outcome_; }

    // The chosen output's bars (mu* with its interval, then sigma), title and axis title.
    BarChart Chart() const;
    std::string Title() const;
    std::string ValueLabel() const;

    // "Save Picture..." and "Save Table...": through the program's file dialogs.
    void BtnSavePictureClick();
    void BtnSaveTableClick();

    QComboBox* CbOutput = nullptr;
    QCustomPlot* ChBars = nullptr;
    QTableWidget* TblIndices = nullptr;
    QLabel* LbRuns = nullptr;
    QPushButton* BtnSavePicture = nullptr;
    QPushButton* BtnSaveTable = nullptr;

  private:
    void ShowOutput(int k);
    const IndexTable* Table() const;

    IUiMessages& messages_;
    SensitivityOutcome outcome_;
};

}  // namespace tesmo
