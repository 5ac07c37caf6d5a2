// The output display in table mode, where the chart menu is hidden: the table's CSV export is
// still reachable, from the window menu, and offers a CSV file; the file holds every digit of
// the output file under unique headings, with dates when the output is the main window's run.
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QtTest>

#include "support/output_fixture.h"
#include "support/test_support.h"
#include "support/ui_fixture.h"
#include "ui/display.h"
#include "ui/mainform.h"

using namespace tesmo;
using namespace tesmo::testing;

class TableExportTest : public QObject {
    Q_OBJECT

  private slots:
    void theTableIsExportedFromTheWindowMenu() {
        TestApp t;
        TempDir dir;
        TFmDisplayData& d = OutputWindows(t.app);
        const std::string out = dir.File("two.out");
        // More digits than the table shows.
        WriteOutputFile(
            out, {{1, {{StateColumn(st::Cf), 1234.567890123}}}, {2, {{StateColumn(st::Cf), 20}}}});
        d.OutputFileName = out;
        t.app.session().OutFileName = out;
        t.app.session().DriverFileName = dir.File("two.drr");
        WriteBytes(dir.File("two.site.json"), "{\"origin\": \"2012-12-31\"}");
        const std::string csv = dir.File("two.csv");
        t.messages->AnswerFile(csv);

        bool chartMenuShown = true, exportOffered = false;
        OnNextModal([&](QDialog*) {
            chartMenuShown = d.MIChart->menuAction()->isVisible();
            // What a user can reach: a visible, enabled menu of the bar with the item in it.
            for (QAction* menu : d.DisplayMenu->actions()) {
                if (!menu->isVisible() || !menu->isEnabled() || !menu->menu()) continue;
                for (QAction* item : menu->menu()->actions()) {
                    if (item->text() == QStringLiteral("&Export...") && item->isEnabled()) {
                        exportOffered = true;
                        item->trigger();
                    }
                }
            }
            d.BtnCloseDisplay->click();
        });
        d.ShowModal(true);

        QVERIFY2(t.messages->problems.empty(), Problems(*t.messages).c_str());
        QVERIFY(!chartMenuShown);
        QVERIFY(exportOffered);
        QCOMPARE(t.messages->shown.size(), std::size_t(1));
        const FileDialogRequest& dialog = t.messages->shown[0].dialog;
        QCOMPARE(dialog.defaultExt, std::string("csv"));
        QCOMPARE(dialog.initialName, std::string("two.csv"));
        QVERIFY(dialog.filter.rfind("CSV table (*.csv)|*.csv|", 0) == 0);
        const auto lines = SplitCrlf(ReadBytes(csv));
        QCOMPARE(lines.size(), std::size_t(3));
        QVERIFY(lines[0].rfind("time,date,Ca,Tamax,", 0) == 0);
        QVERIFY(lines[0].find(",Cf,") != std::string::npos);
        QVERIFY(lines[1].rfind("1,2012-12-31,0,", 0) == 0);
        QVERIFY(lines[1].find(",1234.567890123,") != std::string::npos);
        QVERIFY(lines[2].rfind("2,2013-01-01,", 0) == 0);
    }
};

TESMO_UI_TEST_MAIN(TableExportTest)
#include "tableexport_test.moc"
