// The output display's table as Qt sees it: a view of the numeric store that makes a cell's text
// only when the view draws that cell. The three fixed rows of the table (column numbers, names,
// units) are the header of each column, so they stay in view while the rows scroll.
#pragma once

#include <QAbstractTableModel>

namespace tesmo {

class OutputTable;

class OutputTableModel : public QAbstractTableModel {
    Q_OBJECT

  public:
    // Fixed rows of the table: row 0 the column numbers, row 1 the names, row 2 the units.
    static constexpr int kFixedRows = 3;

    explicit OutputTableModel(const OutputTable& table, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // The text of a cell as the table shows it, counting the fixed rows: (col, 0) is the
    // column number, (col, 1) the name, (col, 2) the units, (col, 3 + r) data row r. Numbers
    // use the user's decimal separator. Outside the table: empty.
    QString Cell(int col, int row) const;

    // Around every change of the store's rows, so that views forget what they have shown.
    void BeginReload() { beginResetModel(); }
    void EndReload() { endResetModel(); }

  private:
    const OutputTable& table_;
};

}  // namespace tesmo
