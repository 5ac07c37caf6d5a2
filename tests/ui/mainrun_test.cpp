// A run started from the main window: the progress window, the disabled windows, the output
// and present time at the end, a failed run in the error window, a confirmed cancel, and the
// output display's flags around a run. The run goes on a worker thread; what a test wants to
// see or do while it goes is done when the run's job starts.
#include <QAction>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include "fileio/driverseries.h"
#include "model/catalogue_index.h"
#include "support/test_support.h"
#include "support/ui_fixture.h"
#include "ui/longjob.h"
#include "ui/mainform.h"
#include "ui/progressbar.h"
#include "ui/trouble.h"

using namespace tesmo;
using namespace tesmo::testing;

namespace {

// Stands in for the output display: records what the main window and the run ask of it.
class FakeDisplay : public IOutputDisplay {
  public:
    QWidget* Window() override { return &window; }
    void SetOutputFileName(const std::string& name) override { fileName = name; }
    void SetNeedsReload(bool value) override {
        needsReload = value;
        enabledWhenReloadSet = window.isEnabled();
    }
    bool ShowAfterRun() const override { return showAfterRun; }
    void SetShowAfterRun(bool value) override { showAfterRun = value; }
    void ShowModal(bool tableMode) override {
        ++opened;
        openedAsTable = tableMode;
    }

    QWidget window;
    std::string fileName;
    bool needsReload = false;
    bool enabledWhenReloadSet = true;
    bool showAfterRun = false;
    int opened = 0;
    bool openedAsTable = true;
};

std::size_t DataRows(const std::string& path) {
    const auto lines = SplitCrlf(ReadBytes(path));
    return lines.size() < 2 ? 0 : lines.size() - 2;
}

// Calls `act` once, when the next job of `job` has started (on the GUI thread, with the windows
// of the run in place and the worker not yet begun).
void WhenStarted(LongJob& job, std::function<void()> act) {
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(&job, &LongJob::started, [connection, act = std::move(act)] {
        QObject::disconnect(*connection);
        act();
    });
}

}  // namespace

class MainRunTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestApp> t;
    std::unique_ptr<TempDir> dir;
    TMainForm* main = nullptr;
    DesktopSession* m = nullptr;
    ScriptedMessages* msgs = nullptr;
    std::string par, drr, out;

    // Names the three files and the times as a user types them.
    void Prepare(int stop, int lastDriverDay = 500, int badDay = 0) {
        WriteSiteFiles(par, drr, 1, lastDriverDay, badDay);
        NameRunFiles(*main, par, drr, out, stop);
        QVERIFY(main->BtnRun->isEnabled());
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

    void runWritesOutputAndShowsPresentTime() {
        Prepare(11);
        TFmProgress* progress = t->app.FmProgress.get();
        bool seenDuringRun = false, mainDisabled = false, progressShown = false;
        bool closedDuringRun = true;
        QString caption, begin, end;
        WhenStarted(t->app.Runs->Job(), [&] {
            seenDuringRun = true;
            mainDisabled = !main->isEnabled();
            progressShown = progress->isVisible();
            caption = progress->windowTitle();
            begin = progress->LblBegin->text();
            end = progress->LblEnd->text();
            closedDuringRun = main->close();
        });
        main->BtnRun->click();
        QVERIFY(msgs->shown.empty());
        QVERIFY(seenDuringRun);
        QVERIFY(mainDisabled);
        QVERIFY(progressShown);
        QVERIFY(!closedDuringRun);
        QVERIFY(main->isVisible());
        QCOMPARE(caption, QStringLiteral("Kelvra Tesmo run progress"));
        QCOMPARE(begin, QStringLiteral("1"));
        QCOMPARE(end, QStringLiteral("11"));
        QCOMPARE(progress->runProgressBar->value(), 100);

        QCOMPARE(DataRows(out), std::size_t{11});
        QVERIFY(m->OutputCurrent);
        QCOMPARE(main->PresentBox->text(), QStringLiteral("11"));
        QVERIFY(main->isEnabled());
        QVERIFY(!progress->isVisible());
        QVERIFY(main->BtnRun->isEnabled());
        // The states at the start of the run are kept for the periodic reset.
        QCOMPARE(m->SavedStates[st::Cf].value, 220.0);
        QVERIFY(m->stat[st::Cf].value != 220.0);
    }

    // A damaged driver file fails the run before the output file is touched; the output is
    // marked current and the error shown in the error window, with the file and line.
    void failedRunOpensErrorWindow() {
        Prepare(11, 500, 6);
        QString error;
        bool memo1Hidden = false, memo1Disabled = false;
        OnNextModal([&](QDialog* dialog) {
            auto* trouble = qobject_cast<TFmTrouble*>(dialog);
            QVERIFY(trouble);
            error = trouble->MmError->toPlainText();
            memo1Hidden = trouble->Memo1->isHidden();
            memo1Disabled = !trouble->Memo1->isEnabled();
            trouble->BtnOK->click();
        });
        main->BtnRun->click();
        QVERIFY2(error.startsWith(QStringLiteral("Invalid numeric input")), qPrintable(error));
        QVERIFY2(error.contains(QStringLiteral("site.drr, line")), qPrintable(error));
        QCOMPARE(error.count(QLatin1Char('\n')), 0);
        QVERIFY(memo1Hidden);
        QVERIFY(memo1Disabled);
        QVERIFY(m->OutputCurrent);
        QVERIFY(main->isEnabled());
        QCOMPARE(DataRows(out), std::size_t{0});
    }

    // A driver file that is gone by the time of the run is announced (from the worker, through
    // the GUI thread), then the run fails in the error window before the output is touched.
    void missingDriverFileIsAnnouncedThenReported() {
        Prepare(11);
        QFile::remove(QString::fromStdString(drr));
        QString error;
        std::size_t messagesBeforeError = 0;
        OnNextModal([&](QDialog* dialog) {
            auto* trouble = qobject_cast<TFmTrouble*>(dialog);
            QVERIFY(trouble);
            messagesBeforeError = msgs->shown.size();
            error = trouble->MmError->toPlainText();
            trouble->BtnOK->click();
        });
        main->BtnRun->click();
        QCOMPARE(msgs->MessageTexts(), std::vector<std::string>{kMissingDriverFile});
        QCOMPARE(messagesBeforeError, std::size_t{1});
        QVERIFY2(error.contains(QString::fromStdString(drr)), qPrintable(error));
        QVERIFY(!QFile::exists(QString::fromStdString(out)));
        QVERIFY(main->isEnabled());
    }

    // A run whose steps go beyond the driver data says where they end, after the run.
    void driverDataEndingEarlyIsSaidAtTheEnd() {
        Prepare(11, 3);
        main->BtnRun->click();
        QCOMPARE(msgs->MessageTexts(),
                 std::vector<std::string>{"The driver data end at day 3; their last row holds "
                                          "from there to the end of the run."});
        QCOMPARE(msgs->shown.back().kind, MsgKind::Warning);
        QVERIFY(!t->app.FmProgress->isVisible());
        QCOMPARE(DataRows(out), std::size_t{11});

        Prepare(11, 10);  // every step has its row
        main->BtnRun->click();
        QCOMPARE(msgs->MessageTexts().size(), std::size_t{1});
    }

    // "Run" stays enabled once the times were valid; a span made empty or reversed later is
    // refused before anything is opened.
    void stopTimeNotAfterStartIsRefused_data() {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("stop");
        QTest::newRow("equal") << 11 << 11;
        QTest::newRow("reversed") << 12 << 11;
    }
    void stopTimeNotAfterStartIsRefused() {
        QFETCH(int, start);
        QFETCH(int, stop);
        Prepare(stop);
        main->MEStartTime->setText(QString::number(start));
        main->MEStartTime->setModified(true);
        main->MEStartTimeExit();
        QVERIFY(main->BtnRun->isEnabled());
        bool progressShown = false;
        QTimer::singleShot(0, [&] { progressShown = t->app.FmProgress->isVisible(); });
        main->BtnRun->click();
        QCOMPARE(msgs->MessageTexts(),
                 std::vector<std::string>{"The stop time (" + std::to_string(stop) +
                                          ") must come after the start time (" +
                                          std::to_string(start) + "). The run was not started."});
        QCOMPARE(msgs->shown.back().kind, MsgKind::Warning);
        QVERIFY(!progressShown);
        QVERIFY(!QFile::exists(QString::fromStdString(out)));
        QVERIFY(!m->OutputCurrent);
        QVERIFY(main->isEnabled());
    }

    // The error window names the folder that is not there, not just "File not found".
    void outputFolderThatIsNotThereIsNamed() {
        out = dir->File("no/such/site.out");
        Prepare(11);
        QString error;
        OnNextModal([&](QDialog* dialog) {
            auto* trouble = qobject_cast<TFmTrouble*>(dialog);
            QVERIFY(trouble);
            error = trouble->MmError->toPlainText();
            trouble->BtnOK->click();
        });
        main->BtnRun->click();
        QCOMPARE(error, QString::fromStdString("The output file's folder does not exist: " +
                                               dir->File("no/such") + " (" + out + ")"));
    }

    // "Cancel" asks first; No lets the run go on, Yes ends it after the step in progress.
    void cancelAfterConfirmation_data() {
        QTest::addColumn<bool>("confirm");
        QTest::newRow("no") << false;
        QTest::newRow("yes") << true;
    }
    void cancelAfterConfirmation() {
        QFETCH(bool, confirm);
        Prepare(41);
        msgs->Answer(confirm ? MsgResult::Yes : MsgResult::No);
        WhenStarted(t->app.Runs->Job(), [&] { t->app.FmProgress->BtnCancel->click(); });
        main->BtnRun->click();
        QCOMPARE(msgs->MessageTexts(),
                 std::vector<std::string>{"Are you sure you want to abort this run?"});
        QCOMPARE(msgs->shown.back().buttons, MsgButtons::YesNo);
        QCOMPARE(msgs->shown.back().kind, MsgKind::Confirmation);
        if (confirm) {
            // Confirmed before the first step: the row of the start, nothing more.
            QCOMPARE(DataRows(out), std::size_t{1});
            QCOMPARE(main->PresentBox->text(), QStringLiteral("1"));
        } else {
            QCOMPARE(DataRows(out), std::size_t{41});
        }
        QVERIFY(!t->app.Runs->Running());
        QVERIFY(m->OutputCurrent);
    }

    // A cancel confirmed while the worker runs ends the run after the step in progress: every
    // step that was begun has its row, and the present time is the last row's.
    void cancelWhileTheRunGoesOn() {
        constexpr int kDays = 20000;  // far more than the steps done before the cancel arrives
        Prepare(kDays, kDays);
        msgs->Answer(MsgResult::Yes);
        LongJob& job = t->app.Runs->Job();
        auto once = std::make_shared<QMetaObject::Connection>();
        *once = connect(&job, &LongJob::progressChanged, this, [&, once](int) {
            disconnect(*once);
            t->app.FmProgress->BtnCancel->click();
        });
        main->BtnRun->click();
        const std::size_t rows = DataRows(out);
        QVERIFY2(rows > 1 && rows < std::size_t{kDays}, std::to_string(rows).c_str());
        QCOMPARE(main->PresentBox->text(), QString::number(rows));
        QCOMPARE(msgs->MessageTexts(),
                 std::vector<std::string>{"Are you sure you want to abort this run?"});
    }

    void outputDisplayAroundARun() {
        auto fake = std::make_unique<FakeDisplay>();
        FakeDisplay* display = fake.get();
        t->app.FmDisplayData = std::move(fake);
        main->ConnectWindows();
        Prepare(5);
        QVERIFY(!main->MIChart->isEnabled());

        main->MIAutoChart->trigger();
        QVERIFY(display->showAfterRun);
        bool displayDisabled = false;
        WhenStarted(t->app.Runs->Job(), [&] { displayDisabled = !display->window.isEnabled(); });
        main->BtnRun->click();
        QVERIFY(displayDisabled);
        QVERIFY(display->needsReload);
        QVERIFY(!display->enabledWhenReloadSet);
        QVERIFY(display->window.isEnabled());
        QCOMPARE(display->fileName, out);
        QCOMPARE(display->opened, 1);
        QVERIFY(!display->openedAsTable);
        QVERIFY(main->MIChart->isEnabled());
        QVERIFY(main->MITable->isEnabled());
        main->MITable->trigger();
        QVERIFY(display->openedAsTable);

        // A confirmed cancel means no chart afterwards.
        display->opened = 0;
        msgs->Answer(MsgResult::Yes);
        WhenStarted(t->app.Runs->Job(), [&] { t->app.FmProgress->BtnCancel->click(); });
        main->BtnRun->click();
        QVERIFY(!display->showAfterRun);
        QCOMPARE(display->opened, 0);

        // "At Time..." makes the display reload.
        display->needsReload = false;
        msgs->AnswerInput("3");
        main->MIAtTime->trigger();
        QVERIFY(display->needsReload);
        QVERIFY(!main->MIChart->isEnabled());
    }

    void viewOutputFromFile() {
        auto fake = std::make_unique<FakeDisplay>();
        FakeDisplay* display = fake.get();
        t->app.FmDisplayData = std::move(fake);
        main->ConnectWindows();
        QVERIFY(main->MIViewOutFile->isEnabled());
        const std::string name = dir->File("old.out");
        WriteBytes(name, "a\r\nb\r\n");
        msgs->AnswerFile(name);
        main->MIViewOutFile->trigger();
        QCOMPARE(msgs->shown.back().dialog.title, std::string("Open Output File"));
        QVERIFY(msgs->shown.back().dialog.fileMustExist);
        QCOMPARE(display->fileName, name);
        QVERIFY(display->needsReload);
        QVERIFY(m->OutputCurrent);
        QVERIFY(main->MIChart->isEnabled());
    }
};

TESMO_UI_TEST_MAIN(MainRunTest)
#include "mainrun_test.moc"
