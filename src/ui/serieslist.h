// The items of the output display's series lists: each shows the column's name, its symbol and
// its units ("C: foliar  Cf  g C m-2"), so that columns with the same name (a carbon and a
// nitrogen version) can be told apart; the item's text stays the name, and the item carries
// its column, symbol and units for the chart and the search field.
#pragma once

#include <QString>
#include <QStyledItemDelegate>

class QListWidget;
class QListWidgetItem;

namespace tesmo {

class OutputTable;

// Item data roles of a series item.
inline constexpr int kSeriesColumnRole = Qt::UserRole;      // int: the table column
inline constexpr int kSeriesSymbolRole = Qt::UserRole + 1;  // QString
inline constexpr int kSeriesUnitsRole = Qt::UserRole + 2;   // QString

// The symbol of a column of an output table of the model ("" for the time and for a table
// whose columns are not the model's).
QString ColumnSymbol(const OutputTable& table, int col);

// Fills `list` with an item per column of `table`, sorted by name ignoring case (duplicates
// kept, in column order), and shows them through a SeriesItemDelegate.
void FillSeriesList(QListWidget* list, const OutputTable& table);

// Hides the items whose name, symbol and units all lack `text` (ignoring case); an empty text
// shows every item. Returns how many items are shown.
int FilterSeriesList(QListWidget* list, const QString& text);

// "name  symbol  units" for an item of FillSeriesList.
QString SeriesItemLabel(const QListWidgetItem& item);

class SeriesItemDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

  protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};

}  // namespace tesmo
