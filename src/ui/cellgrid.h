// A string grid whose cells can be ruled out of selection: the windows that show tables let
// the user select (and so edit) only some cells, e.g. only the value column. Clicks, dragging
// and cursor keys never make a ruled-out cell current; the ruled-out cells are still drawn and
// still receive clicks (check boxes).
#pragma once

#include <QTableWidget>
#include <functional>

namespace tesmo {

class CellGrid : public QTableWidget {
    Q_OBJECT

  public:
    explicit CellGrid(QWidget* parent = nullptr);

    // The selection rule: may the cell (row, column) become the current cell? Rows count from
    // 0 below the header row. Without a rule every cell may.
    std::function<bool(int row, int column)> CanSelect;

    // The editor opens as soon as a cell becomes current or the grid gets the focus.
    void SetAlwaysShowEditor(bool on) { alwaysShowEditor_ = on; }
    // Enter in an editor hands the text to the cell and moves on to the next cell that may be
    // selected, left to right and then down.
    void SetEnterMovesOn(bool on) { enterMovesOn_ = on; }

    // Hands the text of an open editor to its cell, so that readers of the cells see what the
    // user typed.
    void CommitOpenEditor();
    // Closes an open editor without handing its text to the cell.
    void DiscardOpenEditor();

    // Makes (row, column) current if the rule allows it; the editor opens when it always shows.
    void SelectCell(int row, int column);

    bool Selectable(int row, int column) const;

    using QTableWidget::edit;

  signals:
    // A mouse press on a cell that may not be selected; the press changes nothing else.
    void RuledOutCellPressed(int row, int column, QPoint position);

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    QItemSelectionModel::SelectionFlags selectionCommand(
        const QModelIndex& index, const QEvent* event = nullptr) const override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  protected slots:
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

  private:
    QModelIndex NextSelectable(const QModelIndex& from, bool forward) const;
    bool Selectable(const QModelIndex& index) const;

    bool alwaysShowEditor_ = false;
    bool enterMovesOn_ = false;
    bool enterPressed_ = false;  // the open editor is being closed by Enter
    bool choosingFirstCell_ = false;
};

}  // namespace tesmo
