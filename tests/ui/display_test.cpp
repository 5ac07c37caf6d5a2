// The output display: loading the table, the chart's series and value types, its faults and
// messages, the y axis that always shows 0, the two ways of closing, the two modes, "New File",
// printing without a printer and exporting.
#include <QAction>
#include <QFile>
#include <QImage>
#include <QListWidget>
#include <QMenu>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QtTest>
#include <functional>

#include "fileio/numtext.h"
#include "support/output_fixture.h"
#include "support/test_support.h"
#include "support/ui_fixture.h"
#include "ui/display.h"
#include "ui/mainform.h"
#include "ui/outputtablemodel.h"

using namespace tesmo;
using namespace tesmo::testing;

namespace {

// Output columns of a few catalogue entries.
constexpr int kCa = DriverColumn(drv::Ca);                      // "CO2 Atm"
// The two sapwood-litter drivers, carbon and nitrogen, share one display name.
constexpr int kSapwoodLitterC = DriverColumn(drv::DlambdaCSW);  // "Driver: Sapwood Litter " (g C)
constexpr int kSapwoodLitterN = DriverColumn(drv::DlambdaNSW);  // the same name (g N)
constexpr int kCf = StateColumn(st::Cf);                        // "C: foliar"
constexpr int kCsw = StateColumn(st::Csw);                      // "C: sapwood"
// The highest output column index.
constexpr int kLast = kOutputColumns - 1;                       // the last named process

// Collects a graph's y values. QCPGraph keeps its data sorted by key, so they come in x order.
std::vector<double> Values(const QCPGraph* graph) {
    std::vector<double> v;
    for (const QCPGraphData& p : *graph->data())
        v.push_back(p.value);
    return v;
}

// Collects a graph's keys, its x values, in ascending order.
std::vector<double> Keys(const QCPGraph* graph) {
    std::vector<double> v;
    for (const QCPGraphData& p : *graph->data())
        v.push_back(p.key);
    return v;
}

// Splits one CSV line, undoing the quoting.
QStringList CsvSplit(const QString& line) {
    QStringList fields;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (quoted) {
            // Checks i + 1 against the size first, so a quote at the end of the line only closes
            // the field.
            if (c == QLatin1Char('"') && i + 1 < line.size() && line[i + 1] == QLatin1Char('"')) {
                field += c;
                ++i;
            } else if (c == QLatin1Char('"')) {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == QLatin1Char(',')) {
            fields << field;
            field.clear();
        } else {
            field += c;
        }
    }
    // The last field is added after the loop, so a line ending in a comma gives a trailing empty
    // field and an empty line gives one empty field.
    fields << field;
    return fields;
}

}  // namespace

// Each test starts from a fresh application and temporary directory. init loads no file, so the
// display starts with the table of output columns.
class DisplayTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestApp> t;
    std::unique_ptr<TempDir> dir;
    TFmDisplayData* d = nullptr;
    ScriptedMessages* msgs = nullptr;

    // Three days: Cf 10, 20, 5; Csw 4, 8, 2; Ca 0, 350, 360. Ca's first value is the zero that
    // aZeroFirstValueCannotBeRelative needs.
    std::string ThreeDays() {
        const std::string file = dir->File("three.out");
        WriteOutputFile(file, {{1, {{kCf, 10}, {kCsw, 4}, {kCa, 0}}},
                               {2, {{kCf, 20}, {kCsw, 8}, {kCa, 350}}},
                               {3, {{kCf, 5}, {kCsw, 2}, {kCa, 360}}}});
        return file;
    }
    // The file name has to be set before LoadOutputTable reads it.
    void Load(const std::string& file) {
        d->OutputFileName = file;
        d->LoadOutputTable();
    }

  private slots:
    void init() {
        t = std::make_unique<TestApp>();
        dir = std::make_unique<TempDir>();
        d = &OutputWindows(t->app);
        msgs = t->messages;
    }
    void cleanup() {
        QVERIFY2(msgs->problems.empty(), Problems(*msgs).c_str());
        t.reset();
        dir.reset();
    }

    void startsWithTheHeaderAndTheSortedList() {
        QCOMPARE(d->windowTitle(), QStringLiteral("Model Output Display"));
        QCOMPARE(d->ChOutput->Title()->text(), QStringLiteral("Kelvra Tesmo"));
        QCOMPARE(d->ChOutput->xAxis->label(), QStringLiteral("Time (days)"));
        // Before any load, each table row describes one output column: its number, name and units.
        QCOMPARE(d->TableModel()->Cell(0, 0), QStringLiteral("0"));
        QCOMPARE(d->TableModel()->Cell(kLast, 0), QString::number(kLast));
        QCOMPARE(d->TableModel()->Cell(0, 1), QStringLiteral("Time"));
        QCOMPARE(d->TableModel()->Cell(0, 2), QStringLiteral("days"));
        QCOMPARE(d->TableModel()->Cell(kCf, 1), QStringLiteral("C: foliar"));
        QCOMPARE(d->TableModel()->Cell(kCf, 2), QStringLiteral("g C m-2 ground"));
        // One list item per output column, sorted without regard to case.
        QCOMPARE(d->LbxSeries->count(), kOutputColumns);
        for (int i = 1; i < d->LbxSeries->count(); ++i)
            QVERIFY(QString::compare(d->LbxSeries->item(i - 1)->text(),
                                     d->LbxSeries->item(i)->text(), Qt::CaseInsensitive) <= 0);
        // Shared names appear twice.
        QCOMPARE(
            d->LbxSeries->findItems(QStringLiteral("Driver: Sapwood Litter "), Qt::MatchExactly)
                .size(),
            2);
        // NeedsReload stays true until a file has been read through the window.
        QVERIFY(d->NeedsReload);
        QVERIFY(!d->ShowAfterRun());
        QCOMPARE(d->IndependentSeries, std::string("Time"));
        QVERIFY(d->RbValueType[0]->isChecked());
    }

    void aHeaderWithoutRowsGivesAnEmptyChart() {
        const std::string file = dir->File("empty.out");
        WriteOutputFile(file, {});
        Load(file);
        QCOMPARE(d->TableModel()->rowCount(), 0);
        // The window title carries the full path of the loaded file.
        QCOMPARE(d->windowTitle(), QString::fromStdString("Model Output - File: " + file));
        QVERIFY(SelectSeries(d->LbxSeries, QStringLiteral("C: foliar")));
        d->BtnUpdateChartClick();
        QVERIFY(msgs->shown.empty());
        // With no rows, the selected series is active but has no points. Slot 2 stays inactive.
        QVERIFY(d->ChOutput->SeriesActive(1));
        QVERIFY(d->ChOutput->Series(1)->data()->isEmpty());
        QVERIFY(!d->ChOutput->SeriesActive(2));
    }

    void plotsValuesRelativeOrCumulative_data() {
        QTest::addColumn<int>("choice");
        QTest::addColumn<std::vector<double>>("shown");
        QTest::newRow("actual") << 0 << std::vector<double>{10, 20, 5};
        // Relative divides each value by the first: 10/10 = 1, 20/10 = 2 and 5/10 = 0.5.
        QTest::newRow("relative starts at 1") << 1 << std::vector<double>{1, 2, 0.5};
        // Cumulative subtracts the first value: 10 − 10 = 0, 20 − 10 = 10 and 5 − 10 = −5.
        QTest::newRow("cumulative starts at 0") << 2 << std::vector<double>{0, 10, -5};
    }
    void plotsValuesRelativeOrCumulative() {
        QFETCH(int, choice);
        QFETCH(std::vector<double>, shown);
        Load(ThreeDays());
        // Index 0 is actual, 1 relative and 2 cumulative, matching the rows above.
        d->RbValueType[static_cast<std::size_t>(choice)]->setChecked(true);
        QVERIFY(SelectSeries(d->LbxSeries, QStringLiteral("C: foliar")));
        d->BtnUpdateChartClick();
        QVERIFY(msgs->shown.empty());
        QCOMPARE(Values(d->ChOutput->Series(1)), shown);
        QCOMPARE(Keys(d->ChOutput->Series(1)), (std::vector<double>{1, 2, 3}));
        // The graph's name adds the symbol in brackets.
        QCOMPARE(d->ChOutput->Series(1)->name(), QStringLiteral("C: foliar (Cf)"));
        // No site description beside the drivers: the axis stays in days.
        QCOMPARE(d->ChOutput->xAxis->label(), QStringLiteral("Time (days)"));
        QVERIFY(!d->ChOutput->ShowsDates());
        QCOMPARE(d->ChOutput->yAxis->label(),
                 choice == 1   ? QStringLiteral("Relative change (y/y0)")
                 : choice == 2 ? QStringLiteral("Change from first value (g C m-2 ground)")
                               : QStringLiteral("g C m-2 ground"));
        // The chart title is the file's name without its directory.
        QCOMPARE(d->ChOutput->Title()->text(), QStringLiteral("three.out"));
    }

    // Relative values divide by the first value, and CO2 Atm's first value is 0.
    void aZeroFirstValueCannotBeRelative() {
        Load(ThreeDays());
        d->RbValueType[1]->setChecked(true);
        // In list order "C: foliar" comes before "CO2 Atm", whose first value is 0.
        QVERIFY(SelectSeries(d->LbxSeries, QStringLiteral("CO2 Atm")));
        QVERIFY(SelectSeries(d->LbxSeries, QStringLiteral("C: foliar")));
        d->BtnUpdateChartClick();
        QCOMPARE(msgs->MessageTexts(),
                 std::vector<std::string>{"Cannot update chart. Invalid series."});
        QCOMPARE(msgs->shown[0].kind, MsgKind::Information);
        // Foliar is still plotted in slot 1 as 1, 2, 0.5. Slot 2, for CO2 Atm, is left empty.
        QCOMPARE(Values(d->ChOutput->Series(1)), (std::vector<double>{1, 2, 0.5}));
        QVERIFY(d->ChOutput->Series(2)->data()->isEmpty());
        // The axes are still rescaled to what was plotted.
        QCOMPARE(d->ChOutput->yAxis->range().lower, 0.0);
        // The y range runs from 0, which is kept in range, to 2, the largest relative value.
        QCOMPARE(d->ChOutput->yAxis->range().upper, 2.0);
    }

    void twelveSelectedItemsPlotTen() {
        Load(ThreeDays());
        // Twelve items are selected, and each of the two beyond ten gives its own message.
        for (int i = 0; i < 12; ++i)
            d->LbxSeries->item(i)->setSelected(true);
        d->BtnUpdateChartClick();
        QCOMPARE(msgs->MessageTexts(),
                 std::vector<std::string>(2, "Cannot display series. Maximum is 10 series."));
        QCOMPARE(msgs->shown[0].kind, MsgKind::Error);
        QCOMPARE(d->DependentSeries.size(), std::size_t(10));
        // The ten plotted series are the first ten selected items, in list order.
        for (int i = 0; i < 10; ++i)
            QCOMPARE(d->DependentSeries[static_cast<std::size_t>(i)],
                     d->LbxSeries->item(i)->text().toStdString());
        for (int s = 1; s <= 10; ++s)
            QVERIFY(d->ChOutput->SeriesActive(s));
        // The items beyond ten stay selected.
        QVERIFY(d->LbxSeries->item(11)->isSelected());
    }

    void aSharedNamePlotsTheColumnOfItsItem() {
        const std::string file = dir->File("shared.out");
        WriteOutputFile(file, {{1, {{kSapwoodLitterC, 1}, {kSapwoodLitterN, 5}}},
                               {2, {{kSapwoodLitterC, 1}, {kSapwoodLitterN, 6}}}});
        Load(file);
        // For the shared name, FindSeriesColumn gives the nitrogen column. A name that no column
        // has gives −1.
        QCOMPARE(d->FindSeriesColumn("Driver: Sapwood Litter "), kSapwoodLitterN);
        QCOMPARE(d->FindSeriesColumn("not a series"), -1);
        // The two items are told apart by their symbols and plot their own columns.
        QVERIFY(SelectSeries(d->LbxSeries, QStringLiteral("Driver: Sapwood Litter "), 1));
        d->BtnUpdateChartClick();
        QCOMPARE(SelectedSeries(d->LbxSeries), std::vector<std::string>{"Driver: Sapwood Litter "});
        QCOMPARE(Values(d->ChOutput->Series(1)), (std::vector<double>{5, 6}));
        // Selecting item 0 as well plots both columns: the carbon column, 1 and 1, in slot 1 and
        // the nitrogen column in slot 2.
        QVERIFY(SelectSeries(d->LbxSeries, QStringLiteral("Driver: Sapwood Litter "), 0));
        d->BtnUpdateChartClick();
        QCOMPARE(Values(d->ChOutput->Series(1)), (std::vector<double>{1, 1}));
        QCOMPARE(Values(d->ChOutput->Series(2)), (std::vector<double>{5, 6}));
        // The names differ because each one carries its own symbol.
        QVERIFY(d->ChOutput->Series(1)->name() != d->ChOutput->Series(2)->name());
    }

    void positiveValuesStillShowZero() {
        const std::string file = dir->File("positive.out");
        WriteOutputFile(file, {{1, {{kCf, 100}}}, {2, {{kCf, 150}}}, {3, {{kCf, 200}}}});
        Load(file);
        QVERIFY(SelectSeries(d->LbxSeries, QStringLiteral("C: foliar")));
        d->BtnUpdateChartClick();
        // The y range starts at 0 even though the smallest value is 100. The x range runs from the
        // first day to the last.
        QCOMPARE(d->ChOutput->yAxis->range().lower, 0.0);
        QCOMPARE(d->ChOutput->yAxis->range().upper, 200.0);
        QCOMPARE(d->ChOutput->xAxis->range().lower, 1.0);
        QCOMPARE(d->ChOutput->xAxis->range().upper, 3.0);
    }

    void theIndependentSeriesIsUsedAtTheNextUpdate() {
        Load(ThreeDays());
        QVERIFY(SelectSeries(d->LbxSeries, QStringLiteral("C: sapwood")));
        d->BtnUpdateChartClick();
        // SetIndependentSeries only stores the name. The label and the keys change at the next
        // update.
        d->SetIndependentSeries("C: foliar");
        QCOMPARE(d->ChOutput->xAxis->label(), QStringLiteral("Time (days)"));
        QCOMPARE(Keys(d->ChOutput->Series(1)), (std::vector<double>{1, 2, 3}));
        d->BtnUpdateChartClick();
        QCOMPARE(d->ChOutput->xAxis->label(), QStringLiteral("C: foliar"));
        // Sapwood is now plotted against foliar: the pairs (10, 4), (20, 8) and (5, 2), sorted by
        // key into 5, 10, 20.
        QCOMPARE(Keys(d->ChOutput->Series(1)), (std::vector<double>{5, 10, 20}));
        // A named series that no column has cannot be plotted.
        d->SetIndependentSeries("gone");
        d->BtnUpdateChartClick();
        QCOMPARE(msgs->MessageTexts(),
                 std::vector<std::string>{"Cannot update chart. Invalid series."});
    }

    void closeButtonKeepsTheTableCloseBoxReloads() {
        const std::string file = ThreeDays();
        d->OutputFileName = file;
        int rows = -1;
        // Installs a hook that records the row count when the display opens and then closes it in
        // the given way.
        auto closeWith = [&](std::function<void()> close) {
            OnNextModal([&rows, this, close](QDialog*) {
                rows = d->TableModel()->rowCount();
                close();
            });
        };
        closeWith([this] { d->close(); });  // the window's close box
        d->ShowModal(false);
        QCOMPARE(rows, 3);
        // Closing with the close box leaves NeedsReload set, so the next show reads the file
        // again.
        QVERIFY(d->NeedsReload);

        // The file is rewritten with a single row, for day 7, before the reread.
        WriteOutputFile(file, {{7, {}}});
        closeWith([this] { d->BtnCloseDisplay->click(); });
        d->ShowModal(false);
        QCOMPARE(rows, 1);
        QCOMPARE(d->TableModel()->Cell(0, 3), QStringLiteral("7"));
        // Closing with the close button clears NeedsReload.
        QVERIFY(!d->NeedsReload);

        // Not read again: the table still holds the file as it was.
        WriteOutputFile(file, {{8, {}}, {9, {}}});
        closeWith([this] { QTest::keyClick(d, Qt::Key_Escape); });  // the cancel button
        // With no reload pending, the two rows now in the file are not read, and the table keeps
        // its single row.
        d->ShowModal(true);
        QCOMPARE(rows, 1);
        QVERIFY(!d->NeedsReload);

        // A run or "From File..." asks for the reload.
        d->SetNeedsReload(true);
        closeWith([this] { d->close(); });
        d->ShowModal(true);
        QCOMPARE(rows, 2);
    }

    void chartAndTableModesLayOutTheWindow() {
        d->OutputFileName = ThreeDays();
        // Collects widget states inside the hook, while the window is open.
        struct Seen {
            bool maximised, table, chart, chartMenu, list, plotAs, update, close;
            int panel, expectedPanel;
        } seen{};
        auto look = [&](bool tableMode) {
            OnNextModal([&, tableMode](QDialog*) {
                const int h = d->height();
                seen = {bool(d->windowState() & Qt::WindowMaximized),
                        d->SgModelOutput->isVisible(),
                        d->ChOutput->isVisible(),
                        d->MIChart->isEnabled(),
                        d->LbxSeries->isVisible(),
                        d->RgValueType->isVisible(),
                        d->BtnUpdateChart->isEnabled(),
                        d->BtnCloseDisplay->isVisible(),
                        d->PnBottom->height(),
                        tableMode ? std::max(30, h / 20) : h / 3};
                d->BtnCloseDisplay->click();
            });
            d->ShowModal(tableMode);
        };
        look(true);
        QVERIFY(seen.maximised);
        QVERIFY(seen.table && !seen.chart && !seen.chartMenu);
        QVERIFY(!seen.list && !seen.plotAs && !seen.update && seen.close);
        QCOMPARE(seen.panel, seen.expectedPanel);
        look(false);
        QVERIFY(!seen.table && seen.chart && seen.chartMenu);
        QVERIFY(seen.list && seen.plotAs && seen.update && seen.close);
        QCOMPARE(seen.panel, seen.expectedPanel);
    }

    void listColumnsFollowTheWidth_data() {
        QTest::addColumn<int>("windowWidth");
        QTest::addColumn<int>("columns");
        // The list has the window's width less the right panel's 169 pixels, 330 per column.
        QTest::newRow("811") << 811 << 2;
        // 994 − 169 = 825, and 825/330 = 2.5, which rounds to 2.
        QTest::newRow("2.5 rounds to even") << 994 << 2;
        // 1324 − 169 = 1155, and 1155/330 = 3.5, which rounds to 4.
        QTest::newRow("3.5 rounds to even") << 1324 << 4;
        QTest::newRow("narrow") << 200 << 1;
    }
    void listColumnsFollowTheWidth() {
        QFETCH(int, windowWidth);
        QFETCH(int, columns);
        // FitListColumns works from this width.
        d->resize(windowWidth, 600);
        QCOMPARE(d->FitListColumns(d->LbxSeries), columns);
    }

    void anUnreadableFileIsReportedAndTheWindowStillOpens() {
        d->OutputFileName = dir->File("missing.out");
        bool shown = false;
        OnNextModal([&](QDialog*) {
            shown = true;
            d->BtnCloseDisplay->click();
        });
        // The missing file gives one error message, yet the window still opens with an empty
        // table.
        d->ShowModal(true);
        QVERIFY(shown);
        QCOMPARE(msgs->shown.size(), std::size_t(1));
        QCOMPARE(msgs->shown[0].kind, MsgKind::Error);
        QVERIFY(msgs->shown[0].text.find("File not found") != std::string::npos);
        QCOMPARE(d->TableModel()->rowCount(), 0);
    }

    void newFileShowsAnotherOutput() {
        Load(ThreeDays());
        const std::string other = dir->File("other.out");
        WriteOutputFile(other, {{11, {{kCf, 1}}}, {12, {{kCf, 2}}}});
        QVERIFY(SelectSeries(d->LbxSeries, QStringLiteral("C: foliar")));
        // AnswerFile scripts the answer to the next file dialog, which is recorded among the shown
        // messages.
        msgs->AnswerFile(other);
        d->MINewFileClick();
        QCOMPARE(msgs->shown[0].text, std::string("Open Output File"));
        QCOMPARE(d->OutputFileName, other);
        // Reading the chosen file marks the output current.
        QVERIFY(t->app.session().OutputCurrent);
        // The earlier selection is kept and plotted from the new file, on days 11 and 12.
        QCOMPARE(Keys(d->ChOutput->Series(1)), (std::vector<double>{11, 12}));
    }

    // The whole road: a run from the main window with "AutoChart" opens the chart on the
    // run's output, read afresh; "Table" then shows the same rows.
    void aRunWithAutoChartOpensTheChart() {
        TMainForm& main = *t->app.MainForm;
        const std::string par = dir->File("site.par");
        const std::string drr = dir->File("site.drr");
        const std::string out = dir->File("site.out");
        WriteSiteFiles(par, drr, 1, 40);
        // The run is named to write 31 days into out.
        NameRunFiles(main, par, drr, out, 31);
        QVERIFY(main.MIViewOutFile->isEnabled() && main.MIAutoChart->isEnabled());
        // AutoChart makes the display open once a run ends.
        main.MIAutoChart->trigger();
        QVERIFY(d->ShowAfterRun());

        int rows = -1;
        bool chartMode = false;
        bool enabled = false;
        OnNextModal([&](QDialog* dialog) {
            rows = d->TableModel()->rowCount();
            chartMode = dialog == d && d->ChOutput->isVisible();
            enabled = d->isEnabled();
            d->BtnCloseDisplay->click();
        });
        // Clicking Run runs the model, and the hook then sees the display open in chart mode.
        main.BtnRun->click();
        QCOMPARE(d->OutputFileName, out);
        QCOMPARE(rows, 31);  // days 1 to 31
        QVERIFY(chartMode);
        QVERIFY(enabled);
        // After the run, both the Chart and Table entries are enabled.
        QVERIFY(main.MIChart->isEnabled() && main.MITable->isEnabled());

        OnNextModal([&](QDialog*) {
            rows = d->TableModel()->rowCount();
            chartMode = d->ChOutput->isVisible();
            d->close();
        });
        // Table shows the same output again without another run: 31 rows, with the chart hidden.
        main.MITable->trigger();
        QCOMPARE(rows, 31);
        QVERIFY(!chartMode);
    }

    void printingWithoutAPrinterSaysSo() {
        // Skipped when a default printer exists, since printing would then go to it.
        if (!QPrinterInfo::defaultPrinter().isNull()) QSKIP("this machine has a printer");
        d->MIPrintChartClick();
        QCOMPARE(msgs->shown.size(), std::size_t(1));
        QVERIFY(msgs->shown[0].text.find("no printer") != std::string::npos);
    }

    void exportsTheTableAsCsvThatReadsBack() {
        const std::string file = dir->File("shared.out");
        // The second row's time is 1.5, and the values test the full digits, a tiny negative
        // number and a large whole number.
        WriteOutputFile(file, {{1, {{kSapwoodLitterC, 1.23456789}, {kCf, -2e-7}}},
                               {1.5, {{kSapwoodLitterN, 123456789}, {kLast, 0.5}}}});
        Load(file);
        const std::string csv = dir->File("table.csv");
        msgs->AnswerFile(csv);
        d->MIExportClick();
        QVERIFY(msgs->shown[0].dialog.confirmOverwrite);

        QFile in(QString::fromStdString(csv));
        QVERIFY(in.open(QIODevice::ReadOnly));
        // Rows end in CRLF, so splitting leaves an empty piece after the last row.
        const QStringList lines = QString::fromUtf8(in.readAll()).split(QStringLiteral("\r\n"));
        QCOMPARE(lines.size(), 4);  // the header, two rows, the end after the last
        QVERIFY(lines[3].isEmpty());
        // One header row of symbols, unique where the table's names repeat; no date column, as
        // no site description gives the calendar.
        const QStringList names = CsvSplit(lines[0]);
        QCOMPARE(names.size(), kOutputColumns);
        QCOMPARE(names[0], QStringLiteral("time"));
        // The two columns share one name, yet every header symbol in the file is distinct.
        QCOMPARE(d->Table().Name(kSapwoodLitterC), d->Table().Name(kSapwoodLitterN));
        QCOMPARE(QSet<QString>(names.begin(), names.end()).size(), kOutputColumns);
        // Every digit of the output file, where the table shows 6.
        const QStringList first = CsvSplit(lines[1]);
        const QStringList second = CsvSplit(lines[2]);
        QCOMPARE(first.size(), kOutputColumns);
        QCOMPARE(second.size(), kOutputColumns);
        // ParseNumber reads the time field back as 1.5.
        QCOMPARE(*ParseNumber(second[0].toStdString()), 1.5);
        QCOMPARE(first[kSapwoodLitterC], QStringLiteral("1.23456789"));
        // The tiny value is written as -2e-07.
        QCOMPARE(first[kCf], QStringLiteral("-2e-07"));
        QCOMPARE(second[kSapwoodLitterN], QStringLiteral("123456789"));
        QCOMPARE(second[kLast], QStringLiteral("0.5"));
    }

    void exportsTheChartAsPngOrPdf() {
        Load(ThreeDays());
        QVERIFY(SelectSeries(d->LbxSeries, QStringLiteral("C: foliar")));
        d->BtnUpdateChartClick();
        const std::string png = dir->File("chart.png");
        const std::string pdf = dir->File("chart.pdf");
        msgs->AnswerFile(png);
        d->MIExportClick();
        msgs->AnswerFile(pdf);
        d->MIExportClick();
        QImage picture;
        QVERIFY(picture.load(QString::fromStdString(png)));
        QVERIFY(picture.width() >= 400);
        // A PDF file starts with "%PDF".
        QVERIFY(ReadBytes(pdf).rfind("%PDF", 0) == 0);

        // An extension that neither PNG nor PDF export handles gives a warning as the last
        // message.
        msgs->AnswerFile(dir->File("chart.gif"));
        d->MIExportClick();
        QCOMPARE(msgs->shown.back().kind, MsgKind::Warning);
    }
};

TESMO_UI_TEST_MAIN(DisplayTest)
#include "display_test.moc"
