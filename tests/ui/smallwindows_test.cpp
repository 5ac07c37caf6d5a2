// The small windows and the plumbing every window relies on: the about box, the error window,
// the progress window, the global error handler and the file dialogs' filters.
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTextBrowser>
#include <QtTest>
#include <chrono>
#include <thread>

#include "model/catalogue.h"
#include "model/exceptions.h"
#include "support/ui_fixture.h"
#include "ui/aboutbox.h"
#include "ui/filedialogs.h"
#include "ui/longjob.h"
#include "ui/mainform.h"
#include "ui/progressbar.h"
#include "ui/qtmessages.h"
#include "ui/trouble.h"
#include "ui/userguide.h"

using namespace tesmo;
using namespace tesmo::testing;

namespace {

// An object whose event handler fails, as a window handler might.
class Throwing : public QObject {
  public:
    // Chooses what customEvent throws: true throws a std::runtime_error, false throws the model's
    // Exception with a location.
    bool std = false;

  protected:
    // Every custom event throws; the field must be set before the event is sent.
    void customEvent(QEvent*) override {
        if (std) throw std::runtime_error("plain failure");
        Exception e("Invalid numeric input");
        e.SetLocation("site.drr", 14, 7);
        throw e;
    }
};

}  // namespace

// Each test gets a fresh TestApp, and cleanup fails any test that recorded a problem.
class SmallWindowsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestApp> t;
    ScriptedMessages* msgs = nullptr;

  private slots:
    void init() {
        t = std::make_unique<TestApp>();
        msgs = t->messages;
    }
    void cleanup() {
        QVERIFY2(msgs->problems.empty(), Problems(*msgs).c_str());
        t.reset();
    }

    // The guide opens from the Help menu with its chapters, and its catalogue chapter is the
    // model's catalogue: every parameter and state, under its symbol, with its units.
    void userGuide() {
        t->app.MainForm->MIUserGuide->trigger();
        // The guide window is found as a child of the main form once the Help action has been
        // triggered.
        auto* guide = t->app.MainForm->findChild<TFmUserGuide*>();
        QVERIFY(guide && guide->isVisible());
        const QString text = guide->Text->toPlainText();
        QVERIFY(text.contains(QStringLiteral("A first site study")));
        // No "<!-- catalogue -->" marker remains in the guide's markdown, and the shown text holds
        // the last catalogue parameter's symbol.
        QVERIFY(!UserGuideMarkdown().contains(QStringLiteral("<!-- catalogue -->")));
        const QString md = CatalogueMarkdown();
        // The headings carry the counts kNumParameters and kNumStates.
        QVERIFY(md.contains(QStringLiteral("### Parameters (%1)").arg(kNumParameters)));
        QVERIFY(md.contains(QStringLiteral("### States (%1)").arg(kNumStates)));
        const ParameterEntry& last = ParameterCatalogue().back();
        QVERIFY(
            text.contains(QString::fromUtf8(last.symbol.data(), qsizetype(last.symbol.size()))));
        QVERIFY(md.contains(QStringLiteral("| Cf | C: foliar | g C m-2 ground |")));
        guide->EdFind->setText(QStringLiteral("Annual Summary"));
        // FindNext returns true when the text is found and false when it is absent.
        QVERIFY(guide->FindNext());
        guide->EdFind->setText(QStringLiteral("no such words anywhere"));
        QVERIFY(!guide->FindNext());
    }

    void aboutBox() {
        TFmAbout& about = *t->app.FmAbout;
        QCOMPARE(about.windowTitle(), QStringLiteral("About Kelvra Tesmo"));
        // The labels are checked after FormShow, which fills them.
        about.FormShow();
        QCOMPARE(about.LblModel->text(), QStringLiteral("Kelvra Tesmo"));
        QCOMPARE(about.LblVersion->text(), QStringLiteral("Version 6.4.4.1"));
        QVERIFY(!about.LblKelvra->text().isEmpty());
        QVERIFY(about.BtnOK->isDefault());
    }

    void errorWindow() {
        TFmTrouble& trouble = *t->app.FmTrouble;
        QCOMPARE(trouble.windowTitle(), QStringLiteral("FmTrouble"));
        QCOMPARE(trouble.MoContact->toPlainText(),
                 QStringLiteral("Having trouble \nparameterizing?\nClick the icon on the left."));
        QVERIFY(trouble.LblModel->isHidden());
        // Old text is put in first, so the check below proves ShowRunError replaces it rather than
        // appending.
        trouble.MmError->setPlainText(QStringLiteral("old\nlines"));
        QString shown;
        // Reads the error memo while the dialog is shown, then accepts to close it.
        OnNextModal([&](QDialog* dialog) {
            shown = trouble.MmError->toPlainText();
            dialog->accept();
        });
        trouble.ShowRunError("Floating point division by zero");
        QCOMPARE(shown, QStringLiteral("Floating point division by zero"));
        QVERIFY(trouble.Memo1->isHidden());
        QVERIFY(!trouble.Memo1->isEnabled());

        // Clicking the image shows a confirmation with only an OK button.
        QTest::mouseClick(trouble.Image1, Qt::LeftButton);
        QCOMPARE(msgs->MessageTexts(), std::vector<std::string>{"Got milk?"});
        QCOMPARE(msgs->shown.back().kind, MsgKind::Confirmation);
        QCOMPARE(msgs->shown.back().buttons, MsgButtons::Ok);
    }

    void progressWindow() {
        DesktopSession& m = t->app.session();
        m.StartTime = 1;
        m.StopTime = 365.5;
        TFmProgress& progress = *t->app.FmProgress;
        // The bar is set to 70 first, so the check that follows proves FormShow resets it to 0.
        progress.runProgressBar->setValue(70);
        progress.FormShow();
        QCOMPARE(progress.LblBegin->text(), QStringLiteral("1"));
        QCOMPARE(progress.LblEnd->text(), QStringLiteral("365.5"));
        QCOMPARE(progress.runProgressBar->value(), 0);
        QCOMPARE(progress.runProgressBar->maximum(), 100);

        // It follows a job: its position, and a confirmed "Cancel" stops the job.
        LongJob job;
        // The window is attached to the job before the job starts.
        progress.Start(&job);
        bool ended = false;
        job.Start(
            [](JobFeedback& feedback) {
                // The bar shows 37, the first argument as given, not 37 of 120 as a percentage
                // (about 31).
                feedback.Progress(37, 120);
                // The worker only ends once a cancel is requested, so the end callback proves the
                // cancel reached it.
                while (!feedback.CancelRequested())
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
            },
            [&](std::exception_ptr) { ended = true; });
        QTRY_COMPARE(progress.runProgressBar->value(), 37);
        // Each click asks for confirmation: No leaves the job running, Yes requests the cancel.
        // Two questions make the two messages counted below.
        msgs->Answer(MsgResult::No);
        progress.BtnCancel->click();
        QVERIFY(!job.CancelRequested());
        msgs->Answer(MsgResult::Yes);
        progress.BtnCancel->click();
        QVERIFY(job.CancelRequested());
        QTRY_VERIFY(ended);
        QCOMPARE(msgs->MessageTexts().size(), std::size_t{2});
        progress.hide();
    }

    // An exception that leaves an event handler is shown with its own message as an error;
    // the program goes on.
    void globalErrorHandler() {
        Throwing target;
        QEvent event(QEvent::User);
        // sendEvent delivers the event synchronously. Reaching the checks shows both exceptions
        // were caught and turned into messages.
        QCoreApplication::sendEvent(&target, &event);
        target.std = true;
        QCoreApplication::sendEvent(&target, &event);
        // The model's Exception shows its message with its location; the std::runtime_error shows
        // only its text.
        QCOMPARE(msgs->MessageTexts(),
                 (std::vector<std::string>{"Invalid numeric input (site.drr, line 14, field 7)",
                                           "plain failure"}));
        QCOMPARE(msgs->shown.front().kind, MsgKind::Error);
    }

    void fileDialogs() {
        // Label and pattern pairs become Qt filters. A *.* pattern becomes "(*)" and replaces any
        // parenthesis in the label, so "All Files" and "All Files (*.*)" both give "All Files
        // (*)".
        QCOMPARE(QtNameFilters("Parameter FIles (*.par)|*.par|All Files|*.*"),
                 (QStringList{"Parameter FIles (*.par)", "All Files (*)"}));
        QCOMPARE(QtNameFilters("Output Files (*.out)|*.out|All Files (*.*)|*.*"),
                 (QStringList{"Output Files (*.out)", "All Files (*)"}));
        struct Case {
            FileDialogRequest request;
            const char* title;
            const char* ext;
            bool mustExist, overwrite;
        };
        // Only DlgOpenOutput requires the file to exist, and only the save requests confirm
        // overwriting.
        const Case cases[] = {
            {DlgOpenParam("/d", "a"), "Choose Parameter File", "par", false, false},
            {DlgSaveParam("/d", "a"), "Save Parameter File", "par", false, true},
            {DlgOpenDriver("/d", "a"), "Open Driver File", "drr", false, false},
            {DlgSaveDriver("/d", "a"), "Save Driver File as", "drr", false, true},
            {DlgSaveOutput("/d", "a"), "Save Output File as", "out", false, true},
            {DlgOpenOutput("/d", "a"), "Open Output File", "out", true, false},
        };
        for (const Case& c : cases) {
            QCOMPARE(c.request.title, std::string(c.title));
            QCOMPARE(c.request.defaultExt, std::string(c.ext));
            QCOMPARE(c.request.fileMustExist, c.mustExist);
            QCOMPARE(c.request.confirmOverwrite, c.overwrite);
            // Every request keeps the directory and name it was given.
            QCOMPARE(c.request.initialDir, std::string("/d"));
            QCOMPARE(c.request.initialName, std::string("a"));
        }
    }
};

TESMO_UI_TEST_MAIN(SmallWindowsTest)
#include "smallwindows_test.moc"
