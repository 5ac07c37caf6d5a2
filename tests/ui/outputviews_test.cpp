// The views of a site study on the output display: the chart redrawn whenever the table is
// reloaded, the previous run's lines, dates on the time axis from the site's calendar, the
// series search, and the annual summary with its CSV export.
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QTableWidget>
#include <QtTest>

#include "run/annualsummary.h"
#include "support/output_fixture.h"
#include "support/test_support.h"
#include "support/ui_fixture.h"
#include "ui/display.h"
#include "ui/mainform.h"

using namespace tesmo;
using namespace tesmo::testing;

namespace {

constexpr int kCf = StateColumn(st::Cf);  // "C: foliar", g C m-2 ground

std::vector<double> Values(const QCPGraph* graph) {
    std::vector<double> v;
    for (const QCPGraphData& p : *graph->data())
        v.push_back(p.value);
    return v;
}

int ShownItems(const QListWidget* list) {
    int n = 0;
    for (int i = 0; i < list->count(); ++i)
        n += list->item(i)->isHidden() ? 0 : 1;
    return n;
}

}  // namespace

class OutputViewsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestApp> t;
    std::unique_ptr<TempDir> dir;
    TFmDisplayData* d = nullptr;
    ScriptedMessages* msgs = nullptr;

    void WriteFoliar(const std::string& file, double first, double step, int days) {
        std::vector<OutRow> rows;
        for (int day = 1; day <= days; ++day)
            rows.push_back({double(day), {{kCf, first + step * (day - 1)}}});
        WriteOutputFile(file, rows);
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

    // A new run into the same file: the chart follows the table at once, and the rows shown
    // before become the previous run's faded lines; another file has no previous run.
    void aReloadRedrawsAndKeepsThePreviousRun() {
        const std::string file = dir->File("site.out");
        WriteFoliar(file, 10, 1, 3);
        d->OutputFileName = file;
        d->LoadOutputTable();
        QVERIFY(SelectSeries(d->LbxSeries, QStringLiteral("C: foliar")));
        d->BtnUpdateChartClick();
        QCOMPARE(Values(d->ChOutput->Series(1)), (std::vector<double>{10, 11, 12}));

        WriteFoliar(file, 20, 2, 3);
        d->CbPreviousRun->setChecked(true);
        d->LoadOutputTable();
        QCOMPARE(Values(d->ChOutput->Series(1)), (std::vector<double>{20, 22, 24}));
        QVERIFY(d->ChOutput->PreviousSeries(1)->visible());
        QCOMPARE(Values(d->ChOutput->PreviousSeries(1)), (std::vector<double>{10, 11, 12}));
        QVERIFY(!d->ChOutput->PreviousSeries(2)->visible());
        // The value axis makes room for both.
        QCOMPARE(d->ChOutput->yAxis->range().lower, 0.0);
        QCOMPARE(d->ChOutput->yAxis->range().upper, 24.0);

        d->CbPreviousRun->setChecked(false);
        QVERIFY(!d->ChOutput->PreviousSeries(1)->visible());

        const std::string other = dir->File("other.out");
        WriteFoliar(other, 1, 1, 2);
        d->CbPreviousRun->setChecked(true);
        d->OutputFileName = other;
        d->LoadOutputTable();
        QCOMPARE(Values(d->ChOutput->Series(1)), (std::vector<double>{1, 2}));
        QVERIFY(!d->ChOutput->PreviousSeries(1)->visible());
        QCOMPARE(d->ChOutput->Title()->text(), QStringLiteral("other.out"));
    }

    // "From File..." in the main window, with the display open on another file.
    void fromFileRedrawsTheChart() {
        const std::string first = dir->File("first.out");
        const std::string second = dir->File("second.out");
        WriteFoliar(first, 5, 0, 2);
        WriteFoliar(second, 7, 1, 4);
        d->OutputFileName = first;
        d->LoadOutputTable();
        QVERIFY(SelectSeries(d->LbxSeries, QStringLiteral("C: foliar")));
        d->BtnUpdateChartClick();
        msgs->AnswerFile(second);
        t->app.MainForm->MIViewOutFileClick();
        d->FormShow();
        QCOMPARE(Values(d->ChOutput->Series(1)), (std::vector<double>{7, 8, 9, 10}));
    }

    // With a site description, a year of days is labelled by months, ten years by years;
    // the labels name the dates that the ticks stand on.
    void theTimeAxisShowsTheSiteCalendar() {
        const std::string drr = dir->File("site.drr");
        {
            QFile json(QString::fromStdString(dir->File("site.site.json")));
            QVERIFY(json.open(QIODevice::WriteOnly));
            json.write("{\"version\": 1, \"origin\": \"2012-01-01\"}\n");
        }
        t->app.session().DriverFileName = drr;
        const std::string file = dir->File("long.out");
        WriteFoliar(file, 1, 1, 3653);
        d->OutputFileName = file;
        d->LoadOutputTable();
        QVERIFY(SelectSeries(d->LbxSeries, QStringLiteral("C: foliar")));
        d->BtnUpdateChartClick();
        QVERIFY(d->ChOutput->ShowsDates());
        QCOMPARE(d->ChOutput->xAxis->label(), QStringLiteral("Date"));
        QVERIFY(d->ChOutput->Title()->text().contains(QStringLiteral("site site")));
        d->ChOutput->resize(900, 500);
        d->ChOutput->replot();
        QStringList labels = d->ChOutput->xAxis->tickVectorLabels().toList();
        QVERIFY(!labels.isEmpty());
        QVERIFY2(labels.contains(QStringLiteral("2014")), qPrintable(labels.join(' ')));
        QCOMPARE(d->ChOutput->xAxis->tickVector().value(labels.indexOf("2014")),
                 732.0);  // 366 + 365 days on

        d->ScaleAxis(ChartAxis::X, false, 32, 400);  // 2012-02-01 to 2013-02-03
        labels = d->ChOutput->xAxis->tickVectorLabels().toList();
        QVERIFY2(labels.contains(QStringLiteral("2012-07")), qPrintable(labels.join(' ')));
        QCOMPARE(d->ChOutput->xAxis->tickVector().value(labels.indexOf("2012-07")), 183.0);

        // A logarithmic time axis has numbers, not dates.
        d->SetAxisLogarithmic(ChartAxis::X, true);
        QVERIFY(!d->ChOutput->ShowsDates());
    }

    // Foliar carbon and soil temperature have different units: two panels over one time axis,
    // each titled with its units and scaled to its own series; ratios share one panel.
    void seriesOfDifferentUnitsGoToTheirOwnPanels() {
        constexpr int kTs = DriverColumn(drv::Ts);
        const std::string file = dir->File("two.out");
        WriteOutputFile(file, {{1, {{kCf, 100}, {kTs, 2}}}, {2, {{kCf, 300}, {kTs, 4}}}});
        d->OutputFileName = file;
        d->LoadOutputTable();
        QVERIFY(d->CbPanels->isChecked());
        QVERIFY(SelectSeries(d->LbxSeries, QStringLiteral("C: foliar")));
        QVERIFY(SelectSeries(d->LbxSeries, QStringLiteral("Temp. Soil mean daily")));
        d->BtnUpdateChartClick();
        QCOMPARE(d->ChOutput->PanelCount(), 2);
        QCOMPARE(d->ChOutput->Series(1)->valueAxis(), d->ChOutput->PanelValueAxis(0));
        QCOMPARE(d->ChOutput->Series(2)->valueAxis(), d->ChOutput->PanelValueAxis(1));
        QCOMPARE(d->ChOutput->PanelValueAxis(0)->label(), QStringLiteral("g C m-2 ground"));
        QCOMPARE(d->ChOutput->PanelValueAxis(1)->label(), QStringLiteral("oC"));
        QCOMPARE(d->ChOutput->PanelValueAxis(0)->range().upper, 300.0);
        QCOMPARE(d->ChOutput->PanelValueAxis(1)->range().upper, 4.0);
        // The time axes move together.
        d->ScaleAxis(ChartAxis::X, false, 1.5, 2);
        QCOMPARE(d->ChOutput->Series(2)->keyAxis()->range(), QCPRange(1.5, 2));

        d->RbValueType[1]->setChecked(true);
        d->BtnUpdateChartClick();
        QCOMPARE(d->ChOutput->PanelCount(), 1);
        d->RbValueType[0]->setChecked(true);
        d->CbPanels->setChecked(false);  // redraws
        QCOMPARE(d->ChOutput->PanelCount(), 1);
        QCOMPARE(d->ChOutput->Series(2)->valueAxis(), d->ChOutput->yAxis);
        QCOMPARE(d->ChOutput->yAxis->label(), QStringLiteral("g C m-2 ground, oC"));
    }

    void theSearchFiltersByNameSymbolOrUnits_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");  // an item that must stay
        QTest::addColumn<QString>("hidden");    // an item that must go
        QTest::newRow("name") << "foliar"
                              << "C: foliar"
                              << "C: sapwood";
        QTest::newRow("symbol, any case") << "cF"
                                          << "C: foliar"
                                          << "C: sapwood";
        QTest::newRow("units") << "g N m-2"
                               << "N: foliar"
                               << "C: foliar";
    }
    void theSearchFiltersByNameSymbolOrUnits() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QFETCH(QString, hidden);
        const int all = d->LbxSeries->count();
        d->EdSearch->setText(text);
        auto item = [this](const QString& name) {
            return d->LbxSeries->findItems(name, Qt::MatchExactly).value(0);
        };
        QVERIFY(item(expected) && item(hidden));
        QVERIFY(!item(expected)->isHidden());
        QVERIFY(item(hidden)->isHidden());
        QVERIFY(ShownItems(d->LbxSeries) < all);
        // A selection survives the search.
        QVERIFY(SelectSeries(d->LbxSeries, expected));
        d->EdSearch->clear();
        QCOMPARE(ShownItems(d->LbxSeries), all);
        QCOMPARE(SelectedSeries(d->LbxSeries), std::vector<std::string>{expected.toStdString()});
    }

    // After a run of two model years, the annual view shows a row per year as the command
    // line's summary does, and exports it as CSV.
    void theAnnualViewSummarisesTheRun() {
        TMainForm& main = *t->app.MainForm;
        const std::string par = dir->File("site.par");
        const std::string drr = dir->File("site.drr");
        const std::string out = dir->File("site.out");
        WriteSiteFiles(par, drr, 1, 800);
        NameRunFiles(main, par, drr, out, 730);
        main.BtnRun->click();
        QVERIFY2(msgs->shown.empty(), Problems(*msgs).c_str());
        const AnnualSummary summary = SummariseOutputFile(out);
        QVERIFY(summary.years.size() >= 2);

        d->OutputFileName = out;
        d->AnnualMode = true;
        d->FormShow();
        QVERIFY(d->TbAnnual->isVisibleTo(d));
        QVERIFY(!d->ChOutput->isVisibleTo(d));
        QCOMPARE(d->TbAnnual->rowCount(), int(summary.years.size()));
        QCOMPARE(d->TbAnnual->columnCount(), int(summary.columns.size()) + 2);
        QCOMPARE(d->TbAnnual->item(1, 0)->text(), QStringLiteral("2"));
        QVERIFY(d->TbAnnual->horizontalHeaderItem(2)->text().contains(
            QString::fromUtf8(summary.columns[0].units)));

        const std::string csv = dir->File("annual.csv");
        msgs->AnswerFile(csv);
        d->MIExportClick();
        QFile file(QString::fromStdString(csv));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QStringList lines =
            QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), int(summary.years.size()) + 1);
        QVERIFY(lines[0].startsWith(QStringLiteral("year,from,to,rows,")));
        QCOMPARE(lines[1].split(',').size(), int(summary.columns.size()) + 4);
        QCOMPARE(lines[2].split(',')[3].toLong(), summary.years[1].rows);
        msgs->shown.clear();
    }
};

TESMO_UI_TEST_MAIN(OutputViewsTest)
#include "outputviews_test.moc"
