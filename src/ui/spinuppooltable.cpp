/*
 * Builds the spin-up window's pool table from a fixed list, pools_, with one row per pool. The
 * filter only hides rows. Chosen reads the ticks and the typed tolerances back, validates them,
 * and on a bad cell selects it and throws through Fail. ShowDrifts, RowOf, SetTicked and
 * SetToleranceText find rows by symbol in pools_, so row order and pools_ must stay in step.
 */
#include "ui/spinuppooltable.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <set>

#include "model/catalogue.h"
#include "model/exceptions.h"
#include "study/studyerror.h"
#include "ui/localenumbers.h"
#include "ui/utf8text.h"

namespace tesmo {

namespace {

// Every pool the spin-up can watch, the defaults first so that they are seen without scrolling.
std::vector<SpinupPool> AllPools() {
    // The default pools come first; the set skips any symbol already listed, so a default is never
    // repeated further down.
    std::vector<SpinupPool> pools = DefaultSpinupPools();
    std::set<std::string> listed;
    for (const SpinupPool& p : pools)
        listed.insert(p.symbol);
    // Empty symbols are skipped.
    auto add = [&](std::string_view symbol) {
        if (symbol.empty() || !listed.insert(std::string(symbol)).second) return;
        pools.push_back(FindSpinupPool(symbol));
    };
    const Catalogue& c = TheCatalogue();
    // States are indices 1 to NumStates, and processes continue from NumStates+1 up to
    // NumProcesses.
    for (int i = 1; i <= c.ModelDef.NumStates; ++i)
        add(c.stat[i].symbol);
    for (int i = c.ModelDef.NumStates + 1; i <= c.ModelDef.NumProcesses; ++i)
        add(c.proc[i].symbol);
    return pools;
}

// Leaves out ItemIsEditable, so even with AllEditTriggers these cells never open an editor.
QTableWidgetItem* ReadOnly(const QString& text) {
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

}  // namespace

// pools_ is filled in the initialiser list because the row count of Grid below is taken from it.
SpinupPoolTable::SpinupPoolTable(QWidget* parent) : QWidget(parent), pools_(AllPools()) {
    Filter = new QLineEdit(this);
    Filter->setObjectName(QStringLiteral("PoolFilter"));
    Filter->setPlaceholderText(QStringLiteral("Find a pool by symbol or name"));
    Filter->setClearButtonEnabled(true);

    Grid = new QTableWidget(static_cast<int>(pools_.size()), kColumns, this);
    Grid->setObjectName(QStringLiteral("PoolGrid"));
    Grid->setHorizontalHeaderLabels(
        {QString(), QStringLiteral("Pool"), QStringLiteral("Name"), QStringLiteral("Tolerance"),
         QStringLiteral("Units (drift, tolerance)"), QStringLiteral("Last drift")});
    Grid->verticalHeader()->hide();
    Grid->verticalHeader()->setDefaultSectionSize(Grid->fontMetrics().height() + 6);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // Only the tolerance cells are editable: ticks are checkable, and the other cells are built
    // through ReadOnly.
    Grid->setEditTriggers(QAbstractItemView::AllEditTriggers);
    // Ticks are set by membership in kDefaultSpinupPools, not by position in the list.
    std::set<std::string> defaults;
    for (std::string_view symbol : kDefaultSpinupPools)
        defaults.emplace(symbol);
    for (int row = 0; row < static_cast<int>(pools_.size()); ++row) {
        const SpinupPool& p = pools_[static_cast<std::size_t>(row)];
        auto* tick = new QTableWidgetItem;
        tick->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        tick->setCheckState(defaults.count(p.symbol) ? Qt::Checked : Qt::Unchecked);
        Grid->setItem(row, kTick, tick);
        Grid->setItem(row, kSymbol, ReadOnly(QString::fromStdString(p.symbol)));
        Grid->setItem(row, kName, ReadOnly(Utf8Text(p.name)));
        auto* tolerance =
            new QTableWidgetItem(p.tolerance > 0 ? ShowNumber(p.tolerance) : QString());
        tolerance->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        tolerance->setToolTip(QStringLiteral("Largest drift that counts as settled"));
        Grid->setItem(row, kTolerance, tolerance);
        Grid->setItem(row, kUnits, ReadOnly(QString::fromStdString(DriftUnits(p))));
        QTableWidgetItem* drift = ReadOnly(QString());
        drift->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        Grid->setItem(row, kLastDrift, drift);
    }
    QHeaderView* header = Grid->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    header->setSectionResizeMode(kName, QHeaderView::Stretch);
    header->setSectionResizeMode(kTolerance, QHeaderView::Interactive);
    // Wide enough for a sample number plus a margin; the column stays resizable by the user.
    Grid->setColumnWidth(kTolerance,
                         Grid->fontMetrics().horizontalAdvance(QStringLiteral("0.000005")) + 16);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(Filter);
    layout->addWidget(Grid, 1);
    // The filter is applied on each keystroke.
    connect(Filter, &QLineEdit::textChanged, this, &SpinupPoolTable::ApplyFilter);
}

// Matches on symbol and name only, not on units; an empty or blank text shows every row.
void SpinupPoolTable::ApplyFilter(const QString& text) {
    const QString wanted = text.trimmed();
    for (int row = 0; row < Grid->rowCount(); ++row) {
        const bool shown = wanted.isEmpty() ||
                           Grid->item(row, kSymbol)->text().contains(wanted, Qt::CaseInsensitive) ||
                           Grid->item(row, kName)->text().contains(wanted, Qt::CaseInsensitive);
        Grid->setRowHidden(row, !shown);
    }
}

// Clearing the filter shows every row again through textChanged, and the current cell is set
// before scrolling so the cell is both selected and in view. Never returns normally.
void SpinupPoolTable::Fail(int row, int column, const std::string& message) {
    // The pool at fault may be filtered out of sight.
    Filter->clear();
    Grid->setCurrentCell(row, column);
    Grid->scrollToItem(Grid->item(row, column));
    throw EStudyError(message);
}

std::vector<SpinupPool> SpinupPoolTable::Chosen() {
    // Committing the editor makes a tolerance still being typed count.
    Grid->setCurrentItem(nullptr);  // commits an open editor
    std::vector<SpinupPool> chosen;
    for (int row = 0; row < Grid->rowCount(); ++row) {
        if (Grid->item(row, kTick)->checkState() != Qt::Checked) continue;
        // A copy of the listed pool, with its default tolerance overwritten by the typed text.
        SpinupPool pool = pools_[static_cast<std::size_t>(row)];
        const QString text = Grid->item(row, kTolerance)->text().trimmed();
        if (text.isEmpty()) {
            Fail(row, kTolerance,
                 "Give a tolerance for " + pool.symbol + " (" + DriftUnits(pool) +
                     "): it is neither a carbon nor a nitrogen pool, so it has no default.");
        }
        try {
            pool.tolerance = TextToFloat(text);
        } catch (const EConvertError& e) {
            Fail(row, kTolerance, "The tolerance of " + pool.symbol + ": " + e.Message());
        }
        // Written negated so that a NaN tolerance also fails.
        if (!(pool.tolerance > 0)) {
            Fail(row, kTolerance,
                 "The tolerance of " + pool.symbol + " must be greater than 0 (" +
                     DriftUnits(pool) + ").");
        }
        chosen.push_back(std::move(pool));
    }
    if (chosen.empty()) {
        // Row 0's tick cell is selected, since no row is at fault.
        Fail(0, kTick, "Tick at least one pool to watch: the spin-up stops when they settle.");
    }
    return chosen;
}

void SpinupPoolTable::ShowDrifts(const std::vector<SpinupPool>& pools,
                                 const std::vector<double>& drifts) {
    // Every cell is emptied first, so pools not in `pools` show nothing.
    for (int row = 0; row < Grid->rowCount(); ++row)
        Grid->item(row, kLastDrift)->setText(QString());
    // Pools and drifts are paired by index, up to the shorter of the two.
    for (std::size_t i = 0; i < pools.size() && i < drifts.size(); ++i) {
        const int row = RowOf(pools[i].symbol);
        if (row < 0) continue;
        QTableWidgetItem* cell = Grid->item(row, kLastDrift);
        cell->setText(std::isfinite(drifts[i]) ? ShowNumber(drifts[i], 3) : QStringLiteral("-"));
        // Settled drifts in the plain colour, the ones still above the tolerance in red.
        const bool above = !(std::fabs(drifts[i]) < pools[i].tolerance);
        if (above) {
            cell->setForeground(QColor(190, 0, 0));
        } else {
            // Clears the foreground role so the cell falls back to the palette colour.
            cell->setData(Qt::ForegroundRole, QVariant());
        }
    }
}

// A linear search that returns the first row with that symbol.
int SpinupPoolTable::RowOf(const std::string& symbol) const {
    const auto at = std::find_if(pools_.begin(), pools_.end(),
                                 [&](const SpinupPool& p) { return p.symbol == symbol; });
    return at == pools_.end() ? -1 : static_cast<int>(at - pools_.begin());
}

void SpinupPoolTable::SetTicked(const std::string& symbol, bool ticked) {
    // Expects a symbol that is in the list.
    Grid->item(RowOf(symbol), kTick)->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
}

void SpinupPoolTable::SetToleranceText(const std::string& symbol, const QString& text) {
    Grid->item(RowOf(symbol), kTolerance)->setText(text);
}

}  // namespace tesmo
