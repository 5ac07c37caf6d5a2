// The parameter chooser of the calibration panel: every parameter by symbol or by name, with
// its units and present value, in three columns. Both lists hold the parameters in table order, so
// an index in one is the same parameter in the other; the chosen one goes into the panel's slot the
// chooser was opened for.
#pragma once

#include <QDialog>

class QListWidget;
class QPushButton;
class QRadioButton;

namespace tesmo {

class DesktopApp;

class TFmParamList : public QDialog {
    Q_OBJECT

  public:
    // FormCreate: fills both lists, selects the first parameter, shows the symbols.
    explicit TFmParamList(DesktopApp& app);
    ~TFmParamList() override;

    // The calibration slot (1 .. 4) being chosen for; set by the panel before opening.
    int Slot = 0;

    // Selects parameter `index` (0-based, as in the lists) in both lists.
    void SelectIndex(int index);
    // The selected parameter (0-based), or -1.
    int SelectedIndex() const;

    // --- handlers ------------------------------------------------------------------------
    void lbParamSymbolsClick();
    void lbParamNamesClick();
    void rbParameterSymbolClick();
    void rbParameterNameClick();
    // "Select" and a double click: the selected parameter into the slot, unless another slot
    // already shows it.
    void btnSelectClick();
    void btnCancelClick();

    // --- controls ------------------------------------------------------------------------
    QListWidget* lbParamSymbols = nullptr;
    QListWidget* lbParamNames = nullptr;
    QPushButton* btnSelect = nullptr;
    QPushButton* btnCancel = nullptr;
    QRadioButton* rbParameterSymbol = nullptr;
    QRadioButton* rbParameterName = nullptr;

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    void FitColumns();
    // Each item's units and present value (and, by name, its symbol) beside its text.
    void ShowDetails();
    void Handle(void (TFmParamList::*handler)());

    DesktopApp& app_;
};

// The parameter chooser of the application, or null while there is none.
TFmParamList* ParamListOf(DesktopApp& app);

}  // namespace tesmo
