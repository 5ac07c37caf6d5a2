// The reload dialog: takes the parameter values, the initial state values or both back from the
// current parameter file, dropping changes made since it was read or saved. The calibration
// panel runs its OK action before every calibration run, so its two boxes also decide what such
// a run starts from; they always agree with the panel's "Parameters" and "States".
#pragma once

#include <QDialog>

class QCheckBox;
class QFrame;
class QPlainTextEdit;
class QPushButton;

namespace tesmo {

class DesktopApp;

class TDlgReload : public QDialog {
    Q_OBJECT

  public:
    explicit TDlgReload(DesktopApp& app);
    ~TDlgReload() override;

    // Reads the whole parameter file into scratch tables, then copies the values the boxes ask
    // for. The total residual becomes the file's. A file that cannot be read raises its error
    // with nothing copied.
    void OKBtnClick();
    void CbParamsClick();
    void CbStateClick();

    QFrame* Bevel1 = nullptr;
    QPlainTextEdit* MoDirections = nullptr;
    QCheckBox* CbParams = nullptr;
    QCheckBox* CbState = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    DesktopApp& app_;
    bool centred_ = false;
};

// The reload dialog of the application, or null while there is none.
TDlgReload* ReloadDialogOf(DesktopApp& app);

}  // namespace tesmo
