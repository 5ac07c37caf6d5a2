// The series chooser of the output chart: the one independent series (x axis), or the
// dependent series (y axis), chosen from the same sorted list as the display's.
#pragma once

#include <QDialog>

class QListWidget;
class QPushButton;
class QWidget;

namespace tesmo {

class DesktopApp;
class TFmDisplayData;

class TFmSeries : public QDialog {
    Q_OBJECT

  public:
    explicit TFmSeries(DesktopApp& app);
    ~TFmSeries() override;

    // --- handlers ------------------------------------------------------------------------
    void FormShow();
    void FormResize();
    // x axis: the selected series becomes the independent one. y axis: the selection here
    // becomes the display's selection. Either takes effect at the next "Update Chart".
    void OKBtnClick();
    void BtnClearSelectionClick();

    // --- controls ------------------------------------------------------------------------
    QListWidget* LbxChooseSeries = nullptr;
    QWidget* PnBottom = nullptr;
    QPushButton* BtnClearSelection = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

  protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    TFmDisplayData& Display() const;

    DesktopApp& app_;
};

}  // namespace tesmo
