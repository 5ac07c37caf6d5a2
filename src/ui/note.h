// The driver editor: the current driver file as plain text in a fixed-pitch memo, rebuilt from
// the driver names and units and the rows as the driver reader reads them, in 26-column fields.
// The user edits the text freely and saves it as a driver file, or picks another driver file.
#pragma once

#include <QDialog>
#include <string>

class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace tesmo {

class DesktopApp;
struct Catalogue;

class TFmNote : public QDialog {
    Q_OBJECT

  public:
    static constexpr int kFieldWidth = 26;

    explicit TFmNote(DesktopApp& app);
    ~TFmNote() override;

    // The memo's text of the model's header lines and of one data row.
    static std::string HeaderLines(const Catalogue& m);
    static std::string RowLine(double time, const double* values, int count);

    // Fills the caption and the memo from the driver file now named. Runs each time the window
    // is shown and after another file is chosen. A row that cannot be read raises its error;
    // the memo then keeps the lines before it.
    void FormActivate();

    // --- handlers ------------------------------------------------------------------------
    // Writes the memo's text as a driver file under a name from the save dialog; true when
    // it was written.
    bool BtnSaveFileClick();
    void BtnChooseFileClick();
    void BtnCloseClick();

    // The memo holds edits not yet saved.
    bool Modified() const;

    // --- controls ------------------------------------------------------------------------
    QPlainTextEdit* MoDrivers = nullptr;
    QWidget* PnButtons = nullptr;
    QPushButton* BtnChooseFile = nullptr;
    QPushButton* BtnSaveFile = nullptr;
    QPushButton* BtnClose = nullptr;

  public slots:
    // Escape and the close box: as "Close".
    void reject() override;

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    // Edits not yet saved may go: true when the user saved them or let them go.
    bool MayDiscardEdits();
    void SetMemoText(const std::string& text);

    DesktopApp& app_;
    std::string initialDir_;  // the folder the save dialog opens in
    bool saved_ = false;      // a file was written in this showing
};

// The driver editor of the application, or null while there is none.
TFmNote* NoteOf(DesktopApp& app);

}  // namespace tesmo
