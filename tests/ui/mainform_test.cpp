// The main window: start-up state, choosing and creating the three files, the run button's
// availability, the output-current flag, saving, leaving, reloading and "At Time...".
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QtTest>

#include "fileio/numtext.h"
#include "fileio/paramfile.h"
#include "model/catalogue_index.h"
#include "support/realistic_site.h"
#include "support/test_support.h"
#include "support/ui_fixture.h"
#include "ui/mainform.h"
#include "ui/options.h"

using namespace tesmo;
using namespace tesmo::testing;

// Each slot gets a fresh app and temporary folder from init; main, m and msgs point into t and are
// valid only until cleanup resets it.
class MainFormTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestApp> t;
    // Folder for the files the tests create; cleanup resets it after the app.
    std::unique_ptr<TempDir> dir;
    TMainForm* main = nullptr;
    // The session state that the main window reads and writes; the tests set and check it
    // directly.
    DesktopSession* m = nullptr;
    // Records each message and dialog shown and hands out the scripted answers; TestApp owns it.
    ScriptedMessages* msgs = nullptr;

    // The exit handlers are called directly, as leaving each box would call them, with the
    // modified flag set as typing would set it.
    void SetTimes(const QString& start, const QString& stop) {
        main->MEStartTime->setText(start);
        main->MEStartTime->setModified(true);
        main->MEStartTimeExit();
        main->MEStopTime->setText(stop);
        main->MEStopTime->setModified(true);
        main->MEStopTimeExit();
    }
    // Mirrors leaving a file box: it sets the text, then calls the handler that belongs to that
    // box; a box matching none of the three only gets the text.
    void TypeName(QLineEdit* box, const std::string& name) {
        box->setText(QString::fromStdString(name));
        if (box == main->ParamBox) main->ChooseParamFile(box);
        if (box == main->DriverBox) main->ChooseDriver(box);
        if (box == main->OutputBox) main->ChooseOutputFile(box);
    }

  private slots:
    // runButtonAvailability and exitWithoutChangesOrAnsweringNo call init and cleanup themselves
    // to get a fresh window per case; the framework's own pair still runs around each slot.
    void init() {
        t = std::make_unique<TestApp>();
        dir = std::make_unique<TempDir>();
        main = t->app.MainForm.get();
        m = &t->app.session();
        msgs = t->messages;
    }
    // Unexpected messages are checked before the app is destroyed, since msgs belongs to it.
    void cleanup() {
        QVERIFY2(msgs->problems.empty(), Problems(*msgs).c_str());
        t.reset();
        dir.reset();
    }

    void startUpState() {
        QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("Tesmo"));
        QCOMPARE(main->windowTitle(), QStringLiteral("Kelvra Tesmo"));
        QVERIFY(m->Interactive);
        // Start-up times: start 1, stop 2, and the calculation time equals the start.
        QCOMPARE(m->StartTime, 1.0);
        QCOMPARE(m->StopTime, 2.0);
        QCOMPARE(m->CalcTime, 1.0);
        QVERIFY(!main->BtnRun->isEnabled());
        QVERIFY(!main->MISaveParam->isEnabled());
        QCOMPARE(main->MISaveParam->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_S));
        QVERIFY(!main->MIChart->isEnabled());
        QVERIFY(!main->MITable->isEnabled());
        QVERIFY(main->MINormalRun->isChecked());
        QVERIFY(!main->MISpecialRun->isChecked());
        QVERIFY(main->MICalculate->isEnabled());
        QVERIFY(main->MIAtTime->isEnabled());
        QVERIFY(main->MISteadyState->isEnabled());
        QCOMPARE(main->PresentBox->text(), QStringLiteral("0"));
        QVERIFY(!main->PresentBox->isEnabled());
        QVERIFY(main->font().bold());
        // An item whose window exists is enabled; one whose window is still to be built is
        // there, disabled, saying why.
        DesktopApp& app = t->app;
        // Each item is paired with whether its window object exists; when it does not, the item
        // must be disabled and carry the explanatory tooltip.
        const std::pair<QAction*, bool> items[] = {
            {main->MIParameters, app.FmParameter != nullptr},
            {main->MIStateVariables, app.DataForm != nullptr},
            {main->MIDrivers, app.FmNote != nullptr},
            {main->MIEditDriver, app.FmNote != nullptr},
            {main->MIViewOutFile, app.FmDisplayData != nullptr},
            {main->MIAutoChart, app.FmDisplayData != nullptr},
        };
        for (const auto& [item, exists] : items) {
            QVERIFY2(item->isEnabled() == exists, qPrintable(item->text()));
            QVERIFY2(exists || item->toolTip().contains(QStringLiteral("not available yet")),
                     qPrintable(item->text()));
        }
        QCOMPARE(main->MIAutoChart->statusTip(),
                 QStringLiteral("Check this to automatically show the chart after a run"));
        // The options dialog was created after the catalogue: its units are the model's.
        QCOMPARE(t->app.FmOptions->LblTimeUnit4->text(), QStringLiteral("days"));
        QCOMPARE(t->app.FmOptions->LblTimeUnit3->text(), QStringLiteral("days, beginning on days"));
    }

    void menusAndCaptions() {
        QStringList menus;
        // The menu bar's actions come back in menu order, which is what the list compares.
        for (QAction* a : main->menuBar()->actions())
            menus << a->text();
        QCOMPARE(menus,
                 (QStringList{"&Files", "&Edit", "&Calculate", "O&ptions", "&Output", "&Help"}));
        QStringList options;
        for (QAction* a : main->MIOptions->actions())
            options << a->text();
        QCOMPARE(options, (QStringList{"&Time Steps", "&Normal Run", "&Special Run ...",
                                       "&Output Options ..."}));
        QCOMPARE(main->ParamLabel->text(), QStringLiteral("&Parameter File"));
        QCOMPARE(main->ParamLabel->buddy(), main->ParamBox);
        QCOMPARE(main->StopLabel->text(), QStringLiteral("S&top Time"));
        QCOMPARE(main->BtnReload->text(), QStringLiteral("Re&load"));
    }

    // A name that does not exist becomes a new file holding the current values; nothing is
    // read and nothing asked.
    void newParameterFileIsWritten() {
        // A value set before choosing, so the written file is shown to hold the current values
        // rather than values read from somewhere.
        m->par[pa::Womega].value = 61.5;
        const std::string name = dir->File("new.par");
        // AnswerFile queues the name the next file dialog returns.
        msgs->AnswerFile(name);
        main->MIOpenParam->trigger();
        // No message at all: a name that does not exist is written, not asked about.
        QCOMPARE(msgs->MessageTexts().size(), std::size_t{0});
        QCOMPARE(m->ParamFileName, name);
        QVERIFY(m->NewParamFile);
        QVERIFY(main->MISaveParam->isEnabled());
        const auto lines = SplitCrlf(ReadBytes(name));
        // The file must hold more lines than states plus parameters together, so there is room for
        // the header checked next.
        QVERIFY(lines.size() > std::size_t(m->ModelDef.NumStates + m->ModelDef.NumParameters));
        // rfind(..., 0) == 0 is a prefix test on the first line.
        QVERIFY(lines[0].rfind("Kelvra Tesmo", 0) == 0);
        // The dialog is the parameter dialog, preset with the previous (empty) name.
        QCOMPARE(msgs->shown.front().dialog.title, std::string("Choose Parameter File"));
        QCOMPARE(msgs->shown.front().dialog.defaultExt, std::string("par"));
    }

    // First file: read without asking. Second: asked; No keeps name and values, Yes reads.
    void existingParameterFileReplaceQuestion() {
        // The realistic fills give Womega 60 and Cf 220, the values asserted after the first read.
        SiteValues site;
        FillRealisticStates(site.stat);
        FillRealisticParameters(site.par);
        const std::string first = dir->File("first.par");
        const std::string second = dir->File("second.par");
        WriteSiteValues(first, site);
        // The second file differs only in Womega, so 77 against 60 shows which file was read.
        site.par[pa::Womega].value = 77;
        WriteSiteValues(second, site);

        TypeName(main->ParamBox, first);
        // The first choice asks nothing, because no parameter file was chosen before it.
        QVERIFY(msgs->MessageTexts().empty());
        QCOMPARE(m->par[pa::Womega].value, 60.0);
        QCOMPARE(m->stat[st::Cf].value, 220.0);
        QVERIFY(!m->NewParamFile);

        msgs->Answer(MsgResult::No);
        TypeName(main->ParamBox, second);
        // The exact wording is checked, including the space before the question mark.
        QCOMPARE(msgs->MessageTexts().back(),
                 "Replace current values with those in file, " + second + " ?");
        QCOMPARE(msgs->shown.back().kind, MsgKind::Confirmation);
        QCOMPARE(msgs->shown.back().buttons, MsgButtons::YesNo);
        // No keeps both the first file's name and its values.
        QCOMPARE(m->ParamFileName, first);
        QCOMPARE(m->par[pa::Womega].value, 60.0);

        msgs->Answer(MsgResult::Yes);
        TypeName(main->ParamBox, second);
        QCOMPARE(m->ParamFileName, second);
        QCOMPARE(m->par[pa::Womega].value, 77.0);
    }

    // A damaged file is reported by the global handler; the name and every value stay.
    void damagedParameterFileChangesNothing() {
        SiteValues site;
        FillRealisticStates(site.stat);
        FillRealisticParameters(site.par);
        const std::string good = dir->File("good.par");
        const std::string bad = dir->File("bad.par");
        WriteSiteValues(good, site);
        std::string text = ReadBytes(good);
        // Finds the first CRLF, then the next CRLF after it (+2 skips past the first), then the
        // first "E+0002" after that; the five characters before the exponent are replaced with
        // letters.
        const auto at = text.find("E+0002", text.find("\r\n", text.find("\r\n") + 2));
        text.replace(at - 5, 5, "x.yzw");  // a value in the second state line
        WriteBytes(bad, text);
        TypeName(main->ParamBox, good);
        // Set so the test can show that a failed read leaves the modified flag as it was.
        m->ParamsModified = true;
        // A copy of the states, compared one by one after the failed read.
        const auto before = m->stat;

        msgs->AnswerFile(bad);
        // Yes answers the replace question, so the read of the damaged file is actually attempted.
        msgs->Answer(MsgResult::Yes);
        main->MIOpenParam->trigger();
        QCOMPARE(msgs->shown.back().kind, MsgKind::Error);
        QVERIFY2(msgs->shown.back().text.find("Invalid numeric input") != std::string::npos,
                 msgs->shown.back().text.c_str());
        QVERIFY(msgs->shown.back().text.find("bad.par") != std::string::npos);
        QCOMPARE(m->ParamFileName, good);
        QCOMPARE(main->ParamBox->text().toStdString(), good);
        QVERIFY(m->ParamsModified);
        // States are indexed from 1 to NumStates.
        for (int i = 1; i <= m->ModelDef.NumStates; ++i)
            QCOMPARE(m->stat[i].value, before[i].value);
    }

    void missingDriverFileIsCreatedWithZeros() {
        // Nonzero driver values, so the new file can be seen to reset them to zero.
        for (int i = 1; i <= m->ModelDef.NumDrivers; ++i)
            m->drive[i].value = 5;
        const std::string name = dir->File("new.drr");
        TypeName(main->DriverBox, name);
        QVERIFY(m->NewDriverFile);
        for (int i = 1; i <= m->ModelDef.NumDrivers; ++i)
            QCOMPARE(m->drive[i].value, 0.0);
        const auto lines = SplitCrlf(ReadBytes(name));
        // Two lines come before the data, and lines[2] is the single row.
        QCOMPARE(lines.size(), std::size_t{3});
        // One row at the present time (0) with 18 zeros.
        QString row = QString::fromStdString(lines[2]).simplified();
        const QStringList fields = row.split(QLatin1Char(' '));
        QCOMPARE(fields.size(), 1 + m->ModelDef.NumDrivers);
        for (const QString& f : fields)
            QCOMPARE(ParseNumber(f.toStdString()).value(), 0.0);

        // Choosing an existing driver file clears the flag.
        const std::string existing = dir->File("existing.drr");
        // A copy of the file just written, so the name now exists.
        WriteBytes(existing, ReadBytes(name));
        TypeName(main->DriverBox, existing);
        QVERIFY(!m->NewDriverFile);
    }

    // "Run" needs three names and stop > start; once enabled it stays enabled.
    void runButtonAvailability() {
        struct Case {
            bool par, drv, out;
            QString start, stop;
            bool enabled;
        };
        // Five cases each lack one name or have stop at or before start; only the last has all
        // three names and 1 < 5.
        const Case cases[] = {
            {false, true, true, "1", "5", false}, {true, false, true, "1", "5", false},
            {true, true, false, "1", "5", false}, {true, true, true, "3", "3", false},
            {true, true, true, "4", "3", false},  {true, true, true, "1", "5", true},
        };
        int n = 0;
        for (const Case& c : cases) {
            // A fresh window for each case; the init after the loop leaves a fixture for the
            // framework's own cleanup.
            init();
            // The number prefix gives each case its own files, so no case finds a file left by
            // another.
            const std::string base = dir->File(std::to_string(n++) + "case");
            SetTimes(c.start, c.stop);
            if (c.par) TypeName(main->ParamBox, base + ".par");
            if (c.drv) TypeName(main->DriverBox, base + ".drr");
            if (c.out) TypeName(main->OutputBox, base + ".out");
            QCOMPARE(main->BtnRun->isEnabled(), c.enabled);
            QCOMPARE(m->RunReady, c.enabled);
            cleanup();
        }
        init();
        TypeName(main->ParamBox, dir->File("a.par"));
        TypeName(main->DriverBox, dir->File("a.drr"));
        TypeName(main->OutputBox, dir->File("a.out"));
        QVERIFY(main->BtnRun->isEnabled());  // the start-up times 1 and 2 are enough
        SetTimes("2", "2");
        QVERIFY(main->BtnRun->isEnabled());
        // RunReady follows the new times even though the button stays enabled; the run itself
        // refuses such a span.
        QVERIFY(!m->RunReady);
    }

    // Any change of a name or a time makes the output no longer current.
    void changesClearOutputCurrent() {
        const std::function<void()> changes[] = {
            [&] { TypeName(main->ParamBox, dir->File("x.par")); },
            [&] { TypeName(main->DriverBox, dir->File("x.drr")); },
            [&] { TypeName(main->OutputBox, dir->File("x.out")); },
            [&] { SetTimes("1", "9"); },
            [&] { main->MINormalRunClick(); },
        };
        // Each change starts from output marked current and a present time of 11, so the reset of
        // both is visible.
        for (const auto& change : changes) {
            m->OutputCurrent = true;
            main->PresentBox->setText(QStringLiteral("11"));
            change();
            QVERIFY(!m->OutputCurrent);
            QCOMPARE(main->PresentBox->text(), QStringLiteral("0"));
            // The chart item depends on current output, so it goes disabled with the flag.
            QVERIFY(!main->MIChart->isEnabled());
        }
    }

    // Leaving a box with the name it had keeps the last run's output available.
    void leavingABoxUnchangedChangesNothing() {
        // The first TypeName sets the name; the second leaves the box with that same name
        // unchanged.
        for (QLineEdit* box : {main->ParamBox, main->DriverBox, main->OutputBox}) {
            TypeName(box, dir->File("same.file"));
            m->OutputCurrent = true;
            main->PresentBox->setText(QStringLiteral("11"));
            TypeName(box, dir->File("same.file"));
            QVERIFY(m->OutputCurrent);
            QCOMPARE(main->PresentBox->text(), QStringLiteral("11"));
        }
        msgs->shown.clear();
    }

    void timeFieldsTakeDigitsOnly() {
        // The start box takes at most 5 characters and the stop box at most 7.
        QCOMPARE(main->MEStartTime->maxLength(), 5);
        QCOMPARE(main->MEStopTime->maxLength(), 7);
        main->MEStopTime->clear();
        // Only digits are accepted: "1a2.5-9" becomes "1259", dropping the 'a', the '.' and the
        // '-'.
        QTest::keyClicks(main->MEStopTime, "1a2.5-9");
        QCOMPARE(main->MEStopTime->text(), QStringLiteral("1259"));
        main->MEStopTimeExit();
        QCOMPARE(m->StopTime, 1259.0);
        // Empty: the previous time stays.
        main->MEStopTime->clear();
        main->MEStopTime->setModified(true);
        main->MEStopTimeExit();
        QCOMPARE(m->StopTime, 1259.0);
    }

    void saveAndSaveAs() {
        const std::string first = dir->File("first.par");
        TypeName(main->ParamBox, first);
        m->par[pa::Womega].value = 42;
        m->ParamsModified = true;
        m->OutputCurrent = true;
        // Save writes to the current name and clears both the modified flag and the output-current
        // flag.
        main->MISaveParam->trigger();
        QVERIFY(!m->ParamsModified);
        QVERIFY(!m->OutputCurrent);
        // 42 is written with 14 decimals and a four-digit exponent: 4.20000000000000E+0001.
        QVERIFY(ReadBytes(first).find("4.20000000000000E+0001") != std::string::npos);

        const std::string copy = dir->File("copy.par");
        msgs->AnswerFile(copy);
        main->MISaveAsParam->trigger();
        QCOMPARE(m->ParamFileName, copy);
        // Save As opens preset with the current name and asks before overwriting.
        QCOMPARE(msgs->shown.back().dialog.title, std::string("Save Parameter File"));
        QCOMPARE(msgs->shown.back().dialog.initialName, first);
        QVERIFY(msgs->shown.back().dialog.confirmOverwrite);

        // A save that fails keeps the name that was there.
        msgs->AnswerFile(dir->File("no/such/folder/x.par"));
        main->MISaveAsParam->trigger();
        QCOMPARE(msgs->shown.back().kind, MsgKind::Error);
        QCOMPARE(m->ParamFileName, copy);
    }

    // Unsaved changes: the three-way question. Yes then Cancel in the save dialog writes
    // nothing and keeps the program running.
    void exitWithUnsavedChanges() {
        // Shown first, because exit hides the window; visibility is what tells whether the program
        // left.
        main->show();
        QVERIFY(QTest::qWaitForWindowExposed(main));
        m->ParamsModified = true;

        // Two answers are queued: Yes to the question, then the save dialog returns nothing, as
        // Cancel does.
        msgs->Answer(MsgResult::Yes);
        msgs->AnswerFile(std::nullopt);
        main->MIExit->trigger();
        QCOMPARE(msgs->MessageTexts().back(), std::string("Save parameter file before exiting?"));
        // front() is this test's first message, the exit question.
        QCOMPARE(msgs->shown.front().buttons, MsgButtons::YesNoCancel);
        QVERIFY(main->isVisible());
        // Nothing was written: the folder is either gone or empty.
        QVERIFY(dir->Path().empty() || std::filesystem::is_empty(dir->Path()));

        // Cancel at the question opens no save dialog and keeps the window.
        msgs->Answer(MsgResult::Cancel);
        main->MIExit->trigger();
        QVERIFY(main->isVisible());

        const std::string saved = dir->File("saved.par");
        msgs->Answer(MsgResult::Yes);
        // Yes plus a name: the file is written, then the window closes.
        msgs->AnswerFile(saved);
        main->MIExit->trigger();
        QVERIFY(std::filesystem::exists(saved));
        QVERIFY(!main->isVisible());
    }

    void exitWithoutChangesOrAnsweringNo() {
        // Unmodified, exit asks nothing; modified and answered No, it asks once; both cases close
        // the window.
        for (bool modified : {false, true}) {
            init();
            main->show();
            QVERIFY(QTest::qWaitForWindowExposed(main));
            m->ParamsModified = modified;
            if (modified) msgs->Answer(MsgResult::No);
            main->MIExit->trigger();
            QVERIFY(!main->isVisible());
            QCOMPARE(msgs->shown.size(), std::size_t(modified ? 1 : 0));
            cleanup();
        }
        // Recreates the fixture that cleanup just reset, for the framework's own cleanup.
        init();
    }

    void reloadWithoutParameterFileWarns() {
        // No parameter file has been chosen in this fresh window, so there is nothing to reload.
        main->BtnReload->click();
        QCOMPARE(msgs->MessageTexts(),
                 std::vector<std::string>{"Invalid parameter file. No values reloaded."});
        QCOMPARE(msgs->shown.back().kind, MsgKind::Warning);
    }

    void atTimeSetsTheCalculationTime() {
        m->OutputCurrent = true;
        // AnswerInput queues the text the next input box returns.
        msgs->AnswerInput("180.5");
        main->MIAtTime->trigger();
        const Shown& box = msgs->shown.back();
        QCOMPARE(box.what, Shown::Kind::Input);
        QCOMPARE(box.title, std::string("Steady State Time"));
        QCOMPARE(box.text,
                 std::string("Enter the time from the driver file at which to calculate a "
                             "steady state."));
        // The box is preset with the current calculation time, 1 at start-up.
        QCOMPARE(box.initial, std::string("1"));
        QCOMPARE(m->CalcTime, 180.5);
        QVERIFY(!m->OutputCurrent);

        // Cancel leaves everything; text that is not a number is reported and changes nothing.
        m->OutputCurrent = true;
        // A null answer is what Cancel returns; nothing changes, not even the output flag.
        msgs->AnswerInput(std::nullopt);
        main->MIAtTime->trigger();
        QCOMPARE(m->CalcTime, 180.5);
        QVERIFY(m->OutputCurrent);
        // Text that does not parse shows an error and leaves the time at 180.5.
        msgs->AnswerInput("soon");
        main->MIAtTime->trigger();
        QCOMPARE(msgs->shown.back().kind, MsgKind::Error);
        QCOMPARE(msgs->shown.back().text,
                 std::string("'soon' is not a valid floating point value"));
        QCOMPARE(m->CalcTime, 180.5);
    }

    // Enter in a file box takes the name; leaving the box afterwards does not take it again.
    void enterInFileBox() {
        main->show();
        QVERIFY(QTest::qWaitForWindowActive(main));
        const std::string name = dir->File("typed.out");
        // Focus is needed so the typed keys and Return go to this box.
        main->OutputBox->setFocus();
        main->OutputBox->clear();
        QTest::keyClicks(main->OutputBox, QString::fromStdString(name));
        // Return alone takes the name; the box is not left.
        QTest::keyClick(main->OutputBox, Qt::Key_Return);
        QCOMPARE(m->OutFileName, name);
        // Set after Enter: if leaving the box took the name again, the flag would be cleared.
        m->OutputCurrent = true;
        main->MEStopTime->setFocus();
        QVERIFY(m->OutputCurrent);
    }
};

TESMO_UI_TEST_MAIN(MainFormTest)
#include "mainform_test.moc"
