// The state-variable and process tables: one window, one grid, two uses. The state table
// (modal) edits the initial state values and their hold-constant and reset marks; the process
// table (not modal, read only) lists every process entry beside the parameter editor, which
// refreshes it after each update.
#pragma once

#include <QColor>
#include <QDialog>

#include "model/types.h"

class QFrame;
class QPushButton;

namespace tesmo {

class CellGrid;
class DesktopApp;

class TDataForm : public QDialog {
    Q_OBJECT

  public:
    explicit TDataForm(DesktopApp& app);
    ~TDataForm() override;

    // Fills the grid with the state table and shows the window modally; the dialog's result.
    int ShowStates();
    // ShowStates without the showing: snapshot, caption, grid, sizes and buttons.
    void FillStates();
    // Fills the grid with the process table and shows the window without blocking. `over` is
    // the (modal) window it is opened from; the table stays usable beside it.
    void ShowProcess(QWidget* over);
    // Rewrites symbol, name, value and units of every process row.
    void UpdateProcess();
    // Copies the value column and both check-box columns into the state table. Raises
    // EConvertError at the first value that is not a number, with that cell selected; the
    // states above it are already stored.
    void SaveStates();
    // Empties every cell, then leaves 3 rows.
    void ClearGrid();

    // --- handlers ------------------------------------------------------------------------
    void BtnOKClick();
    void BtnCancelClick();
    // Grid rows count from 0 below the header; row r shows state (or process entry) r + 1.
    bool AdvStringGrid1SelectCell(int row, int column) const;
    QColor AdvStringGrid1GetCellColor(int row, int column) const;
    Qt::Alignment AdvStringGrid1GetAlignment(int column) const;
    // A click on a check box: the new state goes into the state table at once.
    void AdvStringGrid1CheckBoxClick(int row, int column, bool state);

    // True while the window shows the process table (read by the parameter editor).
    bool ShowingProcesses() const { return showingProcesses_; }
    // The copy of the state table taken when either table was shown; Cancel restores it.
    const statearray& Snapshot() const { return snapshot_; }

    // The check box of column 0 or 1 in a row, if it has one.
    bool HasCheckBox(int row, int column) const;
    bool CheckBoxState(int row, int column) const;

    QFrame* Panel1 = nullptr;
    QPushButton* BtnOK = nullptr;
    QPushButton* BtnCancel = nullptr;
    CellGrid* AdvStringGrid1 = nullptr;

  public slots:
    // "Cancel", Escape and the close box undo what this opening changed in the state table.
    void reject() override;

  private:
    void AddCheckBoxes();
    void SetCheckBox(int row, int column, bool state);
    void OnCellPressed(int row, int column, QPoint position);
    void AutoSize(int extraTextHeight);
    void SetText(int row, int column, const QString& text, bool editable = false);

    DesktopApp& app_;
    statearray snapshot_;
    bool showingProcesses_ = false;
};

}  // namespace tesmo
