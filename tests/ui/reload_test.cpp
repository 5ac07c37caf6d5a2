// The reload dialog: what each combination of its boxes takes back from the parameter file,
// the residual, a file that cannot be read, Cancel, and "Re&load" without a parameter file.
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>
#include <filesystem>

#include "fileio/paramfile.h"
#include "model/catalogue_index.h"
#include "support/test_support.h"
#include "support/ui_fixture.h"
#include "ui/mainform.h"
#include "ui/reloaddlg.h"

using namespace tesmo;
using namespace tesmo::testing;

// Qt Test case. Every private slot runs between init and cleanup, so each test gets its own
// TestApp and temporary directory. cleanup fails a test that left problems recorded by the
// scripted messages.
class ReloadTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestApp> t;
    // cleanup resets this after the application, so the application is gone before its files are
    // removed.
    std::unique_ptr<TempDir> dir;
    // These pointers are borrowed from t in init. They dangle once cleanup resets t, so they are
    // only used inside a test.
    TMainForm* main = nullptr;
    TDlgReload* dlg = nullptr;
    DesktopSession* m = nullptr;
    ScriptedMessages* msgs = nullptr;
    // Path of the site's parameter file inside dir. It is set in init and rewritten or removed by
    // some tests.
    std::string par;

    // The site's file is read; then a state and a parameter are edited, as the editors would.
    void ReadAndEdit() {
        // The three comparisons after reading fix the baseline the tests compare against: Cf 220,
        // mF 50, residual 1.
        WriteSiteFiles(par, dir->File("site.drr"), 1, 3);
        main->ParamBox->setText(QString::fromStdString(par));
        // Passing the box that holds the name reads the file as the main window would after the
        // name is typed.
        main->ChooseParamFile(main->ParamBox);
        QCOMPARE(m->stat[st::Cf].value, 220.0);
        QCOMPARE(m->par[pa::mF].value, 50.0);
        QCOMPARE(m->Residual, 1.0);
        // Every edit differs from the file (Cf 1 against 220, mF 99 against 50, residual 5 against
        // 1), so a test can tell what a reload put back from what it left alone.
        m->stat[st::Cf].value = 1.0;
        m->par[pa::mF].value = 99.0;
        m->ParamsModified = true;
        m->Residual = 5.0;
        m->OutputCurrent = true;
    }

    // "Re&load" from the main window, then `press` in the dialog.
    void Reload(QPushButton*(TDlgReload::*press)) {
        bool shown = false;
        // The callback receives the next modal dialog. It records whether that dialog is the
        // reload dialog and clicks the button named by the member pointer press, for example
        // &TDlgReload::OKBtn.
        OnNextModal([&](QDialog* dialog) {
            shown = dialog == dlg;
            (dlg->*press)->click();
        });
        main->BtnReloadClick();
        // shown proves the dialog appeared; its being hidden afterwards proves the pressed button
        // closed it.
        QVERIFY(shown);
        QVERIFY(!dlg->isVisible());
    }

  private slots:
    void init() {
        t = std::make_unique<TestApp>();
        dir = std::make_unique<TempDir>();
        main = t->app.MainForm.get();
        // Fails at once if the application has no reload dialog, before any test uses dlg.
        dlg = ReloadDialogOf(t->app);
        QVERIFY(dlg);
        m = &t->app.session();
        msgs = t->messages;
        par = dir->File("site.par");
    }
    void cleanup() {
        // Checked before teardown so the failure text can still list the recorded problems.
        QVERIFY2(msgs->problems.empty(), Problems(*msgs).c_str());
        t.reset();
        dir.reset();
    }

    void showsItsDirectionsAndBothBoxesChecked() {
        QCOMPARE(dlg->windowTitle(), QStringLiteral("Dialog"));
        QCOMPARE(dlg->MoDirections->toPlainText(),
                 QStringLiteral("Choose which items to reload from the parameter file.  \n"
                                "Changes to parameters or state variables which \n"
                                "haven't been saved will be lost when you reload."));
        QVERIFY(dlg->MoDirections->isReadOnly());
        QVERIFY(dlg->CbParams->isChecked());
        QVERIFY(dlg->CbState->isChecked());
        QCOMPARE(dlg->CbState->text(), QStringLiteral("State Variables"));
        // Being the default button means Enter presses OK.
        QVERIFY(dlg->OKBtn->isDefault());
    }

    void bothBoxesTakeEverythingBack() {
        ReadAndEdit();
        // Set after the file was read, so the reload has a chance to clear it.
        m->stat[st::Cf].HoldConstant = true;
        Reload(&TDlgReload::OKBtn);
        QVERIFY(msgs->shown.empty());
        QCOMPARE(m->stat[st::Cf].value, 220.0);
        QCOMPARE(m->par[pa::mF].value, 50.0);
        QVERIFY(m->stat[st::Cf].HoldConstant);  // values only
        QCOMPARE(std::string(m->par[pa::mF].symbol), std::string("mF"));
        // With both boxes ticked, the unsaved-edits flag clears, the residual returns to 1 and the
        // output stops being current.
        QVERIFY(!m->ParamsModified);
        QCOMPARE(m->Residual, 1.0);
        QVERIFY(!m->OutputCurrent);
    }

    // Edited parameters survive a reload of the states, and are still unsaved edits after it.
    void onlyStateVariablesKeepsEditedParameters() {
        ReadAndEdit();
        // The box starts checked, so one click unticks it.
        dlg->CbParams->click();
        Reload(&TDlgReload::OKBtn);
        QCOMPARE(m->stat[st::Cf].value, 220.0);
        QCOMPARE(m->par[pa::mF].value, 99.0);
        QVERIFY(m->ParamsModified);
        QVERIFY(!dlg->CbParams->isChecked());  // the boxes keep their state
    }

    void onlyParametersKeepsEditedStates() {
        ReadAndEdit();
        dlg->CbState->click();
        Reload(&TDlgReload::OKBtn);
        QCOMPARE(m->stat[st::Cf].value, 1.0);
        QCOMPARE(m->par[pa::mF].value, 50.0);
        // ParamsModified stays set here even though the parameters came back, unlike when both
        // boxes are ticked.
        QVERIFY(m->ParamsModified);
    }

    void neitherBoxStillTakesTheResidual() {
        // With both boxes unticked the file is still read: the residual returns to 1 while both
        // edits stand.
        ReadAndEdit();
        dlg->CbParams->click();
        dlg->CbState->click();
        Reload(&TDlgReload::OKBtn);
        QCOMPARE(m->stat[st::Cf].value, 1.0);
        QCOMPARE(m->par[pa::mF].value, 99.0);
        QCOMPARE(m->Residual, 1.0);
        QVERIFY(msgs->shown.empty());
    }

    void cancelReadsNothing() {
        ReadAndEdit();
        // The file is removed first, so a read after Cancel would show an error. None appears, and
        // every edit stands.
        std::filesystem::remove(par);
        Reload(&TDlgReload::CancelBtn);
        QVERIFY(msgs->shown.empty());
        QCOMPARE(m->stat[st::Cf].value, 1.0);
        QCOMPARE(m->Residual, 5.0);
        QVERIFY(m->OutputCurrent);
    }

    // A file that cannot be read whole changes nothing: not the values before the bad line,
    // not the residual, not the flag. The dialog closes all the same.
    void aFileThatCannotBeReadChangesNothing_data() {
        // text selects how the file is spoiled; message is a fragment the single error must
        // contain.
        QTest::addColumn<std::string>("text");
        QTest::addColumn<std::string>("message");
        QTest::newRow("bad value")
            << std::string("line 70") << std::string("Invalid numeric input");
        QTest::newRow("other model")
            << std::string("header")
            << std::string(
                   "The parameter file selected is not compatible with this model. "
                   "No parameters read.");
        QTest::newRow("missing") << std::string("remove") << std::string("File not found");
    }
    void aFileThatCannotBeReadChangesNothing() {
        QFETCH(std::string, text);
        QFETCH(std::string, message);
        ReadAndEdit();
        // The file is split into CRLF lines, one line is altered, and the lines are rejoined with
        // CRLF, so only the chosen line differs.
        auto lines = SplitCrlf(ReadBytes(par));
        // Replaces five characters from column 30 of the 70th line with "x.y.z", which is not a
        // number.
        if (text == "line 70") lines[69].replace(30, 5, "x.y.z");
        if (text == "header") lines[0] = "Another model             6.4.4.1";
        std::string joined;
        for (const auto& line : lines)
            joined += line + "\r\n";
        WriteBytes(par, joined);
        // The "missing" row writes the file unchanged and then deletes it.
        if (text == "remove") std::filesystem::remove(par);

        Reload(&TDlgReload::OKBtn);
        QCOMPARE(msgs->shown.size(), std::size_t(1));
        QCOMPARE(msgs->shown[0].kind, MsgKind::Error);
        QVERIFY2(msgs->shown[0].text.find(message) != std::string::npos,
                 msgs->shown[0].text.c_str());
        QCOMPARE(m->stat[st::Cf].value, 1.0);
        QCOMPARE(m->par[pa::mF].value, 99.0);
        QCOMPARE(m->Residual, 5.0);
        QVERIFY(m->ParamsModified);
        // OutputCurrent ends false here, although ReadAndEdit set it and no value changed.
        QVERIFY(!m->OutputCurrent);
    }

    void reloadWithoutAParameterFileWarns() {
        // No parameter file has been chosen in a fresh application. The warning comes instead of
        // the dialog, so no OnNextModal callback is needed.
        main->BtnReloadClick();
        QCOMPARE(msgs->MessageTexts(),
                 std::vector<std::string>{"Invalid parameter file. No values reloaded."});
        QCOMPARE(msgs->shown[0].kind, MsgKind::Warning);
        QVERIFY(!dlg->isVisible());
    }
};

TESMO_UI_TEST_MAIN(ReloadTest)
#include "reload_test.moc"
