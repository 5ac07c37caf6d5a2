// The spin-up window's list of the pools it may watch: every state and named process, each with
// a tick, its symbol, name, tolerance and the units of its drift, and the drift of the last
// cycle. The four default pools come first, ticked, with their default tolerances; a filter
// finds the others by symbol or name.
#pragma once

#include <QWidget>
#include <string>
#include <vector>

#include "study/spinuppools.h"

class QLineEdit;
class QTableWidget;

namespace tesmo {

class SpinupPoolTable : public QWidget {
    Q_OBJECT

  public:
    enum Column { kTick = 0, kSymbol, kName, kTolerance, kUnits, kLastDrift, kColumns };

    explicit SpinupPoolTable(QWidget* parent = nullptr);

    // The ticked pools in list order, with the tolerances typed. Raises EStudyError naming the
    // pool for a tolerance that is not a number, is 0 or less, or is missing (a pool that is
    // neither carbon nor nitrogen has no default), and for no pool ticked; the cell at fault
    // is selected.
    std::vector<SpinupPool> Chosen();

    // The last cycle's drift of each pool of `pools` (as Chosen gave them), with the others'
    // cells emptied; an empty `drifts` empties them all.
    void ShowDrifts(const std::vector<SpinupPool>& pools, const std::vector<double>& drifts);

    // The row of a symbol, or -1.
    int RowOf(const std::string& symbol) const;
    void SetTicked(const std::string& symbol, bool ticked);
    // Typed as the user would, in the locale's number format.
    void SetToleranceText(const std::string& symbol, const QString& text);

    QLineEdit* Filter = nullptr;
    QTableWidget* Grid = nullptr;

  private:
    void ApplyFilter(const QString& text);
    void Fail(int row, int column, const std::string& message);

    std::vector<SpinupPool> pools_;  // one per row, default tolerances
};

}  // namespace tesmo
