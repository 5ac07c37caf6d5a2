// Observations over the output chart, and the calibration panel's "Fit..." on a twin case: the
// leaf area index of a ten-day run made with a known foliage density is the observation, and
// the fit starts from another density.
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QtTest>
#include <cmath>

#include "model/catalogue_index.h"
#include "support/output_fixture.h"
#include "support/test_support.h"
#include "support/ui_fixture.h"
#include "ui/calibrate.h"
#include "ui/display.h"
#include "ui/fitdialog.h"
#include "ui/localenumbers.h"
#include "ui/mainform.h"
#include "ui/paramlist.h"

using namespace tesmo;
using namespace tesmo::testing;

namespace {

const QString kLai = QStringLiteral("Leaf Area Index");
constexpr double kTrueMf = 50.0;  // the realistic site's foliage density

std::vector<std::pair<double, double>> Points(const QCPGraph* graph) {
    std::vector<std::pair<double, double>> v;
    for (const QCPGraphData& p : *graph->data())
        v.emplace_back(p.key, p.value);
    return v;
}

}  // namespace

class FitTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestApp> t;
    std::unique_ptr<TempDir> dir;
    TMainForm* main = nullptr;
    TFmDisplayData* display = nullptr;
    TCalibratePanel* panel = nullptr;
    DesktopSession* m = nullptr;
    ScriptedMessages* msgs = nullptr;
    std::string par, drr, out;

    // A ten-day run of the realistic site on the chart, leaf area index and foliage carbon
    // (of other units, so on a panel of its own) charted.
    void RunAndChart() {
        WriteSiteFiles(par, drr, 1, 30);
        NameRunFiles(*main, par, drr, out, 11);
        t->app.Runs->Trigger();
        display->LoadOutputTable();
        QVERIFY(SelectSeries(display->LbxSeries, QStringLiteral("C: foliar")));
        QVERIFY(SelectSeries(display->LbxSeries, kLai));
        display->BtnUpdateChartClick();
    }

    // The charted leaf area index (model days: day d is the row at time d + 1) as a CSV of
    // observations, with a quantity that is not charted beside it.
    std::string WriteTwinObservations() {
        const int col = display->FindSeriesColumn(kLai.toStdString());
        std::string text = "time,LAI,Cr\n";
        for (int r = 1; r < display->Table().RowCount(); ++r)
            text += std::to_string(int(display->Table().Value(r, 0)) - 1) + "," +
                    std::to_string(display->Table().Value(r, col)) + ",100\n";
        const std::string path = dir->File("obs.csv");
        WriteBytes(path, text);
        return path;
    }

    void LoadObservations(const std::string& path) {
        msgs->AnswerFile(path);
        display->MIObservations->trigger();
    }

    // Puts mF into slot 1 through the parameter chooser and types `value` into its field.
    void SlotMf(const QString& value) {
        TFmParamList* chooser = ParamListOf(t->app);
        OnNextModal([&](QDialog*) {
            chooser->lbParamSymbols->setCurrentRow(pa::mF - 1);
            chooser->btnSelect->click();
        });
        panel->lblParClick(panel->Label(1));
        QCOMPARE(panel->Label(1)->text(), QStringLiteral("mF"));
        panel->cbParams->setChecked(false);  // the panel's Run keeps typed values
        QLineEdit* field = panel->Field(1);
        field->setText(value);
        field->setModified(true);
        panel->meParExit(field);
        m->ParamsModified = false;
    }

    TFmFit& OpenFit(int starts, int maxRuns) {
        TFmFit& fit = panel->FitDialog();
        fit.show();
        fit.SeStarts->setValue(starts);
        fit.SeMaxRuns->setValue(maxRuns);
        return fit;
    }

  private slots:
    void init() {
        t = std::make_unique<TestApp>();
        dir = std::make_unique<TempDir>();
        main = t->app.MainForm.get();
        display = DisplayOf(t->app);
        panel = CalibratePanelOf(t->app);
        QVERIFY(display && panel);
        m = &t->app.session();
        msgs = t->messages;
        par = dir->File("site.par");
        drr = dir->File("site.drr");
        out = dir->File("site.out");
    }
    void cleanup() {
        QVERIFY2(msgs->problems.empty(), Problems(*msgs).c_str());
        t.reset();
        dir.reset();
    }

    void observationsAreDrawnOnTheirSeriesPanelAndStayUntilRemoved() {
        RunAndChart();
        const std::vector<std::pair<double, double>> model = Points(display->ChOutput->Series(2));
        QCOMPARE(model.size(), std::size_t(11));
        LoadObservations(WriteTwinObservations());
        QVERIFY2(msgs->MessageTexts().empty(), Problems(*msgs).c_str());

        OutputChart* chart = display->ChOutput;
        const auto check = [&](const char* when) {
            QCPGraph* observed = chart->ObservedSeries(2);
            QVERIFY2(observed->visible(), when);
            QCOMPARE(observed->name(), QStringLiteral("LAI observed"));
            QVERIFY(chart->legend->hasItemWithPlottable(observed));
            // On the panel and axes of the leaf area index, not of foliar carbon.
            QCOMPARE(observed->valueAxis(), chart->Series(2)->valueAxis());
            QCOMPARE(observed->keyAxis(), chart->Series(2)->keyAxis());
            QVERIFY(observed->valueAxis() != chart->Series(1)->valueAxis());
            QCOMPARE(observed->lineStyle(), QCPGraph::lsNone);
            // Day d over the row at time d + 1: the twin lies on the model's points.
            const auto points = Points(observed);
            QCOMPARE(points.size(), std::size_t(10));
            for (std::size_t i = 0; i < points.size(); ++i) {
                QCOMPARE(points[i].first, model[i + 1].first);
                QVERIFY(std::abs(points[i].second - model[i + 1].second) < 1e-5);
            }
            // Cr is observed, but not charted.
            QVERIFY(!chart->ObservedSeries(1)->visible());
        };
        check("loaded");
        QVERIFY(display->LbObservations->isVisible() || !display->isVisible());
        QVERIFY(display->LbObservations->text().contains(QStringLiteral("LAI, Cr")));
        display->BtnUpdateChartClick();
        check("after Update Chart");
        t->app.Runs->Trigger();
        display->LoadOutputTable();
        check("after a new run");

        // "Plot as" differences from the first value: the observations likewise, so they
        // stay over the model's points.
        const double y0 = Points(chart->Series(2))[0].second;  // of the new run
        display->RbValueType[2]->setChecked(true);
        display->BtnUpdateChartClick();
        const auto change = Points(chart->ObservedSeries(2));
        QCOMPARE(change.size(), std::size_t(10));
        QVERIFY(std::abs(change[0].second - (model[1].second - y0)) < 1e-5);
        display->RbValueType[0]->setChecked(true);

        // Asked again: "No" removes them.
        msgs->Answer(MsgResult::No);
        display->MIObservations->trigger();
        QVERIFY(!display->Observations());
        QVERIFY(!chart->ObservedSeries(2)->visible());
        QVERIFY(!chart->legend->hasItemWithPlottable(chart->ObservedSeries(2)));
    }

    void aBadObservationFileIsReportedAndTheShownOnesStay() {
        RunAndChart();
        LoadObservations(WriteTwinObservations());
        const auto shown = display->Observations();
        const std::string bad = dir->File("bad.csv");
        WriteBytes(bad, "time,LAI\n1,2.5\n2,abc\n");
        msgs->Answer(MsgResult::Yes);  // replace
        LoadObservations(bad);
        const std::vector<std::string> texts = msgs->MessageTexts();
        QCOMPARE(texts.size(), std::size_t(2));
        QVERIFY2(texts[1].find("bad.csv") != std::string::npos &&
                     texts[1].find("line 3") != std::string::npos,
                 texts[1].c_str());
        QCOMPARE(msgs->shown.back().kind, MsgKind::Error);
        QCOMPARE(display->Observations(), shown);
        QVERIFY(display->ChOutput->ObservedSeries(2)->visible());
    }

    void fitRecoversTheTwinValueAndPutsItInTheSlotAndTheTable() {
        RunAndChart();
        LoadObservations(WriteTwinObservations());
        SlotMf(QStringLiteral("70"));
        QCOMPARE(m->par[pa::mF].value, 70.0);

        TFmFit& fit = OpenFit(1, 300);
        QCOMPARE(fit.TbParams->rowCount(), 1);
        QCOMPARE(fit.TbParams->item(0, TFmFit::kLower)->text(), QStringLiteral("35"));
        QCOMPARE(fit.TbParams->item(0, TFmFit::kUpper)->text(), QStringLiteral("105"));
        QCOMPARE(fit.LbxStreams->count(), 2);
        fit.LbxStreams->item(1)->setCheckState(Qt::Unchecked);  // Cr: the model is far off
        fit.BtnStart->click();
        QVERIFY(fit.Job().Running());
        QVERIFY(!fit.BtnStart->isEnabled() && fit.BtnCancel->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(!fit.Job().Running(), 120000);
        QVERIFY2(msgs->MessageTexts().empty(), Problems(*msgs).c_str());

        QVERIFY(fit.Result() && !fit.Result()->cancelled);
        const double fitted = m->par[pa::mF].value;
        QVERIFY2(std::abs(fitted - kTrueMf) < 1e-3 * kTrueMf, std::to_string(fitted).c_str());
        QVERIFY(m->ParamsModified);
        QCOMPARE(panel->Field(1)->text(), ShowNumber(fitted));
        QVERIFY(!fit.TbParams->item(0, TFmFit::kStdError)->text().isEmpty());
        QCOMPARE(fit.PbFit->value(), 100);
        // Before and after, per stream: the fit is much closer.
        QCOMPARE(fit.TbStats->rowCount(), 2);
        QCOMPARE(fit.TbStats->item(1, 1)->text(), QStringLiteral("after"));
        QCOMPARE(fit.TbStats->item(0, 2)->text(), QStringLiteral("10"));
        const double rmseBefore = fit.TbStats->item(0, 4)->text().toDouble();
        const double rmseAfter = fit.TbStats->item(1, 4)->text().toDouble();
        QVERIFY(rmseAfter < 1e-3 * rmseBefore);
        // The chart is a run at the fitted value: on the observations again.
        const auto model = Points(display->ChOutput->Series(2));
        const auto observed = Points(display->ChOutput->ObservedSeries(2));
        QCOMPARE(observed.size(), std::size_t(10));
        for (std::size_t i = 0; i < observed.size(); ++i)
            QVERIFY(std::abs(model[i + 1].second - observed[i].second) < 1e-3 * observed[i].second);
        fit.BtnClose->click();
    }

    // Cancel keeps the best values found so far, applied as a finished fit's are and said so.
    void cancelKeepsTheBestSoFar() {
        RunAndChart();
        LoadObservations(WriteTwinObservations());
        SlotMf(QStringLiteral("70"));
        TFmFit& fit = OpenFit(2, 100000);
        connect(&fit.Job(), &LongJob::started, &fit, [&fit] { fit.BtnCancel->click(); });
        fit.BtnStart->click();
        QTRY_VERIFY_WITH_TIMEOUT(!fit.Job().Running(), 120000);
        QVERIFY2(msgs->MessageTexts().empty(), Problems(*msgs).c_str());
        QVERIFY(fit.Result() && fit.Result()->cancelled);
        QVERIFY(fit.LbResult->text().startsWith(QStringLiteral("Cancelled")));
        QVERIFY(fit.LbResult->text().contains(QStringLiteral("best found so far")));
        QCOMPARE(m->par[pa::mF].value, fit.Result()->bestValues[0]);
        QVERIFY(fit.Result()->bestObjective <= fit.Result()->startObjective);
        QVERIFY(m->ParamsModified);
        QVERIFY(fit.Result()->runs < 1000);
    }

    // Observations the run never reaches: the core's refusal goes to the error window, and
    // nothing changes.
    void aFitThatFailsIsReportedAndChangesNothing() {
        RunAndChart();
        const std::string later = dir->File("later.csv");
        WriteBytes(later, "time,LAI\n200,2.5\n201,2.6\n");
        LoadObservations(later);
        SlotMf(QStringLiteral("70"));
        TFmFit& fit = OpenFit(1, 50);
        fit.BtnStart->click();
        QTRY_VERIFY_WITH_TIMEOUT(!fit.Job().Running(), 60000);
        const std::vector<std::string> texts = msgs->MessageTexts();
        QCOMPARE(texts.size(), std::size_t(1));
        QCOMPARE(msgs->shown.back().kind, MsgKind::Error);
        QVERIFY2(texts[0].find("LAI") != std::string::npos, texts[0].c_str());
        QCOMPARE(m->par[pa::mF].value, 70.0);
        QVERIFY(!m->ParamsModified);
        QVERIFY(!fit.Result());
        QVERIFY(fit.BtnStart->isEnabled());
        fit.BtnClose->click();
    }

    void aBadBoundIsRefusedBeforeAnyRun() {
        RunAndChart();
        LoadObservations(WriteTwinObservations());
        SlotMf(QStringLiteral("70"));
        struct Case {
            const char* lower;
            const char* upper;
            const char* message;
        };
        const Case cases[] = {
            {"abc", "105", "mF: the lower bound 'abc' is not a number"},
            {"70", "105", "mF: the bounds must hold its present value"},
            {"35", "69", "mF: the bounds must hold its present value"},
            {"", "105", "mF: the lower bound '' is not a number"},
        };
        TFmFit& fit = OpenFit(1, 50);
        int started = 0;
        connect(&fit.Job(), &LongJob::started, &fit, [&started] { ++started; });
        for (const Case& c : cases) {
            msgs->Clear();
            fit.TbParams->item(0, TFmFit::kLower)->setText(QString::fromLatin1(c.lower));
            fit.TbParams->item(0, TFmFit::kUpper)->setText(QString::fromLatin1(c.upper));
            fit.BtnStart->click();
            QVERIFY(!fit.Job().Running());
            const std::vector<std::string> texts = msgs->MessageTexts();
            QCOMPARE(texts.size(), std::size_t(1));
            QVERIFY2(texts[0].starts_with(c.message), texts[0].c_str());
        }
        QCOMPARE(started, 0);
        QCOMPARE(m->par[pa::mF].value, 70.0);
        QVERIFY(!m->ParamsModified);
        fit.BtnClose->click();
    }
};

TESMO_UI_TEST_MAIN(FitTest)
#include "fit_test.moc"
