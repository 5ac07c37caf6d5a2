// The run and output options dialog: step checks and their warnings, the special-run fields,
// the refresh with the main menu's check marks, "Defaults", "Cancel", and the page chosen by
// the menu item that opened it.
#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QtTest>

#include "model/exceptions.h"
#include "support/ui_fixture.h"
#include "ui/mainform.h"
#include "ui/options.h"

using namespace tesmo;
using namespace tesmo::testing;

namespace {

// Each of these three texts is the tail of a warning. In outputStepChecks it follows the prefix
// "Invalid output time step. ". When a time-step change re-checks the output step, kMultiple is
// shown alone.
const std::string kLess =
    "Output time step is less than integrator time step. Output time step increased to time "
    "step. ";
const std::string kGreater =
    "Output time step is greater than run length. Output time step decreased to run length. ";
const std::string kMultiple =
    "Output time step must be a multiple of integrator time step. Output time step changed to "
    "current integrator time_step. ";

}  // namespace

// init builds a fresh TestApp for each test, with start time 1 and stop time 11, so every check
// here works against a run length of 10 and the default integrator step of 1.
class OptionsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestApp> t;
    // These point into the TestApp that t owns. They are only valid between init and cleanup,
    // because cleanup destroys the app.
    TFmOptions* fm = nullptr;
    TMainForm* main = nullptr;
    DesktopSession* m = nullptr;
    // Points at the session's own RunOptions, so each assertion on o reads the options the
    // handlers have just changed.
    TRunOptions* o = nullptr;
    ScriptedMessages* msgs = nullptr;

    // Types into a field and leaves it, as a user does.
    static void Enter(QLineEdit* field, const QString& text, void (TFmOptions::*exit)(),
                      TFmOptions* fm) {
        // QLineEdit::setText clears the modified flag, so it is set again on the next line.
        // Without it the exit handler would treat the text as unchanged and store nothing, as the
        // end of timeStepChangeRechecksOutputStep shows.
        field->setText(text);
        field->setModified(true);
        (fm->*exit)();
    }
    // Chooses a special run through the radio button, as a user would. Each test that enters
    // special-run fields calls this first.
    void Special() { fm->RbSpecialRun->setChecked(true); }

  private slots:
    void init() {
        t = std::make_unique<TestApp>();
        fm = t->app.FmOptions.get();
        main = t->app.MainForm.get();
        m = &t->app.session();
        o = &m->RunOptions;
        msgs = t->messages;
        // The run length is StopTime minus StartTime: 11 - 1 = 10. That is why "12" is too large
        // for the output step and the offset.
        t->app.session().StartTime = 1;
        t->app.session().StopTime = 11;
        // Loads the session's options into the fields. Tests that change o directly call FormShow
        // again so the dialog picks up the new values.
        fm->FormShow();
    }
    void cleanup() {
        // An unexpected or unanswered message recorded by ScriptedMessages fails the test here,
        // before the app is torn down.
        QVERIFY2(msgs->problems.empty(), Problems(*msgs).c_str());
        t.reset();
    }

    void layoutAndCaptions() {
        QCOMPARE(fm->windowTitle(), QStringLiteral("Run and Output Options"));
        QCOMPARE(fm->PageControl->count(), 3);
        QCOMPARE(fm->PageControl->tabText(0), QStringLiteral("Run Options"));
        QCOMPARE(fm->PageControl->tabText(1), QStringLiteral("Output Options"));
        QCOMPARE(fm->PageControl->tabText(2), QStringLiteral("Time Steps"));
        QCOMPARE(fm->BtnDefaults->text(), QStringLiteral("De&faults"));
        QVERIFY(fm->BtnOK->isDefault());
        QCOMPARE(fm->METimeStep->maxLength(), 5);
        QCOMPARE(fm->METimeStep->text(), QStringLiteral("1"));
        QCOMPARE(fm->RbSpecialRun->text(), QStringLiteral("&Special Run (Select options below)"));
        // A normal run: the special-run controls are off.
        QVERIFY(fm->RbNormalRun->isChecked());
        // In a normal run every special-run control is disabled. The widget's objectName names the
        // one that fails.
        for (QWidget* w : std::initializer_list<QWidget*>{
                 fm->CbRepeatDrivers, fm->CbResetStates, fm->CbRuntoSS, fm->EdRepeatDriveTime,
                 fm->EdSSCriteria, fm->EdSSTime, fm->LblSSTime})
            QVERIFY2(!w->isEnabled(), qPrintable(w->objectName()));
        // Appending output is off by default, so the drive-time choice is disabled.
        // appendingGovernsDriveTime shows it enabling with the append box.
        QVERIFY(!fm->RbUseRunTime->isEnabled());
    }

    void pageFollowsTheMenuItem() {
        const std::pair<OptionsPage, QWidget*> cases[] = {
            {OptionsPage::TimeSteps, fm->TsTimeSteps},
            {OptionsPage::RunOptions, fm->TsRunOptions},
            {OptionsPage::OutputOptions, fm->TsOutputOptions},
        };
        // The OptionsItem set before FormShow decides which tab is current, one case per page.
        for (const auto& [item, page] : cases) {
            t->app.session().OptionsItem = item;
            fm->FormShow();
            QCOMPARE(fm->PageControl->currentWidget(), page);
        }
    }

    // Run length 10, time step 1.
    void outputStepChecks_data() {
        // Each row gives the text typed, the value the handler keeps and the warning tail. An
        // empty warning means no message is expected. Example: "2.5" is not a multiple of step 1,
        // so the stored step falls back to 1.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("stored");
        QTest::addColumn<QString>("warning");
        QTest::newRow("less") << "0.5" << 1.0 << QString::fromStdString(kLess);
        QTest::newRow("greater") << "12" << 10.0 << QString::fromStdString(kGreater);
        QTest::newRow("multiple") << "2.5" << 1.0 << QString::fromStdString(kMultiple);
        QTest::newRow("fine") << "5" << 5.0 << QString();
        QTest::newRow("run length") << "10" << 10.0 << QString();
        // A non-numeric entry keeps the previous step of 1. The conversion error text becomes the
        // warning, after the same prefix.
        QTest::newRow("not a number")
            << "often" << 1.0 << "'often' is not a valid floating point value";
    }
    void outputStepChecks() {
        QFETCH(QString, typed);
        QFETCH(double, stored);
        QFETCH(QString, warning);
        Enter(fm->EdOutputTimeStep, typed, &TFmOptions::EdOutputTimeStepExit, fm);
        QCOMPARE(o->OutputStep, stored);
        // The field is rewritten to the value kept, so after "12" it reads 10, not 12.
        QCOMPARE(fm->EdOutputTimeStep->text().toDouble(), stored);
        if (warning.isEmpty()) {
            QVERIFY(msgs->shown.empty());
        } else {
            QCOMPARE(msgs->MessageTexts(), std::vector<std::string>{"Invalid output time step. " +
                                                                    warning.toStdString()});
            QCOMPARE(msgs->shown.back().kind, MsgKind::Warning);
        }
        // The Output Options menu mark is on exactly when the output step differs from 1. "5" and
        // "12" (kept as 10) check it; "0.5" and "2.5" (both kept as 1) do not.
        QCOMPARE(main->MIOutputOptions->isChecked(), stored != 1.0);
    }

    // Time step 1 -> 2 with output step 3: the output step becomes 2 with the check's message
    // alone; the discrete step is not checked again.
    void timeStepChangeRechecksOutputStep() {
        // The output step starts at 3. A time step of 2 makes 3 no longer a multiple, so the
        // output step drops to 2.
        o->OutputStep = 3;
        m->RunReady = m->OutputCurrent = true;
        Enter(fm->METimeStep, "2", &TFmOptions::METimeStepExit, fm);
        QCOMPARE(o->TimeStep, 2.0);
        QCOMPARE(o->OutputStep, 2.0);
        QCOMPARE(fm->EdOutputTimeStep->text(), QStringLiteral("2"));
        QCOMPARE(msgs->MessageTexts(), std::vector<std::string>{kMultiple});
        // The discrete step stays 1 even though it is now below the time step of 2, and no
        // discrete-step message appears.
        QCOMPARE(o->DiscreteStep, 1.0);
        // A changed time step marks the run as not ready and the output as stale.
        QVERIFY(!m->RunReady);
        QVERIFY(!m->OutputCurrent);
        QVERIFY(main->MITimeSteps->isChecked());

        // Unmodified text: nothing happens.
        msgs->Clear();
        // TimeStep is set behind the dialog's back. An exit with unmodified text must not read the
        // field, so the 7 survives.
        o->TimeStep = 7;
        fm->METimeStep->setModified(false);
        fm->METimeStepExit();
        QCOMPARE(o->TimeStep, 7.0);
    }

    // A time step that is not greater than 0 is refused and the previous one stays; nothing
    // else changes.
    void timeStepNotAboveZeroIsRefused_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << QStringLiteral("0");
        QTest::newRow("negative") << QStringLiteral("-1");
        // A tiny negative number must be refused just like zero.
        QTest::newRow("tiny negative") << QStringLiteral("-1e-9");
    }
    void timeStepNotAboveZeroIsRefused() {
        QFETCH(QString, text);
        o->TimeStep = 0.5;
        o->OutputStep = 2;
        // Loads TimeStep 0.5 into the field, so the refused entry can be seen restoring the text
        // "0.5".
        fm->UpdateFmRunOptions();
        m->RunReady = m->OutputCurrent = true;
        Enter(fm->METimeStep, text, &TFmOptions::METimeStepExit, fm);
        QCOMPARE(o->TimeStep, 0.5);
        QCOMPARE(o->OutputStep, 2.0);
        QCOMPARE(fm->METimeStep->text(), QStringLiteral("0.5"));
        QCOMPARE(msgs->MessageTexts(),
                 std::vector<std::string>{"Invalid integrator time step. '" + text.toStdString() +
                                          "' must be greater than 0; the integrator time step "
                                          "stays 0.5. "});
        QCOMPARE(msgs->shown.back().kind, MsgKind::Warning);
        // A refused step changes nothing, so RunReady and OutputCurrent stay true.
        QVERIFY(m->RunReady);
        QVERIFY(m->OutputCurrent);
    }

    void discreteStepChecks() {
        // 0.25 is below the integrator step of 1, so it is raised to 1 and the field rewritten.
        Enter(fm->MEDiscreteStep, "0.25", &TFmOptions::MEDiscreteStepExit, fm);
        QCOMPARE(o->DiscreteStep, 1.0);
        QCOMPARE(fm->MEDiscreteStep->text(), QStringLiteral("1"));
        QCOMPARE(msgs->MessageTexts(),
                 std::vector<std::string>{"Discrete time step is less than integrator time step. "
                                          "Discrete time step increased to time step. "});
        msgs->Clear();
        Enter(fm->MEDiscreteStep, "3", &TFmOptions::MEDiscreteStepExit, fm);
        QCOMPARE(o->DiscreteStep, 3.0);
        QVERIFY(msgs->shown.empty());
        // A discrete step other than the default checks the Time Steps menu item.
        QVERIFY(main->MITimeSteps->isChecked());
    }

    void outputOffset() {
        Enter(fm->EdOutputOffset, "5", &TFmOptions::EdOutputOffsetExit, fm);
        QCOMPARE(o->OutputOffset, 5.0);
        QVERIFY(main->MIOutputOptions->isChecked());
        QVERIFY(msgs->shown.empty());

        // 12 exceeds the run length of 10. The offset falls back to the integrator step of 1, not
        // to its previous value of 5.
        Enter(fm->EdOutputOffset, "12", &TFmOptions::EdOutputOffsetExit, fm);
        QCOMPARE(o->OutputOffset, 1.0);
        QCOMPARE(fm->EdOutputOffset->text(), QStringLiteral("1"));
        QCOMPARE(msgs->MessageTexts(),
                 std::vector<std::string>{"Invalid output offset. Output offset is greater than "
                                          "simulation length. Output offset reset to simulation "
                                          "time step. "});
        msgs->Clear();
        // The offset must be a whole number, so "2.5" is refused with the integer conversion text
        // and reset to 1.
        Enter(fm->EdOutputOffset, "2.5", &TFmOptions::EdOutputOffsetExit, fm);
        QCOMPARE(o->OutputOffset, 1.0);
        QCOMPARE(msgs->MessageTexts(),
                 std::vector<std::string>{"Invalid output offset. '2.5' is not a valid integer "
                                          "value. Output offset reset to simulation time step. "});
    }

    // "5" as steady-state criterion stores 0.05 and turns the steady-state run on.
    void steadyStateFields() {
        Special();
        Enter(fm->EdSSCriteria, "5", &TFmOptions::EdSSCriteriaExit, fm);
        // The criterion is typed as a percentage: "5" is stored as 5 / 100 = 0.05. The field keeps
        // showing "5".
        QCOMPARE(o->SSCriteria, 0.05);
        QVERIFY(o->RunToSS);
        QVERIFY(fm->CbRuntoSS->isChecked());
        QCOMPARE(fm->EdSSCriteria->text(), QStringLiteral("5"));
        Enter(fm->EdSSTime, "365", &TFmOptions::EdSSTimeExit, fm);
        QCOMPARE(o->SSTime, 365);
        QVERIFY(msgs->shown.empty());

        // An invalid criterion turns the whole run back to normal. RunToSS is cleared, but the
        // stored 0.05 is kept.
        Enter(fm->EdSSCriteria, "lots", &TFmOptions::EdSSCriteriaExit, fm);
        QCOMPARE(msgs->MessageTexts(),
                 std::vector<std::string>{"Invalid steady state criteria. Run set to Normal run."});
        QVERIFY(o->NormalRun);
        QVERIFY(!o->RunToSS);
        QCOMPARE(o->SSCriteria, 0.05);
    }

    // "0" is ignored; a whole number is stored and turns its option on; anything else falls
    // back to a normal run with a warning.
    void specialRunTimeFields_data() {
        QTest::addColumn<int>("field");  // 0 repeat drivers, 1 reset states, 2 steady-state time
        QTest::addColumn<QString>("warning");
        QTest::newRow("repeat") << 0 << "Invalid driver repeat time. Run set to Normal run.";
        QTest::newRow("reset") << 1 << "Invalid state variable reset time. Run set to Normal run.";
        QTest::newRow("ss time") << 2 << "Invalid steady state time. Run set to Normal run.";
    }
    void specialRunTimeFields() {
        QFETCH(int, field);
        QFETCH(QString, warning);
        // edits, exits and boxes are parallel arrays indexed by the data row's field number.
        QLineEdit* edits[] = {fm->EdRepeatDriveTime, fm->EdResetStateTime, fm->EdSSTime};
        void (TFmOptions::*exits[])() = {&TFmOptions::EdRepeatDriveTimeExit,
                                         &TFmOptions::EdResetStateTimeExit,
                                         &TFmOptions::EdSSTimeExit};
        QCheckBox* boxes[] = {fm->CbRepeatDrivers, fm->CbResetStates, fm->CbRuntoSS};
        // These lambdas read the live option and flag for the chosen field, so each check sees the
        // handler's latest effect.
        auto value = [&] {
            return field == 0 ? o->RepeatDriveTime : field == 1 ? o->ResetStateTime : o->SSTime;
        };
        auto flag = [&] {
            return field == 0 ? o->RepeatDrivers : field == 1 ? o->ResetStates : o->RunToSS;
        };
        Special();
        // "0" stores 0 and leaves the option off, without a message.
        Enter(edits[field], "0", exits[field], fm);
        QCOMPARE(value(), 0);
        QVERIFY(!flag());
        Enter(edits[field], "365", exits[field], fm);
        QCOMPARE(value(), 365);
        QVERIFY(flag());
        QVERIFY(boxes[field]->isChecked());
        QVERIFY(msgs->shown.empty());
        // Non-numeric text gives the field's own warning and forces a normal run. The flag goes
        // off, but the last good value of 365 stays.
        Enter(edits[field], "yearly", exits[field], fm);
        QCOMPARE(msgs->MessageTexts(), std::vector<std::string>{warning.toStdString()});
        QVERIFY(o->NormalRun);
        QVERIFY(!flag());
        QCOMPARE(value(), 365);
    }

    // "Normal Run" clears the special flags but keeps their times and criterion, which come
    // back when a special run is chosen again with the same box checked.
    void normalRunKeepsSpecialTimes() {
        Special();
        Enter(fm->EdRepeatDriveTime, "365", &TFmOptions::EdRepeatDriveTimeExit, fm);
        Enter(fm->EdSSCriteria, "0.1", &TFmOptions::EdSSCriteriaExit, fm);
        QVERIFY(!main->MINormalRun->isChecked() || !o->NormalRun);
        m->OutputCurrent = m->RunReady = true;
        // The menu's Normal Run clears the special flags and marks the run as not ready and the
        // output as stale.
        main->MINormalRunClick();
        QVERIFY(o->NormalRun);
        QVERIFY(!o->RepeatDrivers);
        QVERIFY(!o->RunToSS);
        QCOMPARE(o->RepeatDriveTime, 365);
        // "0.1" entered above was stored as 0.1 / 100 = 0.001. A normal run keeps it.
        QCOMPARE(o->SSCriteria, 0.001);
        QVERIFY(main->MINormalRun->isChecked());
        QVERIFY(!m->OutputCurrent);
        QVERIFY(!m->RunReady);

        Special();
        // Choosing a special run in the dialog does not move the menu mark; only UpdateMainForm
        // below brings it across.
        QVERIFY(main->MINormalRun->isChecked());  // the menu follows at the next refresh
        // While its box is off, the repeat-time field shows 0. Checking the box brings back the
        // kept 365.
        QCOMPARE(fm->EdRepeatDriveTime->text(), QStringLiteral("0"));  // box off: default
        fm->CbRepeatDrivers->setChecked(true);
        QVERIFY(o->RepeatDrivers);
        QCOMPARE(fm->EdRepeatDriveTime->text(), QStringLiteral("365"));
        main->UpdateMainForm();
        QVERIFY(main->MISpecialRun->isChecked());
    }

    void appendingGovernsDriveTime() {
        QVERIFY(!fm->RbUseSpecifiedTime->isEnabled());
        QVERIFY(o->UseRunTime);
        fm->CbAppendOutput->setChecked(true);
        QVERIFY(o->AppendOutput);
        QVERIFY(main->MIOutputOptions->isChecked());
        // Appending output enables the choice between run time and a specified initial drive time.
        QVERIFY(fm->RbUseSpecifiedTime->isEnabled());
        fm->RbUseSpecifiedTime->setChecked(true);
        QVERIFY(!o->UseRunTime);
        Enter(fm->EdInitialdrivetime, "100", &TFmOptions::EdInitialdrivetimeExit, fm);
        QCOMPARE(o->InitialDriveTime, 100);
        fm->CbAppendOutput->setChecked(false);
        QVERIFY(!fm->RbUseRunTime->isEnabled());
        // Turning appending off disables the radio buttons but leaves the specified-time choice as
        // it was.
        QVERIFY(!o->UseRunTime);  // kept, not reset
        QVERIFY(!main->MIOutputOptions->isChecked());

        // Not a whole number: the conversion error, nothing stored.
        fm->CbAppendOutput->setChecked(true);
        fm->EdInitialdrivetime->setText("early");
        // The handler is called without setting the modified flag, and bad text still raises
        // EConvertError rather than a warning message. InitialDriveTime keeps 100.
        QVERIFY_THROWS_EXCEPTION(tesmo::EConvertError, fm->EdInitialdrivetimeExit());
        QCOMPARE(o->InitialDriveTime, 100);
    }

    void endOfRunOnly() {
        // End-of-run-only output disables the interval and offset fields and checks the Output
        // Options menu mark. Choosing intervals again undoes both.
        fm->RbOutEndofRunOnly->setChecked(true);
        QVERIFY(o->OutputEndOnly);
        QVERIFY(!fm->EdOutputTimeStep->isEnabled());
        QVERIFY(!fm->EdOutputOffset->isEnabled());
        QVERIFY(main->MIOutputOptions->isChecked());
        fm->RbOutputIntervals->setChecked(true);
        QVERIFY(!o->OutputEndOnly);
        QVERIFY(fm->EdOutputTimeStep->isEnabled());
        QVERIFY(!main->MIOutputOptions->isChecked());
    }

    void defaultsAfterConfirmation() {
        Special();
        fm->CbAppendOutput->setChecked(true);
        Enter(fm->METimeStep, "2", &TFmOptions::METimeStepExit, fm);
        // A copy taken before "Defaults", so the No answer can be shown to leave the time step
        // untouched.
        const TRunOptions changed = *o;

        msgs->Answer(MsgResult::No);
        fm->BtnDefaults->click();
        QCOMPARE(msgs->MessageTexts().back(),
                 std::string("Reset ALL options (Run, Output and Time step options) to the "
                             "default values?"));
        QCOMPARE(msgs->shown.back().kind, MsgKind::Warning);
        QCOMPARE(msgs->shown.back().buttons, MsgButtons::YesNo);
        QCOMPARE(o->TimeStep, changed.TimeStep);

        // Only a Yes resets every page. The menu marks are then recomputed, and both come off.
        msgs->Answer(MsgResult::Yes);
        fm->BtnDefaults->click();
        QVERIFY(o->NormalRun);
        QVERIFY(!o->AppendOutput);
        QCOMPARE(o->TimeStep, 1.0);
        QCOMPARE(fm->METimeStep->text(), QStringLiteral("1"));
        QVERIFY(!main->MITimeSteps->isChecked());
        QVERIFY(!main->MIOutputOptions->isChecked());
    }

    // Cancel (button, Escape) brings back the options as they were when the dialog opened,
    // not the defaults.
    void cancelRestoresOpeningCopy() {
        o->OutputStep = 2;
        // FormShow takes the opening copy that Cancel later restores. Here that copy includes
        // OutputStep 2, so the output menu mark is on from the start.
        fm->FormShow();
        QVERIFY(main->MIOutputOptions->isChecked());
        Enter(fm->EdOutputTimeStep, "5", &TFmOptions::EdOutputTimeStepExit, fm);
        fm->CbAppendOutput->setChecked(true);
        Enter(fm->METimeStep, "5", &TFmOptions::METimeStepExit, fm);
        QVERIFY(main->MITimeSteps->isChecked());
        // Cancel puts back the opening output step of 2 and time step of 1, and turns appending
        // off again. The menu marks are recomputed from the restored values.
        fm->BtnCancel->click();
        QCOMPARE(o->OutputStep, 2.0);
        QCOMPARE(o->TimeStep, 1.0);
        QVERIFY(!o->AppendOutput);
        QVERIFY(!main->MITimeSteps->isChecked());
        QVERIFY(main->MIOutputOptions->isChecked());

        fm->FormShow();
        fm->CbAppendOutput->setChecked(true);
        // Escape reverts the same way as the Cancel button.
        QTest::keyClick(fm, Qt::Key_Escape);
        QVERIFY(!o->AppendOutput);
    }

    // In the running dialog: Enter takes a field's entry once, and does not close the dialog.
    void enterInAFieldOfTheShownDialog() {
        t->app.session().OptionsItem = OptionsPage::OutputOptions;
        bool checked = false;
        // The handler runs inside the modal loop that OptionsClick starts. It drives the shown
        // dialog and must close it, here with OK.
        OnNextModal([&](QDialog* dialog) {
            QCOMPARE(dialog, static_cast<QDialog*>(fm));
            fm->EdOutputTimeStep->setFocus();
            fm->EdOutputTimeStep->selectAll();
            QTest::keyClicks(fm->EdOutputTimeStep, "0.5");
            // Return leaves the field once, giving exactly one warning, and keeps the dialog open.
            // The handler checks both before pressing OK.
            QTest::keyClick(fm->EdOutputTimeStep, Qt::Key_Return);
            checked = fm->isVisible() && msgs->MessageTexts().size() == 1;
            fm->BtnOK->click();
        });
        main->OptionsClick(main->MIOutputOptions);
        QVERIFY(checked);
        QCOMPARE(msgs->MessageTexts(),
                 std::vector<std::string>{"Invalid output time step. " + kLess});
        // 0.5 is below the integrator step, so the step is raised to 1 and OK keeps that value.
        QCOMPARE(o->OutputStep, 1.0);
    }
};

TESMO_UI_TEST_MAIN(OptionsTest)
#include "options_test.moc"
