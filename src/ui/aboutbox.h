// The about box: the model's name and version, who makes the program and its licence.
#pragma once

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace tesmo {

class DesktopApp;

class TFmAbout : public QDialog {
    Q_OBJECT

  public:
    explicit TFmAbout(DesktopApp& app);
    ~TFmAbout() override;

    // Sets the model and version labels; runs whenever the window is shown.
    void FormShow();

    QLabel* Image1 = nullptr;
    QLabel* LblKelvra = nullptr;
    QLabel* LblModel = nullptr;
    QLabel* LblVersion = nullptr;
    QPlainTextEdit* MoContact = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QPushButton* BtnOK = nullptr;

  public slots:
    // "OK" is also the cancel button: Escape closes the box with the same result.
    void reject() override { accept(); }

  protected:
    // For windows derived from the about box: the controls are made, the layout is theirs.
    struct OwnLayout {};
    TFmAbout(DesktopApp& app, OwnLayout);

    void showEvent(QShowEvent* event) override;
    DesktopApp& app_;

  private:
    void BuildControls();
};

// A read-only memo without border on the window's background colour.
QPlainTextEdit* PlainMemo(const QString& name, QWidget* parent);

}  // namespace tesmo
