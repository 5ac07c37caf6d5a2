// The parameter editor: all parameters on coloured pages, one page per process that owns
// parameters. The user edits values, applies them and sees at once their effect on the
// processes, which are recalculated from the driver file at the calculation time.
#pragma once

#include <QDialog>
#include <vector>

class QFrame;
class QPushButton;

namespace tesmo {

class DesktopApp;
class TbkPageControl;
class TbkTabSheet;
class TDataForm;

class TFmParameter : public QDialog {
    Q_OBJECT

  public:
    // FormCreate: builds the pages from the catalogue, which the main window has filled.
    explicit TFmParameter(DesktopApp& app);
    // FormDestroy: frees the page control.
    ~TFmParameter() override;

    // Fills the caption, calculates the processes when possible and rewrites the process
    // values and the parameter cells. A call from `BtnUpdateProc` is a refresh; from anything
    // else (the window being shown) a fresh show.
    void FormShow(QObject* sender);
    // All processes once at the calculation time from the driver file.
    void CalculateProcesses();
    // Every value cell into the parameter table. Raises EConvertError at the first cell that
    // is not a number, with that cell selected; the cells before it are already applied.
    void updateparams();
    // Confirms (once per showing), applies, recalculates and refreshes; false when declined.
    bool UpdateProcesses(QObject* button);

    // --- handlers ------------------------------------------------------------------------
    void BtnUpdateProcClick();
    void BtnShowAllProcessClick();
    void BtnOKClick();
    void BtnCloseClick();

    // True once the user agreed to apply values in this showing.
    bool Applied() const { return applied_; }
    // The process entry shown on page `page` (0-based).
    int ProcessOfPage(int page) const;
    TbkTabSheet* Page(int page) const;

    TbkPageControl* PageControl = nullptr;
    QFrame* Panel1 = nullptr;
    QPushButton* BtnUpdateProc = nullptr;
    QPushButton* BtnShowAllProcess = nullptr;
    QPushButton* BtnOK = nullptr;
    QPushButton* BtnClose = nullptr;

  public slots:
    // "Cancel"/"Close", Escape and the close box: nothing is applied.
    void reject() override;

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void BuildPages();
    void Warn(const char* text);
    TDataForm* DataForm() const;

    DesktopApp& app_;
    std::vector<int> pageProcess_;  // process entry of each page
    bool applied_ = false;
};

}  // namespace tesmo
