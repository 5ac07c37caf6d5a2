// The calibration panel on the output chart: four slots, each a chosen parameter and a field
// with its value, so that a user can change up to four parameters, rerun the model and compare
// the curves. What a run starts from is set by "Parameters" and "States", which always agree
// with the reload dialog's two boxes.
#pragma once

#include <QFrame>
#include <array>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tesmo {

class DesktopApp;
class TFmDisplayData;
class TFmFit;

class TCalibratePanel : public QFrame {
    Q_OBJECT

  public:
    static constexpr int kSlots = 4;

    // Sits on `chart`, anchored to its right and bottom edges.
    TCalibratePanel(DesktopApp& app, TFmDisplayData& display, QWidget* chart);
    ~TCalibratePanel() override;

    // Slot k (1 .. kSlots): its label (the parameter's symbol once chosen) and its field.
    QLabel* Label(int k) const { return lblPar[static_cast<std::size_t>(k - 1)]; }
    QLineEdit* Field(int k) const { return mePar[static_cast<std::size_t>(k - 1)]; }
    // A slot is assigned once its label no longer shows "Parameter k".
    bool SlotHasParameter(int k) const;
    // The slot number of a label or field: its object name without the first six characters.
    static int SlotOf(const QObject* control);

    // --- handlers ------------------------------------------------------------------------
    // Opens the parameter chooser for the label's slot.
    void lblParClick(QLabel* sender);
    // A typed value goes into the parameter table at once; anything but a number is refused.
    void meParExit(QLineEdit* sender);
    // Every assigned field shows its parameter's present value again.
    void refreshMeParCalibrate();
    // Reload as the boxes say, a complete run, and the new output into the table.
    void BtnRunCalibrateClick();
    // Opens the fit dialog for the slots' parameters and the chart's observations.
    void BtnFitClick();
    // The fit dialog, made on first use.
    TFmFit& FitDialog();
    void cbParamsClick();
    void cbStateClick();

    // --- controls ------------------------------------------------------------------------
    std::array<QLabel*, kSlots> lblPar{};
    std::array<QLineEdit*, kSlots> mePar{};
    QPushButton* BtnRunCalibrate = nullptr;
    QPushButton* BtnFit = nullptr;
    QCheckBox* cbParams = nullptr;
    QCheckBox* cbState = nullptr;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void BuildControls();
    void PlaceOnChart();

    DesktopApp& app_;
    TFmDisplayData& display_;
    QWidget* chart_;
    std::unique_ptr<TFmFit> fit_;
};

// The calibration panel of the application's output display, or null while there is none.
TCalibratePanel* CalibratePanelOf(DesktopApp& app);

}  // namespace tesmo
