// The axis dialog of the output chart: linear or logarithmic axis, fixed range or automatic
// scaling, for the x or the y axis, whichever the display is defining.
#pragma once

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace tesmo {

class DesktopApp;
class TFmDisplayData;

class TDlgScale : public QDialog {
    Q_OBJECT

  public:
    explicit TDlgScale(DesktopApp& app);
    ~TDlgScale() override;

    // --- handlers ------------------------------------------------------------------------
    // Reads the axis into the controls; runs whenever the dialog is shown.
    void FormShow();
    // A field the user changed turns automatic scaling off.
    void EditExit(QLineEdit* field);
    // Leaving the axis type applies it at once; "Cancel" does not take it back.
    void RGAxisTypeExit();
    void OKBtnClick();

    // --- controls ------------------------------------------------------------------------
    QGroupBox* RGAxisType = nullptr;
    QRadioButton* RbLinear = nullptr;
    QRadioButton* RbLogarithmic = nullptr;
    QLabel* LblScale = nullptr;
    QLabel* LblMin = nullptr;
    QLineEdit* EdMinValue = nullptr;
    QLabel* LblMax = nullptr;
    QLineEdit* EdMaxValue = nullptr;
    QLabel* LblIncrem = nullptr;
    QLineEdit* EdIncrem = nullptr;
    QCheckBox* CBAuto = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

  protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void BuildControls();
    TFmDisplayData& Display() const;

    DesktopApp& app_;
};

}  // namespace tesmo
