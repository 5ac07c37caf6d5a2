/*
 * Helpers for the output-display tests. WriteOutputFile builds every row in one EquationTables,
 * zeroing each driver, state and process before putting in the given column values, and hands it
 * to OutputFileSink between Begin and End, so the file has the writer's own layout. OutputWindows
 * creates whichever of the display, axis dialog and series chooser the application lacks, then
 * returns the display. SelectSeries and SelectedSeries pick and read list items by their text.
 */
#include "support/output_fixture.h"

#include <QListWidget>

#include "fileio/outputfile.h"
#include "model/output_columns.h"
#include "support/realistic_site.h"
#include "ui/desktopapp.h"
#include "ui/display.h"
#include "ui/scaledlg.h"
#include "ui/seriesform.h"

namespace tesmo::testing {

void WriteOutputFile(const std::string& path, const std::vector<OutRow>& rows) {
    EquationTables m;
    const int ns = m.ModelDef.NumStates;
    const int np = m.ModelDef.NumProcesses;
    const int nd = m.ModelDef.NumDrivers;
    // The table entry of each column, by the layout of output_columns.h.
    constexpr int kStateOffset = StateColumn(0);
    constexpr int kProcessOffset = ProcessColumn(0);
    OutputFileSink sink(path, false);
    sink.Begin(OutputColumns());
    for (const OutRow& row : rows) {
        for (int i = 1; i <= nd; ++i)
            m.drive[i].value = 0.0;
        // States are zeroed inside the process loop, so every state is cleared only while
        // NumStates is no larger than NumProcesses.
        for (int i = 1; i <= np; ++i) {
            if (i <= ns) m.stat[i].value = 0.0;
            m.proc[i].value = 0.0;
        }
        // Columns up to DriverColumn(nd) are taken as drivers, those up to StateColumn(ns) as
        // states and the rest as processes, so the three column ranges must come in that order.
        for (const auto& [col, value] : row.values) {
            if (col <= DriverColumn(nd)) {
                m.drive[col - DriverColumn(0)].value = value;
            } else if (col <= StateColumn(ns)) {
                m.stat[col - kStateOffset].value = value;
            } else {
                m.proc[col - kProcessOffset].value = value;
            }
        }
        sink.Row(row.time, m.drive, m.stat, m.proc);
    }
    sink.End();
}

TFmDisplayData& OutputWindows(DesktopApp& app) {
    if (!DisplayOf(app)) app.FmDisplayData = std::make_unique<TFmDisplayData>(app);
    if (!app.DlgScale) app.DlgScale = std::make_unique<TDlgScale>(app);
    if (!app.FmSeries) app.FmSeries = std::make_unique<TFmSeries>(app);
    return *DisplayOf(app);
}

bool SelectSeries(QListWidget* list, const QString& name, int occurrence) {
    for (int i = 0; i < list->count(); ++i) {
        // occurrence counts down on each item with a matching text, so 1 selects the second one;
        // selections made earlier are left as they are.
        if (list->item(i)->text() == name && occurrence-- == 0) {
            list->item(i)->setSelected(true);
            return true;
        }
    }
    return false;
}

std::vector<std::string> SelectedSeries(const QListWidget* list) {
    std::vector<std::string> names;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->isSelected()) names.push_back(list->item(i)->text().toStdString());
    return names;
}

}  // namespace tesmo::testing
