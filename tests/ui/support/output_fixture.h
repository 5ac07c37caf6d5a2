// What the tests of the output display share: small output files written by the core's own
// writer, the display and its two dialogs in an application, and picking list items by name.
#pragma once

#include <QString>
#include <string>
#include <utility>
#include <vector>

#include "model/catalogue_index.h"
#include "model/output_columns.h"

class QListWidget;

namespace tesmo {
class DesktopApp;
class TFmDisplayData;
}  // namespace tesmo

namespace tesmo::testing {

// One output row: its time and the values of some columns (numbered as in the file, e.g.
// StateColumn(st::Cf)); the other columns are 0.
struct OutRow {
    double time = 0.0;
    std::vector<std::pair<int, double>> values;
};

void WriteOutputFile(const std::string& path, const std::vector<OutRow>& rows);

// The output display of `app`, with the axis dialog and the series chooser; any of them that
// the application does not create yet is created here.
TFmDisplayData& OutputWindows(DesktopApp& app);

// Selects the `occurrence`-th item (0-based) with this text; false when there is none.
bool SelectSeries(QListWidget* list, const QString& name, int occurrence = 0);

// The texts of the selected items, in list order.
std::vector<std::string> SelectedSeries(const QListWidget* list);

}  // namespace tesmo::testing
