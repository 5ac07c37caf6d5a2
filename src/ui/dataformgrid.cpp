/*
 * Paints the data window's grid cells: initStyleOption takes each cell's background and alignment
 * from the TDataForm it holds, paint lets the style draw the cell, then draws a classic box over
 * cells carrying a check state and frames the cell.
 */
#include "ui/dataformgrid.h"

#include <qdrawutil.h>
#include <QApplication>
#include <QPainter>

#include "ui/dataform.h"

namespace tesmo {

namespace {

constexpr int kCheckBoxSize = 15;

}  // namespace

// In a 150 by 25 cell at the origin the centre is (74, 12), so the box spans (67, 5) to (81, 19).
QRect CheckBoxRect(const QRect& cell) {
    QRect box(0, 0, kCheckBoxSize, kCheckBoxSize);
    box.moveCenter(cell.center());
    return box;
}

void DrawClassicCheckBox(QPainter& painter, const QRect& box, bool checked,
                         const QPalette& palette) {
    painter.save();
    QBrush white(Qt::white);
    qDrawWinPanel(&painter, box, palette, true, &white);
    if (checked) {
        // Antialiasing is off so the 2-pixel tick stays crisp inside a box shrunk by 3 on each
        // side, 9 pixels square.
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(QPen(Qt::black, 2));
        const QRect inner = box.adjusted(3, 3, -3, -3);
        const QPoint tick[] = {{inner.left(), inner.center().y()},
                               {inner.left() + inner.width() / 3, inner.bottom() - 1},
                               {inner.right(), inner.top() + 1}};
        painter.drawPolyline(tick, 3);
    }
    painter.restore();
}

DataGridDelegate::DataGridDelegate(const TDataForm& form, QObject* parent)
    : QStyledItemDelegate(parent), form_(form) {}

void DataGridDelegate::initStyleOption(QStyleOptionViewItem* option,
                                       const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    // Without this flag cleared the style would draw its own check indicator under the classic
    // one.
    option->features &= ~QStyleOptionViewItem::HasCheckIndicator;
    option->backgroundBrush = form_.AdvStringGrid1GetCellColor(index.row(), index.column());
    option->displayAlignment = form_.AdvStringGrid1GetAlignment(index.column()) | Qt::AlignVCenter;
}

void DataGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QWidget* widget = opt.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);

    const QVariant check = index.data(Qt::CheckStateRole);
    if (check.isValid()) {
        DrawClassicCheckBox(*painter, CheckBoxRect(opt.rect),
                            check.value<Qt::CheckState>() == Qt::Checked, opt.palette);
    }
    painter->save();
    painter->setPen(opt.palette.color(QPalette::Dark));
    painter->setBrush(Qt::NoBrush);
    // Shrinking by one keeps the one-pixel frame inside the cell's rectangle.
    painter->drawRect(opt.rect.adjusted(0, 0, -1, -1));
    painter->restore();
}

}  // namespace tesmo
