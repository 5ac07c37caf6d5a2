// The sensitivity window on a tiny case (a month of a realistic site, two parameters, two
// trajectories): the screening fills the chart and the table with the core's own numbers and
// exports them; Cancel leaves nothing half-shown; a bad choice is refused before any run.
#include <qcustomplot.h>
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QtTest>

#include "fileio/driverseries.h"
#include "model/catalogue_index.h"
#include "study/indextablecsv.h"
#include "study/sensitivityruns.h"
#include "support/test_support.h"
#include "support/ui_fixture.h"
#include "ui/localenumbers.h"
#include "ui/mainform.h"
#include "ui/sensitivity.h"
#include "ui/sensitivityaction.h"
#include "ui/sensitivityresult.h"

using namespace tesmo;
using namespace tesmo::testing;

namespace {

// Runs act once, on the job's next started signal. The lambda holds the connection handle through
// a shared_ptr and disconnects itself before acting, so a later start does not run act again.
void WhenStarted(LongJob& job, std::function<void()> act) {
    // The handle has to exist before connect returns, so it is made on the heap and filled in
    // afterwards.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(&job, &LongJob::started, [connection, act = std::move(act)] {
        QObject::disconnect(*connection);
        act();
    });
}

// Every shown message text, one per line, used as the failure text when messages were not
// expected.
std::string Joined(const ScriptedMessages& msgs) {
    std::string all;
    for (const std::string& text : msgs.MessageTexts())
        all += text + "\n";
    return all;
}

// True when any shown text contains part as a substring. With no messages it is false.
bool HasMessage(const ScriptedMessages& msgs, const std::string& part) {
    for (const std::string& text : msgs.MessageTexts())
        if (text.find(part) != std::string::npos) return true;
    return false;
}

}  // namespace

// Each test gets a fresh TestApp whose main form names site files written into its own temporary
// directory.
class SensitivityTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestApp> t;
    std::unique_ptr<TempDir> dir;
    // The window belongs to the main form's SensitivityAction and is only borrowed here.
    TFmSensitivity* w = nullptr;
    ScriptedMessages* msgs = nullptr;
    // Kept so the screening test can read the driver series itself for its own run of the core.
    std::string drr;

    // mF and aNf ticked, NEP and LAI:max the outputs, 2 trajectories on 2 threads.
    void ChooseTinyCase() {
        // Each tick is checked, so a name the window lacks fails here rather than in a later
        // count.
        QVERIFY(w->TickParameter("mF"));
        QVERIFY(w->TickParameter("aNf"));
        // All outputs are unticked first, so exactly the two below are chosen whatever the
        // defaults are.
        for (int i = 0; i < w->LstOutputs->count(); ++i)
            w->LstOutputs->item(i)->setCheckState(Qt::Unchecked);
        QVERIFY(w->TickOutput("NEP"));
        QVERIFY(w->TickOutput("LAI:max"));
        // Trajectories and seed are fixed so the core can repeat the same screening. Two threads
        // let the window run in parallel while the core check uses one.
        w->SeTrajectories->setValue(2);
        w->SeSeed->setValue(7);
        w->SeThreads->setValue(2);
    }

  private slots:
    void init() {
        t = std::make_unique<TestApp>();
        dir = std::make_unique<TempDir>();
        msgs = t->messages;
        drr = dir->File("site.drr");
        WriteSiteFiles(dir->File("site.par"), drr, 1, 40);
        // The files are named before the window is fetched, so the session already has a parameter
        // file and a driver file.
        NameRunFiles(*t->app.MainForm, dir->File("site.par"), drr, dir->File("site.out"), 31);
        auto* action = t->app.MainForm->findChild<SensitivityAction*>();
        QVERIFY(action);
        w = &action->Window();
    }
    void cleanup() {
        QVERIFY2(msgs->problems.empty(), Problems(*msgs).c_str());
        t.reset();
        dir.reset();
    }

    void menuItemFollowsSteadyState() {
        const QList<QAction*> items = t->app.MainForm->MICalculate->actions();
        // Returns the menu position of the action with that object name, or -1 when there is none.
        // A missing MISensitivity therefore fails the ordering check.
        const auto at = [&](const char* name) {
            for (int i = 0; i < items.size(); ++i)
                if (items[i]->objectName() == QLatin1String(name)) return i;
            return -1;
        };
        QVERIFY(at("MISensitivity") > at("MISteadyState"));
        QVERIFY(items[at("MISensitivity")]->isEnabled());
    }

    void choicesShowTheRunsAndDefaultBounds() {
        // A parameter's table row is its pa index less one.
        const int row = pa::mF - 1;
        const double v = t->app.session().par[pa::mF].value;
        // Default bounds are 0.8 and 1.2 times the current value, shown to 6 digits. A value of 50
        // would show 40 and 60.
        QCOMPARE(w->TblParams->item(row, TFmSensitivity::ColLower)->text(), ShowNumber(v * 0.8, 6));
        QCOMPARE(w->TblParams->item(row, TFmSensitivity::ColUpper)->text(), ShowNumber(v * 1.2, 6));
        ChooseTinyCase();
        // Two trajectories of 3 runs each, one run more than the two ticked parameters, gives 6.
        QCOMPARE(w->RunCount(), std::size_t{2 * 3});
        QVERIFY(w->LbRunCount->text().contains(QStringLiteral("= 6 runs")));
        // The search ignores case: "anf" keeps aNf's row and hides mF's.
        w->EdSearch->setText(QStringLiteral("anf"));
        QVERIFY(!w->TblParams->isRowHidden(pa::aNf - 1));
        QVERIFY(w->TblParams->isRowHidden(pa::mF - 1));
    }

    void screeningShowsTheCoresNumbersAndExports() {
        ChooseTinyCase();
        w->BtnStartClick();
        // BtnStartClick returns with the job still running in the background and Start disabled
        // until the job ends.
        QVERIFY(w->Job().Running());
        QVERIFY(!w->BtnStart->isEnabled());
        // Processes events while polling, for up to 60 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(!w->Job().Running(), 60000);
        QVERIFY2(msgs->MessageTexts().empty(), Joined(*msgs).c_str());
        QCOMPARE(w->PbProgress->value(), 100);
        QVERIFY(w->BtnStart->isEnabled());

        // The same screening through the core, on one thread.
        const DesktopSession& m = t->app.session();
        // The core gets the same site, settings, drivers, outputs and parameters as the window.
        // The exact equality checked below holds only if the window's two threads give the same
        // numbers as this single-threaded run.
        EnsembleSetup setup;
        setup.site = m.Site();
        setup.runSettings = m.Settings();
        setup.drivers = ReadDriverSeries(drr);
        setup.outputs = w->ChosenOutputs();
        setup.aggregate = Aggregate::Run;
        SensitivityOptions options;
        options.trajectories = 2;
        options.seed = 7;
        // Both seeds are set to 7. The window has only its one seed box, so the comparison below
        // needs it to seed both the same way.
        options.bootstrap.seed = 7;
        const SensitivityPlan plan = PlanSensitivity(setup, w->ChosenParameters(), options);
        ThreadExecutor threads;
        ExecuteOptions one;
        one.jobs = 1;
        // RunSensitivity is given a callable that executes each member plan. Here it forwards to
        // ThreadExecutor limited to one job.
        const SensitivityResult core =
            RunSensitivity(plan, [&](const MemberPlan& p, const MemberConsumer& c) {
                return threads.Execute(p, c, one);
            });
        QCOMPARE(core.tables.size(), std::size_t{2});

        SensitivityResultView& r = *w->Result;
        QCOMPARE(r.CbOutput->count(), 2);
        QVERIFY(r.LbRuns->text().contains(QStringLiteral("6 runs")));
        QVERIFY(r.LbRuns->text().contains(QStringLiteral("0 failed")));
        for (int k = 0; k < 2; ++k) {
            r.CbOutput->setCurrentIndex(k);
            const IndexTable& expected = core.tables[static_cast<std::size_t>(k)];
            // The value matrices are compared exactly, not within a tolerance.
            QVERIFY(r.Outcome().tables[static_cast<std::size_t>(k)].values == expected.values);
            // Table and chart: ranked by mu*, the same figures.
            const std::vector<std::size_t> order = RankByFirstSeries(expected);
            QCOMPARE(r.TblIndices->rowCount(), 2);
            auto* bars = qobject_cast<QCPBars*>(r.ChBars->plottable(0));
            QVERIFY(bars);
            QCOMPARE(bars->data()->size(), 2);
            for (int row = 0; row < 2; ++row) {
                const std::size_t j = order[static_cast<std::size_t>(row)];
                QCOMPARE(r.TblIndices->item(row, 0)->text().toStdString(), expected.parameters[j]);
                // Columns 1 and 4 of the table show columns 1 and 4 of the value matrix, to 4
                // digits.
                QCOMPARE(r.TblIndices->item(row, 1)->text(), ShowNumber(expected.values(j, 1), 4));
                QCOMPARE(r.TblIndices->item(row, 4)->text(), ShowNumber(expected.values(j, 4), 4));
                // The top bar (key 2) is the first of the ranking.
                double drawn = std::nan("");
                for (auto it = bars->data()->constBegin(); it != bars->data()->constEnd(); ++it)
                    if (it->key == 2 - row) drawn = it->value;
                QCOMPARE(drawn, expected.values(j, 1));
            }
            QVERIFY(r.ValueLabel().find(setup.outputs[static_cast<std::size_t>(k)].units) !=
                    std::string::npos);
        }

        const std::string csv = dir->File("indices.csv");
        const std::string png = dir->File("indices.png");
        // Queues the path the next file dialog returns.
        msgs->AnswerFile(csv);
        r.BtnSaveTable->click();
        msgs->AnswerFile(png);
        r.BtnSavePicture->click();
        // The loop left output 1 selected, so the saved table is core.tables[1]: the export
        // follows the current output.
        QCOMPARE(ReadBytes(csv), FormatIndexTableCsv(core.tables[1]));
        QVERIFY(ReadBytes(csv).rfind(
                    "parameter,mu,mu_star,mu_star_low,mu_star_high,sigma,effects\r\n", 0) == 0);
        QVERIFY(ReadBytes(png).rfind("\x89PNG", 0) == 0);
        // A null answer stands for a dialog the user closed without choosing a file.
        msgs->AnswerFile(std::nullopt);  // cancelled dialog: nothing written, no message
        r.BtnSaveTable->click();
        QVERIFY(msgs->MessageTexts().empty());
    }

    void failedRunsAreCountedAndSaid() {
        // On a grid of two levels every trajectory visits mF = 0, where the leaf area divides
        // by it.
        ChooseTinyCase();
        // With bounds 0 and 40 and two levels, the grid is {0, 40}, so mF = 0 is reached.
        w->SetBound("mF", false, QStringLiteral("0"));
        w->SetBound("mF", true, QStringLiteral("40"));
        w->SeLevels->setValue(2);
        w->BtnStartClick();
        QTRY_VERIFY_WITH_TIMEOUT(!w->Job().Running(), 60000);
        const SensitivityOutcome& r = w->Result->Outcome();
        // Some runs fail but the total is still 6. Failures are reported in the runs label with
        // their reason, not as a message, and the table still lists both parameters.
        QVERIFY(r.summary.failed > 0);
        QCOMPARE(r.summary.ok + r.summary.failed, std::size_t{6});
        const QString said = w->Result->LbRuns->text();
        QVERIFY2(said.contains(QStringLiteral("%1 failed").arg(r.summary.failed)),
                 qPrintable(said));
        QVERIFY2(said.contains(QStringLiteral("division by zero")), qPrintable(said));
        QCOMPARE(w->Result->TblIndices->rowCount(), 2);
        QVERIFY(msgs->MessageTexts().empty());
    }

    void cancelLeavesNothingHalfShown() {
        ChooseTinyCase();
        // Fifty trajectories make the run long enough for the cancel, clicked as soon as the job
        // starts, to land during it.
        w->SeTrajectories->setValue(50);
        WhenStarted(w->Job(), [this] { w->BtnCancel->click(); });
        w->BtnStartClick();
        QTRY_VERIFY_WITH_TIMEOUT(!w->Job().Running(), 60000);
        // After Cancel the result view is empty rather than partly filled.
        QVERIFY(w->Result->Empty());
        QCOMPARE(w->Result->TblIndices->rowCount(), 0);
        QVERIFY(w->LbStatus->text().startsWith(QStringLiteral("Cancelled after")));
        QVERIFY(w->BtnStart->isEnabled());
        QVERIFY(!w->BtnCancel->isEnabled());
        QVERIFY(msgs->MessageTexts().empty());
    }

    // Each row gives mF's lower and upper bound text and a fragment the refusal must contain.
    void badChoicesAreRefusedBeforeAnyRun_data() {
        QTest::addColumn<QString>("lower");
        QTest::addColumn<QString>("upper");
        QTest::addColumn<QString>("said");
        QTest::newRow("not a number") << "abc"
                                      << "2"
                                      << "mF, lower bound: 'abc'";
        // A lower bound of 3 above an upper bound of 2.
        QTest::newRow("reversed") << "3"
                                  << "2"
                                  << "mF";
        QTest::newRow("missing") << ""
                                 << "2"
                                 << "mF: type its lower bound";
    }
    void badChoicesAreRefusedBeforeAnyRun() {
        QFETCH(QString, lower);
        QFETCH(QString, upper);
        QFETCH(QString, said);
        ChooseTinyCase();
        w->SetBound("mF", false, lower);
        w->SetBound("mF", true, upper);
        bool started = false;
        // started stays false only if the refusal comes before the job starts.
        connect(&w->Job(), &LongJob::started, this, [&] { started = true; });
        w->BtnStartClick();
        QVERIFY(!started);
        QVERIFY(!w->Job().Running());
        // On failure prints the first message, or "no message" when none was shown.
        QVERIFY2(HasMessage(*msgs, said.toStdString()),
                 msgs->MessageTexts().empty() ? "no message" : msgs->MessageTexts()[0].c_str());
        // Every refusal also says that the run was not started.
        QVERIFY(HasMessage(*msgs, "not started"));
        QVERIFY(w->BtnStart->isEnabled());
    }

    void nothingTickedOrNoDriverFileIsRefused() {
        // Nothing is ticked in a fresh window, which gives the first refusal. After ticking,
        // clearing the driver file name gives the second.
        w->BtnStartClick();
        QVERIFY(HasMessage(*msgs, "Tick at least one parameter"));
        ChooseTinyCase();
        t->app.session().DriverFileName.clear();
        w->BtnStartClick();
        QVERIFY(HasMessage(*msgs, "Choose a driver file"));
        QVERIFY(!w->Job().Running());
    }
};

TESMO_UI_TEST_MAIN(SensitivityTest)
#include "sensitivity_test.moc"
