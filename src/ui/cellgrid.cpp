/*
 * A table widget in which CanSelect, together with the grid's bounds and its hidden rows and
 * columns, decides which cells may become current. Mouse presses, drags and double-clicks on
 * ruled-out cells stop before the base view, and presses and double-clicks are reported through
 * RuledOutCellPressed. moveCursor and selectionCommand keep keys and the selection off those
 * cells. Each opened editor gets the grid as an event filter that notes Enter. closeEditor then
 * turns that submit into EditNextItem, which Qt follows with moveCursor(MoveNext) and so with
 * NextSelectable.
 */
#include "ui/cellgrid.h"

#include <QApplication>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>

namespace tesmo {

// One cell at a time. There is no row header, so rows count from 0 under the column header.
CellGrid::CellGrid(QWidget* parent) : QTableWidget(parent) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    // Tab leaves the grid: with most cells ruled out it could not move between cells anyway.
    setTabKeyNavigation(false);
    verticalHeader()->hide();
}

bool CellGrid::Selectable(int row, int column) const {
    // Bounds and visibility are checked first, so CanSelect is only asked about cells that exist
    // and show.
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount()) return false;
    if (isColumnHidden(column) || isRowHidden(row)) return false;
    return !CanSelect || CanSelect(row, column);
}

bool CellGrid::Selectable(const QModelIndex& index) const {
    return index.isValid() && Selectable(index.row(), index.column());
}

void CellGrid::SelectCell(int row, int column) {
    if (!Selectable(row, column)) return;
    setCurrentCell(row, column);
    // The editor opens only on a cell whose item is flagged editable; an empty cell without an
    // item stays closed.
    if (alwaysShowEditor_ &&
        (item(row, column) && (item(row, column)->flags() & Qt::ItemIsEditable)))
        edit(currentIndex());
}

void CellGrid::CommitOpenEditor() {
    // Outside an edit there is nothing to commit; the open editor is taken to be the current
    // cell's.
    if (state() != QAbstractItemView::EditingState) return;
    if (QWidget* editor = indexWidget(currentIndex())) commitData(editor);
}

void CellGrid::DiscardOpenEditor() {
    if (state() != QAbstractItemView::EditingState) return;
    if (QWidget* editor = indexWidget(currentIndex()))
        QTableWidget::closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
}

void CellGrid::mousePressEvent(QMouseEvent* event) {
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid() && !Selectable(index)) {
        // The grid takes the focus unless it or one of its editors has it already. The press is
        // then reported and not passed on, so the current cell and the selection stay as they
        // were.
        if (!hasFocus() && !isAncestorOf(QApplication::focusWidget()))
            setFocus(Qt::MouseFocusReason);
        emit RuledOutCellPressed(index.row(), index.column(), event->position().toPoint());
        event->accept();
        return;
    }
    QTableWidget::mousePressEvent(event);
}

void CellGrid::mouseMoveEvent(QMouseEvent* event) {
    // Dragging over a ruled-out cell would make it current.
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid() && !Selectable(index)) {
        event->accept();
        return;
    }
    QTableWidget::mouseMoveEvent(event);
}

// The second press of a double-click arrives here; stopping it keeps the view from opening an
// editor on the ruled-out cell.
void CellGrid::mouseDoubleClickEvent(QMouseEvent* event) {
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid() && !Selectable(index)) {
        emit RuledOutCellPressed(index.row(), index.column(), event->position().toPoint());
        event->accept();
        return;
    }
    QTableWidget::mouseDoubleClickEvent(event);
}

void CellGrid::focusInEvent(QFocusEvent* event) {
    // Without a current cell the view would make the first selectable one current, scrolled
    // out of sight perhaps; the user picks the cell instead.
    choosingFirstCell_ = true;
    QTableWidget::focusInEvent(event);
    choosingFirstCell_ = false;
    // Once the base has run, an editor opens only on a current cell that may be selected and is
    // editable, and only when none is open yet.
    if (!alwaysShowEditor_ || state() == QAbstractItemView::EditingState) return;
    const QModelIndex current = currentIndex();
    if (Selectable(current) && (current.flags() & Qt::ItemIsEditable)) edit(current);
}

QModelIndex CellGrid::NextSelectable(const QModelIndex& from, bool forward) const {
    const int rows = rowCount();
    const int columns = columnCount();
    if (rows == 0 || columns == 0) return {};
    const int cells = rows * columns;
    // Cells are numbered row by row. With 3 columns, (1, 2) is position 5, and forward the next is
    // 6, which is (2, 0). An invalid start begins just before the first cell or just after the
    // last. The walk stops at the ends and never wraps.
    int position = from.isValid() ? from.row() * columns + from.column() : (forward ? -1 : cells);
    for (int step = 0; step < cells; ++step) {
        position += forward ? 1 : -1;
        if (position < 0 || position >= cells) break;
        const int row = position / columns;
        const int column = position % columns;
        if (Selectable(row, column)) return model()->index(row, column);
    }
    // When there is no selectable cell in that direction, the cursor stays.
    return from;
}

QModelIndex CellGrid::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) {
    const QModelIndex current = currentIndex();
    if (choosingFirstCell_ && !current.isValid()) return {};
    if (cursorAction == MoveNext || cursorAction == MovePrevious)
        return NextSelectable(current, cursorAction == MoveNext);
    const QModelIndex target = QTableWidget::moveCursor(cursorAction, modifiers);
    // Home in row 2 with only column 3 selectable gives (2, 0), which is ruled out. It falls back
    // to (2, 3), so the cursor stays. Ctrl+Home gives (0, 0) and lands on (0, 3).
    if (Selectable(target)) return target;
    // Up, down and their page and end keys keep to the current column.
    if (target.isValid() && current.isValid()) {
        const QModelIndex sameColumn = model()->index(target.row(), current.column());
        if (Selectable(sameColumn)) return sameColumn;
    }
    return current;
}

QItemSelectionModel::SelectionFlags CellGrid::selectionCommand(const QModelIndex& index,
                                                               const QEvent* event) const {
    // NoUpdate keeps every route into the selection, a rubber band included, from taking in a
    // ruled-out cell.
    if (index.isValid() && !Selectable(index)) return QItemSelectionModel::NoUpdate;
    return QTableWidget::selectionCommand(index, event);
}

bool CellGrid::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
    if (!QTableWidget::edit(index, trigger, event)) return false;
    if (QWidget* editor = indexWidget(index)) {
        // Removing first keeps a single installation. Qt runs filters in reverse order of
        // installation, so the grid sees Enter before the editor's earlier filters close the
        // editor.
        editor->removeEventFilter(this);
        editor->installEventFilter(this);
    }
    return true;
}

bool CellGrid::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // The key is only noted, never consumed.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) enterPressed_ = true;
    }
    return QTableWidget::eventFilter(watched, event);
}

void CellGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    // The view also submits an editor when the current row changes; only Enter moves on.
    if (enterMovesOn_ && enterPressed_ && hint == QAbstractItemDelegate::SubmitModelCache)
        hint = QAbstractItemDelegate::EditNextItem;
    // Cleared on every close, so a later close without Enter, such as on losing the focus, is not
    // turned into a move.
    enterPressed_ = false;
    QTableWidget::closeEditor(editor, hint);
}

}  // namespace tesmo
