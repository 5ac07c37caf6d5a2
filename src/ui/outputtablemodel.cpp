/*
 * Shows an OutputTable to Qt views without copying any values. Counts come straight from the
 * table, and every text is made on request by Cell, which counts three fixed rows (number, name,
 * units) before the data rows. data() shifts a view row down by kFixedRows, so the view's rows are
 * data rows only. headerData stacks the three fixed rows into a three-line column header and
 * builds a tooltip from them. The model keeps a reference to the table, so the table must outlive
 * it, and row changes must sit between BeginReload and EndReload.
 */
#include "ui/outputtablemodel.h"

#include "ui/localenumbers.h"
#include "ui/outputtable.h"
#include "ui/serieslist.h"

namespace tesmo {

OutputTableModel::OutputTableModel(const OutputTable& table, QObject* parent)
    : QAbstractTableModel(parent), table_(table) {}

int OutputTableModel::rowCount(const QModelIndex& parent) const {
    // The table is flat: a valid parent is a query for children, and it has none.
    return parent.isValid() ? 0 : table_.RowCount();
}

int OutputTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : table_.ColumnCount();
}

QVariant OutputTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    switch (role) {
        case Qt::DisplayRole:
            // View row 0 asks for Cell(col, 3), which is data row 0.
            return Cell(index.column(), index.row() + kFixedRows);
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        default:
            return {};
    }
}

QVariant OutputTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= table_.ColumnCount())
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (role) {
        case Qt::DisplayRole:
            // For column 2 this gives "2", the name and the units on three lines.
            return Cell(section, 0) + QLatin1Char('\n') + Cell(section, 1) + QLatin1Char('\n') +
                   Cell(section, 2);
        case Qt::ToolTipRole: {
            const QString symbol = ColumnSymbol(table_, section);
            // The tooltip reads "name, symbol (units)". When ColumnSymbol is empty, the symbol is
            // left out together with its comma.
            return Cell(section, 1) +
                   (symbol.isEmpty() ? QString() : QStringLiteral(", ") + symbol) +
                   QStringLiteral(" (") + Cell(section, 2) + QStringLiteral(")");
        }
        default:
            return QAbstractTableModel::headerData(section, orientation, role);
    }
}

QString OutputTableModel::Cell(int col, int row) const {
    if (col < 0 || col >= table_.ColumnCount() || row < 0 || row >= kFixedRows + table_.RowCount())
        return {};
    switch (row) {
        case 0:
            return QString::number(col);
        case 1:
            return QString::fromStdString(table_.Name(col));
        case 2:
            return QString::fromStdString(table_.Units(col));
        default:
            // The stored value is already rounded to these digits, so the text shows the same
            // number the chart plots; only the decimal separator follows the user's locale.
            return ShowNumber(table_.Value(row - kFixedRows, col),
                              col == 0 ? OutputTable::kTimeDigits : OutputTable::kValueDigits);
    }
}

}  // namespace tesmo
