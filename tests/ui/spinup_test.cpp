// The spin-up window: a spin-up of a short record that converges and whose end states "Yes"
// takes into the session, one that reaches its year limit and "No" leaves, a cancel (button
// and close box) that changes nothing, a driver file that cannot be read in the error window,
// and entries refused before anything runs.
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>

#include "fileio/driverseries.h"
#include "fileio/paramfile.h"
#include "model/catalogue_index.h"
#include "study/spinup.h"
#include "support/test_support.h"
#include "support/ui_fixture.h"
#include "ui/localenumbers.h"
#include "ui/longjob.h"
#include "ui/mainform.h"
#include "ui/outputchart.h"
#include "ui/spinuppooltable.h"
#include "ui/spinupwindow.h"
#include "ui/steadystateaction.h"
#include "ui/trouble.h"

using namespace tesmo;
using namespace tesmo::testing;

namespace {

constexpr int kRecordDays = 30;

void WhenStarted(LongJob& job, std::function<void()> act) {
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(&job, &LongJob::started, [connection, act = std::move(act)] {
        QObject::disconnect(*connection);
        act();
    });
}

// Calls `act` with the error window once it is shown modally (the spin-up window, itself
// modal, is below it); gives up after about ten seconds.
void OnErrorWindow(std::function<void(TFmTrouble*)> act) {
    auto* timer = new QTimer;
    timer->setInterval(5);
    auto ticksLeft = std::make_shared<int>(2000);
    QObject::connect(timer, &QTimer::timeout, [timer, ticksLeft, act = std::move(act)] {
        auto* trouble = qobject_cast<TFmTrouble*>(QApplication::activeModalWidget());
        if (!trouble && --*ticksLeft > 0) return;
        timer->stop();
        timer->deleteLater();
        if (trouble) act(trouble);
    });
    timer->start();
}

void ExpectSameValues(const statearray& a, const statearray& b) {
    for (int i = 1; i <= TheCatalogue().ModelDef.NumStates; ++i)
        QCOMPARE(a[i].value, b[i].value);
}

}  // namespace

class SpinupWindowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestApp> t;
    std::unique_ptr<TempDir> dir;
    TMainForm* main = nullptr;
    DesktopSession* m = nullptr;
    ScriptedMessages* msgs = nullptr;
    TFmSpinup* w = nullptr;
    std::string par, drr, out;

    // The files named in the main window, the window opened from its menu, and every default
    // pool given `tolerance`.
    void Open(double tolerance, int maxYears, int badDay = 0) {
        WriteSiteFiles(par, drr, 1, kRecordDays, badDay);
        NameRunFiles(*main, par, drr, out, kRecordDays);
        main->MISteadyState->trigger();
        w = &main->MISteadyState->findChild<SteadyStateAction*>()->Window();
        QVERIFY(w->isVisible());
        for (std::string_view symbol : kDefaultSpinupPools)
            w->Pools->SetToleranceText(std::string(symbol), ShowNumber(tolerance));
        w->SeMaxYears->setValue(maxYears);
    }

    void StartAndWait() {
        w->BtnStart->click();
        QTRY_VERIFY_WITH_TIMEOUT(!w->Running(), 60000);
    }

    // What the spin-up gives on the same files, run directly.
    SpinupResult Expected(double tolerance, int maxYears) const {
        SpinupOptions o;
        for (SpinupPool& p : o.pools)
            p.tolerance = tolerance;
        o.maxYears = maxYears;
        return RunSpinup(ReadSiteValues(par), *ReadDriverSeries(drr), o);
    }

  private slots:
    void init() {
        t = std::make_unique<TestApp>();
        dir = std::make_unique<TempDir>();
        main = t->app.MainForm.get();
        m = &t->app.session();
        msgs = t->messages;
        par = dir->File("site.par");
        drr = dir->File("site.drr");
        out = dir->File("site.out");
        main->show();
        QVERIFY(QTest::qWaitForWindowExposed(main));
    }
    void cleanup() {
        QVERIFY2(msgs->problems.empty(), Problems(*msgs).c_str());
        t.reset();
        dir.reset();
    }

    void convergedSpinupTakenWithYesBecomesAnEditOfTheStates() {
        Open(1e6, 3000);
        m->OutputCurrent = true;
        msgs->Answer(MsgResult::Yes);
        StartAndWait();

        const SpinupResult expected = Expected(1e6, 3000);
        QCOMPARE(expected.end, SpinupEnd::Converged);
        QCOMPARE(msgs->shown.size(), std::size_t{1});
        QCOMPARE(msgs->shown[0].kind, MsgKind::Confirmation);
        QCOMPARE(msgs->shown[0].buttons, MsgButtons::YesNo);
        QVERIFY(msgs->shown[0].text.starts_with("The spin-up converged after"));
        ExpectSameValues(m->stat, expected.site.stat);
        QVERIFY(m->stat[st::Cf].value != ReadSiteValues(par).stat[st::Cf].value);
        QVERIFY(m->ParamsModified);
        QVERIFY(!m->OutputCurrent);

        // The window: one point per cycle for each pool, the end said, ready for another.
        QCOMPARE(w->Chart->Series(1)->name(), QStringLiteral("CTP"));
        QCOMPARE(w->Chart->Series(1)->data()->size(), static_cast<int>(expected.cycles.size()));
        QCOMPARE(w->Bar->value(), 100);
        QVERIFY2(w->LbResult->text().startsWith(QStringLiteral("Converged after")),
                 qPrintable(w->LbResult->text()));
        QVERIFY(w->LbResult->text().endsWith(QStringLiteral("not yet saved.")));
        QVERIFY(w->LbYears->text().contains(QStringLiteral("(2 cycles)")));
        QVERIFY(w->BtnStart->isEnabled());
        QVERIFY(w->BtnClose->isEnabled());
        QVERIFY(!w->BtnCancel->isEnabled());
    }

    // A strict tolerance runs to the year limit; "No" leaves the session as it was.
    void yearLimitThenNoChangesNothing() {
        Open(1e-9, 2);
        const statearray before = m->stat;
        msgs->Answer(MsgResult::No);
        StartAndWait();

        QCOMPARE(msgs->shown.size(), std::size_t{1});
        QVERIFY2(msgs->shown[0].text.starts_with("The spin-up did not converge within 2 years"),
                 msgs->shown[0].text.c_str());
        ExpectSameValues(m->stat, before);
        QVERIFY(!m->ParamsModified);
        // No cycle begins that would end beyond the limit: 24 of 30 days in 2 years.
        QVERIFY2(w->LbResult->text().startsWith(
                     QStringLiteral("Not converged within 2 years (24 cycles); still drifting: "
                                    "CTP ")),
                 qPrintable(w->LbResult->text()));
        QVERIFY(w->LbResult->text().endsWith(QStringLiteral("The state table is unchanged.")));
        const int ctp = w->Pools->RowOf("CTP");
        QVERIFY(!w->Pools->Grid->item(ctp, SpinupPoolTable::kLastDrift)->text().isEmpty());
    }

    // Cancel, or closing the window, stops after the cycle in progress without a question and
    // without a change; closing also closes the window once the spin-up has stopped.
    void cancelStopsAndChangesNothing_data() {
        QTest::addColumn<bool>("byClosing");
        QTest::newRow("Cancel") << false;
        QTest::newRow("close box") << true;
    }
    void cancelStopsAndChangesNothing() {
        QFETCH(bool, byClosing);
        Open(1e-9, 3000);
        const statearray before = m->stat;
        bool startDisabled = false, closeDisabled = false;
        WhenStarted(w->Job(), [&] {
            startDisabled = !w->BtnStart->isEnabled();
            closeDisabled = !w->BtnClose->isEnabled();
            if (byClosing) {
                w->close();
            } else {
                w->BtnCancel->click();
            }
        });
        w->BtnStart->click();
        QTRY_VERIFY_WITH_TIMEOUT(!w->Running(), 60000);
        QVERIFY(startDisabled);
        QVERIFY(closeDisabled);
        QVERIFY(msgs->shown.empty());
        ExpectSameValues(m->stat, before);
        QVERIFY(!m->ParamsModified);
        QCOMPARE(w->isVisible(), !byClosing);
        QVERIFY2(w->LbResult->text().startsWith(QStringLiteral("Cancelled after")),
                 qPrintable(w->LbResult->text()));
        QVERIFY(w->LbYears->text().contains(QStringLiteral("(1 cycle)")));
    }

    void unreadableDriverFileGoesToTheErrorWindow() {
        Open(1e6, 3000, 6);
        const statearray before = m->stat;
        QString error;
        OnErrorWindow([&](TFmTrouble* trouble) {
            error = trouble->MmError->toPlainText();
            trouble->BtnOK->click();
        });
        StartAndWait();
        QVERIFY2(error.startsWith(QStringLiteral("Invalid numeric input")), qPrintable(error));
        QVERIFY2(error.contains(QStringLiteral("site.drr, line")), qPrintable(error));
        QVERIFY(msgs->shown.empty());
        ExpectSameValues(m->stat, before);
        QVERIFY(!m->ParamsModified);
        QVERIFY(w->BtnStart->isEnabled());
        QVERIFY(w->LbResult->text().contains(QStringLiteral("could not start")));
    }

    // Entries that cannot make a spin-up are refused with a warning before anything runs.
    void refusedEntries_data() {
        QTest::addColumn<QString>("tick");
        QTest::addColumn<QString>("tolerance");
        QTest::addColumn<int>("maxYears");
        QTest::addColumn<QString>("said");
        QTest::newRow("a pool without a default tolerance")
            << QStringLiteral("Wr") << QString() << 3000
            << QStringLiteral("Give a tolerance for Wr (mm H2O yr-1)");
        QTest::newRow("a tolerance that is not a number")
            << QStringLiteral("Wr") << QStringLiteral("wet") << 3000
            << QStringLiteral("The tolerance of Wr: 'wet' is not a valid");
        QTest::newRow("a year limit below two cycles")
            << QString() << QString() << 0 << QStringLiteral("The year limit (1) leaves no room");
    }
    void refusedEntries() {
        QFETCH(QString, tick);
        QFETCH(QString, tolerance);
        QFETCH(int, maxYears);
        QFETCH(QString, said);
        Open(1e6, 3000);
        if (!tick.isEmpty()) {
            w->Pools->SetTicked(tick.toStdString(), true);
            w->Pools->SetToleranceText(tick.toStdString(), tolerance);
        }
        // The spin box stops at 1 year; a limit below two cycles needs a longer record.
        if (maxYears == 0) {
            WriteSiteFiles(par, drr, 1, 400);
            w->SeMaxYears->setValue(1);
        }
        const statearray before = m->stat;
        StartAndWait();
        QCOMPARE(msgs->shown.size(), std::size_t{1});
        QCOMPARE(msgs->shown[0].kind, MsgKind::Warning);
        QVERIFY2(QString::fromStdString(msgs->shown[0].text).contains(said),
                 msgs->shown[0].text.c_str());
        ExpectSameValues(m->stat, before);
        QVERIFY(w->BtnStart->isEnabled());
    }

    void noFilesNamedIsSaidFirst() {
        main->MISteadyState->trigger();
        w = &main->MISteadyState->findChild<SteadyStateAction*>()->Window();
        w->BtnStart->click();
        QVERIFY(!w->Running());
        QCOMPARE(msgs->MessageTexts(),
                 std::vector<std::string>{"Open a parameter file in the main window first: the "
                                          "spin-up starts from its states."});
    }
};

TESMO_UI_TEST_MAIN(SpinupWindowTest)
#include "spinup_test.moc"
