// The options dialog's handlers and its refresh. Each handler applies its entry to the current
// options at once and ends by rewriting the controls from them.
#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include "model/exceptions.h"
#include "run/stepchecks.h"
#include "ui/dataform.h"
#include "ui/desktopapp.h"
#include "ui/localenumbers.h"
#include "ui/mainform.h"
#include "ui/options.h"

namespace tesmo {

namespace {

QString IntText(int value) {
    return QString::number(value);
}

// Joins a warning's parts so that a message without a closing blank still reads as a sentence.
std::string Then(const std::string& message, const std::string& next) {
    // Joins by plain concatenation when the message is empty or already ends in a blank; otherwise
    // it inserts ". ". For example, "abc" and "def" give "abc. def", while "abc " and "def" give
    // "abc def".
    if (message.empty() || message.back() == ' ') return message + next;
    return message + ". " + next;
}

}  // namespace

// Returns a reference into the session's run options, so every handler writes the live options at
// once. Only reject() can undo those writes, by restoring the copy taken in FormShow.
TRunOptions& TFmOptions::Options() {
    return app_.session().RunOptions;
}

void TFmOptions::Warn(const std::string& text) {
    // Shows a warning that has only an Ok button; the handlers that call it then go on.
    app_.Messages().ShowMessage(MsgKind::Warning, text, MsgButtons::Ok);
}

// Opens the tab named by the session's OptionsItem. Any value other than TimeSteps or RunOptions
// opens the output tab. The controls are rewritten before opening_ is copied, so the copy holds
// the options as they stand after any handler run by that rewrite.
void TFmOptions::FormShow() {
    const OptionsPage page = app_.session().OptionsItem;
    if (page == OptionsPage::TimeSteps) {
        PageControl->setCurrentWidget(TsTimeSteps);
    } else if (page == OptionsPage::RunOptions) {
        PageControl->setCurrentWidget(TsRunOptions);
    } else {
        PageControl->setCurrentWidget(TsOutputOptions);
    }
    UpdateFmRunOptions();
    opening_ = Options();
}

// Rewrites every control from the current options. It compares the options with defaults_ to
// decide the marks that it passes to the session at the end.
void TFmOptions::UpdateFmRunOptions() {
    TRunOptions& o = Options();
    const TRunOptions& d = defaults_;
    // Set when the output options differ from plain default intervals: end-of-run-only output,
    // appending, or a step or offset that is not the default.
    bool outputMarked = false;
    // These controls are enabled only in a special run.
    QWidget* const specialControls[] = {EdRepeatDriveTime, EdResetStateTime, BtnOpenStates,
                                        LblSSCriteria,     EdSSCriteria,     LblSSTime,
                                        EdSSTime};

    // 1-2. Normal or special run. Setting a box runs its handler, which keeps the flag in step.
    if (o.NormalRun) {
        RbNormalRun->setChecked(true);
        // In a normal run the three boxes are unchecked and disabled. By the note above,
        // unchecking them also clears their flags in the options.
        for (QCheckBox* box : {CbRepeatDrivers, CbResetStates, CbRuntoSS}) {
            box->setChecked(false);
            box->setEnabled(false);
        }
        for (QWidget* w : specialControls)
            w->setEnabled(false);
        // The disabled fields still show the stored values in a normal run.
        EdRepeatDriveTime->setText(IntText(o.RepeatDriveTime));
        EdResetStateTime->setText(IntText(o.ResetStateTime));
        // The criterion is stored as a fraction and shown as a percent: a stored 0.05 shows as 5.
        EdSSCriteria->setText(ShowNumber(o.SSCriteria * 100));
        EdSSTime->setText(IntText(o.SSTime));
    } else {
        RbSpecialRun->setChecked(true);
        for (QCheckBox* box : {CbRepeatDrivers, CbResetStates, CbRuntoSS})
            box->setEnabled(true);
        for (QWidget* w : specialControls)
            w->setEnabled(true);
        CbRepeatDrivers->setChecked(o.RepeatDrivers);
        CbResetStates->setChecked(o.ResetStates);
        CbRuntoSS->setChecked(o.RunToSS);
        // In a special run, a field whose box is off shows the default value, not the stored one.
        EdRepeatDriveTime->setText(
            IntText(o.RepeatDrivers ? o.RepeatDriveTime : d.RepeatDriveTime));
        EdResetStateTime->setText(IntText(o.ResetStates ? o.ResetStateTime : d.ResetStateTime));
        EdSSCriteria->setText(ShowNumber((o.RunToSS ? o.SSCriteria : d.SSCriteria) * 100));
        EdSSTime->setText(IntText(o.RunToSS ? o.SSTime : d.SSTime));
    }
    // The state table may not be part of this program yet.
    if (!app_.DataForm) BtnOpenStates->setEnabled(false);

    // 3. Output rows.
    if (o.OutputEndOnly) {
        // End-of-run-only output disables the step and offset fields without rewriting their text,
        // and it always counts as marked.
        RbOutEndofRunOnly->setChecked(true);
        EdOutputTimeStep->setEnabled(false);
        EdOutputOffset->setEnabled(false);
        outputMarked = true;
    } else {
        RbOutputIntervals->setChecked(true);
        EdOutputTimeStep->setText(ShowNumber(o.OutputStep));
        EdOutputOffset->setText(ShowNumber(o.OutputOffset));
        EdOutputTimeStep->setEnabled(true);
        EdOutputOffset->setEnabled(true);
        // Interval output is marked only when the step or the offset differs from the default.
        outputMarked = o.OutputStep != d.OutputStep || o.OutputOffset != d.OutputOffset;
    }

    // 4. Appending; the drive-time choice can only change while appending is on.
    QWidget* const driveTimeControls[] = {RbUseRunTime, RbUseSpecifiedTime, LblInitialDriveTime,
                                          EdInitialdrivetime};
    if (o.AppendOutput) {
        CbAppendOutput->setChecked(true);
        for (QWidget* w : driveTimeControls)
            w->setEnabled(true);
        // With the run time chosen, the initial-drive-time field keeps whatever text it already
        // has.
        if (o.UseRunTime) {
            RbUseRunTime->setChecked(true);
        } else {
            RbUseSpecifiedTime->setChecked(true);
            EdInitialdrivetime->setText(IntText(o.InitialDriveTime));
        }
        // Appending always marks the output options.
        outputMarked = true;
    } else {
        CbAppendOutput->setChecked(false);
        for (QWidget* w : driveTimeControls)
            w->setEnabled(false);
    }

    // 5. Time steps.
    METimeStep->setText(ShowNumber(o.TimeStep));
    MEDiscreteStep->setText(ShowNumber(o.DiscreteStep));
    // The first mark is for the time steps and the second for the output options.
    app_.session().SetOptionMarks(o.TimeStep != d.TimeStep || o.DiscreteStep != d.DiscreteStep,
                                  outputMarked);
}

void TFmOptions::RbNormalRunClick() {
    Options().NormalRun = RbNormalRun->isChecked();
    UpdateFmRunOptions();
}

void TFmOptions::CbRepeatDriversClick() {
    Options().RepeatDrivers = CbRepeatDrivers->isChecked();
    // Focus moves to the time field only when the box is turned on, so that the time can be typed
    // next.
    if (Options().RepeatDrivers) EdRepeatDriveTime->setFocus();
    UpdateFmRunOptions();
}

void TFmOptions::CbResetStatesClick() {
    Options().ResetStates = CbResetStates->isChecked();
    if (Options().ResetStates) EdResetStateTime->setFocus();
    UpdateFmRunOptions();
}

void TFmOptions::CbRuntoSSClick() {
    Options().RunToSS = CbRuntoSS->isChecked();
    UpdateFmRunOptions();
}

// "0" in a special-run field leaves the stored value and its box as they are.
void TFmOptions::EdRepeatDriveTimeExit() {
    const QString text = EdRepeatDriveTime->text();
    // Only the exact text "0" is skipped; "00" or " 0" goes to the conversion. A converted value
    // checks the box, which sets the flag. A failed conversion switches to a normal run, and the
    // rewrite then shows the stored value again.
    if (text != QLatin1String("0")) {
        try {
            Options().RepeatDriveTime = TextToInt(text);
            CbRepeatDrivers->setChecked(true);
        } catch (const EConvertError&) {
            Warn("Invalid driver repeat time. Run set to Normal run.");
            Options().NormalRun = true;
        }
    }
    UpdateFmRunOptions();
}

void TFmOptions::EdResetStateTimeExit() {
    const QString text = EdResetStateTime->text();
    // Follows the same pattern as the driver repeat time, for the reset time and its box.
    if (text != QLatin1String("0")) {
        try {
            Options().ResetStateTime = TextToInt(text);
            CbResetStates->setChecked(true);
        } catch (const EConvertError&) {
            Warn("Invalid state variable reset time. Run set to Normal run.");
            Options().NormalRun = true;
        }
    }
    UpdateFmRunOptions();
}

void TFmOptions::EdSSCriteriaExit() {
    const QString text = EdSSCriteria->text();
    if (text != QLatin1String("0")) {
        try {
            // The value is entered as a percent: "5" is stored as 0.05.
            Options().SSCriteria = TextToFloat(text) / 100;
            CbRuntoSS->setChecked(true);
        } catch (const EConvertError&) {
            Warn("Invalid steady state criteria. Run set to Normal run.");
            Options().NormalRun = true;
        }
    }
    // Focus moves to the steady-state time whenever RunToSS is on, whether or not the entry was
    // accepted.
    if (Options().RunToSS) EdSSTime->setFocus();
    UpdateFmRunOptions();
}

void TFmOptions::EdSSTimeExit() {
    const QString text = EdSSTime->text();
    if (text != QLatin1String("0")) {
        try {
            Options().SSTime = TextToInt(text);
            CbRuntoSS->setChecked(true);
        } catch (const EConvertError&) {
            Warn("Invalid steady state time. Run set to Normal run.");
            Options().NormalRun = true;
        }
    }
    UpdateFmRunOptions();
}

void TFmOptions::RbOutputIntervalsClick() {
    // OutputEndOnly is read from the end-of-run button, so the stored choice does not depend on
    // which button of the pair was clicked.
    Options().OutputEndOnly = RbOutEndofRunOnly->isChecked();
    if (!Options().OutputEndOnly) EdOutputTimeStep->setFocus();
    UpdateFmRunOptions();
}

void TFmOptions::EdOutputTimeStepExit() {
    const QString text = EdOutputTimeStep->text();
    if (!text.isEmpty()) {
        try {
            double step = TextToFloat(text);
            try {
                CheckOutputStep(app_.session().Settings(), step);
                Options().OutputStep = step;
            } catch (const EStepError& e) {
                // A step that fails the check is still stored. The field is rewritten in the
                // number's display form, and the checker's message follows the warning.
                Options().OutputStep = step;
                EdOutputTimeStep->setText(ShowNumber(step));
                Warn("Invalid output time step. " + e.Message());
            }
        } catch (const EConvertError& e) {
            // Not a number: the previous step stays and the field shows it again.
            Warn("Invalid output time step. " + e.Message());
        }
    }
    // In interval output, focus moves on to the offset field.
    if (!Options().OutputEndOnly) EdOutputOffset->setFocus();
    UpdateFmRunOptions();
}

void TFmOptions::EdOutputOffsetExit() {
    const QString text = EdOutputOffset->text();
    if (!text.isEmpty()) {
        try {
            // The offset must be a whole number. Both a failed conversion and a failed check land
            // in the handler below and replace the offset with the integrator time step.
            const int offset = TextToInt(text);
            CheckOutputOffset(app_.session().Settings(), offset);
            Options().OutputOffset = offset;
        } catch (const Exception& e) {
            Options().OutputOffset = Options().TimeStep;
            // Then inserts ". " only when the checker's message lacks a closing blank.
            Warn(Then("Invalid output offset. " + e.Message(),
                      "Output offset reset to simulation time step. "));
        }
    }
    UpdateFmRunOptions();
}

void TFmOptions::CbAppendOutputClick() {
    Options().AppendOutput = CbAppendOutput->isChecked();
    UpdateFmRunOptions();
}

void TFmOptions::RbUseRunTimeClick() {
    Options().UseRunTime = RbUseRunTime->isChecked();
    // Choosing a specified time moves focus to its field.
    if (!Options().UseRunTime) EdInitialdrivetime->setFocus();
    UpdateFmRunOptions();
}

void TFmOptions::EdInitialdrivetimeExit() {
    const QString text = EdInitialdrivetime->text();
    if (!text.isEmpty()) {
        // Not a whole number: the conversion error goes to the global handler; nothing stored.
        Options().InitialDriveTime = TextToInt(text);
        // A stored time also selects the specified-time choice of the pair.
        RbUseSpecifiedTime->setChecked(true);
    }
    UpdateFmRunOptions();
}

void TFmOptions::METimeStepExit() {
    const QString text = METimeStep->text();
    // Nothing happens when the field is empty or has not been edited since its last accepted
    // value. A text that fails conversion throws before the modified flag is cleared, so the field
    // is read again on its next exit.
    if (text.isEmpty() || !METimeStep->isModified()) return;
    const double step = TextToFloat(text);
    METimeStep->setModified(false);
    // A step of 0 or less would end the run with a bare floating-point fault; it is refused,
    // as on the command line, and the previous step stays.
    if (!(step > 0)) {
        Warn("Invalid integrator time step. '" + text.toStdString() +
             "' must be greater than 0; the integrator time step stays " +
             ShowNumber(Options().TimeStep).toStdString() + ". ");
        UpdateFmRunOptions();
        return;
    }
    // The new step is stored and reported to the session before the output step is checked against
    // the settings.
    Options().TimeStep = step;
    app_.session().InputsChanged();
    try {
        CheckOutputStep(app_.session().Settings(), Options().OutputStep);
    } catch (const EStepError& e) {
        EdOutputTimeStep->setText(ShowNumber(Options().OutputStep));
        Warn(e.Message());
    }
    UpdateFmRunOptions();
}

void TFmOptions::MEDiscreteStepExit() {
    const QString text = MEDiscreteStep->text();
    if (text.isEmpty() || !MEDiscreteStep->isModified()) return;
    // Unlike the integrator step, this step has no sign test here. It is stored even when the
    // check below fails, and then a warning is shown.
    Options().DiscreteStep = TextToFloat(text);
    MEDiscreteStep->setModified(false);
    app_.session().InputsChanged();
    try {
        CheckDiscreteStep(app_.session().Settings(), Options().DiscreteStep);
    } catch (const EStepError& e) {
        MEDiscreteStep->setText(ShowNumber(Options().DiscreteStep));
        Warn(e.Message());
    }
    UpdateFmRunOptions();
}

void TFmOptions::BtnOpenStatesClick() {
    // The state table opens only when the data form exists; the controls are rewritten either way.
    if (app_.DataForm) app_.DataForm->ShowStates();
    UpdateFmRunOptions();
}

void TFmOptions::BtnDefaultsClick() {
    const MsgResult answer = app_.Messages().ShowMessage(
        MsgKind::Warning,
        "Reset ALL options (Run, Output and Time step options) to the default values?",
        MsgButtons::YesNo);
    // Every option returns to defaults_ only on Yes; on No nothing changes.
    if (answer == MsgResult::Yes) Options() = defaults_;
    UpdateFmRunOptions();
}

void TFmOptions::BtnOKClick() {
    // OK keeps the options as edited and has the session refresh before the dialog closes.
    app_.session().Refresh();
    accept();
}

void TFmOptions::BtnCancelClick() {
    reject();
}

// Cancel and any other rejection come here. The copy taken in FormShow is restored and the
// controls are rewritten before the dialog closes, and the session refreshes last.
void TFmOptions::reject() {
    Options() = opening_;
    UpdateFmRunOptions();
    QDialog::reject();
    app_.session().Refresh();
}

}  // namespace tesmo
