/*
 * Builds and searches the output display's series lists. FillSeriesList makes one item per table
 * column, sorted by name. Each item stores its column index, symbol and units in the item data
 * roles, and the list gets a SeriesItemDelegate that adds the symbol and units only when it
 * paints. So the item text stays the plain name. FilterSeriesList and SeriesItemLabel read those
 * same roles back, so they give full results only on lists filled here.
 */
#include "ui/serieslist.h"

#include <QListWidget>
#include <algorithm>
#include <numeric>
#include <vector>

#include "sitedata/outputcolumns.h"
#include "ui/outputtable.h"
#include "ui/utf8text.h"

namespace tesmo {

// Symbols come from the catalogue only when the table has exactly one column more than the
// catalogue, with table column c matching catalogue entry c-1. For example, with 40 catalogue
// columns and a 41-column table, col 5 takes columns[4]. Column 0, and any table of another width,
// gives an empty string.
QString ColumnSymbol(const OutputTable& table, int col) {
    const auto& columns = CatalogueColumns();
    if (col < 1 || static_cast<std::size_t>(table.ColumnCount()) != columns.size() + 1) return {};
    const std::string_view symbol = columns[static_cast<std::size_t>(col - 1)].symbol;
    return Utf8Text(symbol);
}

void FillSeriesList(QListWidget* list, const OutputTable& table) {
    // Column indices are sorted instead of the names, so that each item still knows the table
    // column it came from.
    std::vector<int> order(static_cast<std::size_t>(table.ColumnCount()));
    std::iota(order.begin(), order.end(), 0);
    std::vector<QString> names;
    names.reserve(order.size());
    for (int col = 0; col < table.ColumnCount(); ++col)
        names.push_back(QString::fromStdString(table.Name(col)));
    // stable_sort keeps names that compare equal, ignoring case, in their column order.
    std::stable_sort(order.begin(), order.end(), [&names](int a, int b) {
        return QString::compare(names[static_cast<std::size_t>(a)],
                                names[static_cast<std::size_t>(b)], Qt::CaseInsensitive) < 0;
    });
    // A refill replaces every earlier item.
    list->clear();
    for (int col : order) {
        auto* item = new QListWidgetItem(names[static_cast<std::size_t>(col)], list);
        const QString symbol = ColumnSymbol(table, col);
        const QString units = QString::fromStdString(table.Units(col));
        // The sorted position no longer equals the column, so the chart reads the column from this
        // role.
        item->setData(kSeriesColumnRole, col);
        item->setData(kSeriesSymbolRole, symbol);
        item->setData(kSeriesUnitsRole, units);
        item->setToolTip(SeriesItemLabel(*item));
    }
    // A second fill of the same list keeps the delegate already installed instead of adding
    // another; the list owns the delegate.
    if (!dynamic_cast<SeriesItemDelegate*>(list->itemDelegate()))
        list->setItemDelegate(new SeriesItemDelegate(list));
}

int FilterSeriesList(QListWidget* list, const QString& text) {
    const QString wanted = text.trimmed();
    int shown = 0;
    for (int i = 0; i < list->count(); ++i) {
        QListWidgetItem* item = list->item(i);
        const bool match =
            wanted.isEmpty() || item->text().contains(wanted, Qt::CaseInsensitive) ||
            item->data(kSeriesSymbolRole).toString().contains(wanted, Qt::CaseInsensitive) ||
            item->data(kSeriesUnitsRole).toString().contains(wanted, Qt::CaseInsensitive);
        // setHidden lays the list out again only when the state changes.
        if (item->isHidden() == match) item->setHidden(!match);
        // Counts every matching item, whether or not its hidden state had to change.
        shown += match ? 1 : 0;
    }
    return shown;
}

QString SeriesItemLabel(const QListWidgetItem& item) {
    QString label = item.text();
    const QString symbol = item.data(kSeriesSymbolRole).toString();
    const QString units = item.data(kSeriesUnitsRole).toString();
    if (!symbol.isEmpty()) label += QStringLiteral("  ") + symbol;
    if (!units.isEmpty()) label += QStringLiteral("  (") + units + QLatin1Char(')');
    return label;
}

// Builds the same label as SeriesItemLabel, but from the model index. Only the painted text
// changes, so sorting, searching and item text still see the bare name.
void SeriesItemDelegate::initStyleOption(QStyleOptionViewItem* option,
                                         const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    QString label = index.data(Qt::DisplayRole).toString();
    const QString symbol = index.data(kSeriesSymbolRole).toString();
    const QString units = index.data(kSeriesUnitsRole).toString();
    if (!symbol.isEmpty()) label += QStringLiteral("  ") + symbol;
    if (!units.isEmpty()) label += QStringLiteral("  (") + units + QLatin1Char(')');
    option->text = label;
}

}  // namespace tesmo
