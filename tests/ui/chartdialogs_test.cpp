// The axis dialog and the series chooser of the output chart: what they show for each axis,
// automatic scaling switched off by an edit, the logarithmic switch that Cancel does not take
// back, a bad number, and what OK applies.
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include "support/output_fixture.h"
#include "support/test_support.h"
#include "support/ui_fixture.h"
#include "ui/display.h"
#include "ui/scaledlg.h"
#include "ui/seriesform.h"

using namespace tesmo;
using namespace tesmo::testing;

// Each test starts from a fresh application and temporary directory. init loads one output file
// and plots "C: foliar", whose values run 100, 300, 200 over days 1 to 3, so both dialogs open on
// a chart that has already been updated.
class ChartDialogsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestApp> t;
    // Holds the output file's directory. cleanup resets it after the application.
    std::unique_ptr<TempDir> dir;
    // Pointers into the application owned by t. init sets them again for each test.
    TFmDisplayData* d = nullptr;
    TDlgScale* scale = nullptr;
    TFmSeries* series = nullptr;
    ScriptedMessages* msgs = nullptr;

  private slots:
    void init() {
        t = std::make_unique<TestApp>();
        dir = std::make_unique<TempDir>();
        d = &OutputWindows(t->app);
        // qobject_cast gives null if the stored dialog is of another type, and the QVERIFY below
        // stops the test before any use.
        scale = qobject_cast<TDlgScale*>(t->app.DlgScale.get());
        series = qobject_cast<TFmSeries*>(t->app.FmSeries.get());
        QVERIFY(scale && series);
        msgs = t->messages;
        // Three rows keyed by day. Each row sets only the foliar-carbon column to a value.
        const std::string file = dir->File("run.out");
        // Foliar carbon from 100 to 300 over days 1 to 3.
        constexpr int kCf = StateColumn(st::Cf);
        WriteOutputFile(file, {{1, {{kCf, 100}}}, {2, {{kCf, 300}}}, {3, {{kCf, 200}}}});
        d->OutputFileName = file;
        d->LoadOutputTable();
        // SelectSeries returns false when no item has that text, which fails the test here.
        QVERIFY(SelectSeries(d->LbxSeries, QStringLiteral("C: foliar")));
        d->BtnUpdateChartClick();
    }
    void cleanup() {
        // Any problem recorded by the scripted messages during a test fails it, with Problems
        // giving the text.
        QVERIFY2(msgs->problems.empty(), Problems(*msgs).c_str());
        // The application is destroyed before the directory that holds its output file.
        t.reset();
        dir.reset();
    }

    void theXChooserShowsTime() {
        // DefiningX picks the axis the chooser serves. True gives the single-choice form for the
        // independent axis, without the clear button.
        d->DefiningX = true;
        series->FormShow();
        QCOMPARE(series->windowTitle(), QStringLiteral("Independent Axis - Choose one series."));
        // The x chooser opens with the current independent series selected, "Time" by default.
        QCOMPARE(SelectedSeries(series->LbxChooseSeries), std::vector<std::string>{"Time"});
        QVERIFY(!series->BtnClearSelection->isVisibleTo(series));
        QCOMPARE(series->LbxChooseSeries->selectionMode(), QAbstractItemView::SingleSelection);

        // OK names the new x series; the chart keeps its points until the next update.
        series->LbxChooseSeries->clearSelection();
        QVERIFY(SelectSeries(series->LbxChooseSeries, QStringLiteral("C: foliar")));
        series->OKBtnClick();
        QCOMPARE(d->GetIndependentSeries(), std::string("C: foliar"));
        // The label changes only at the next BtnUpdateChartClick, as
        // theIndependentSeriesIsUsedAtTheNextUpdate in the display test also shows.
        QCOMPARE(d->ChOutput->xAxis->label(), QStringLiteral("Time (days)"));
    }

    void theYChooserMirrorsAndAppliesTheSelection() {
        // False gives the multiple-choice form for the dependent axis, with the clear button
        // shown.
        d->DefiningX = false;
        series->FormShow();
        QCOMPARE(series->windowTitle(), QStringLiteral("Dependent Axis - Choose series."));
        QVERIFY(series->BtnClearSelection->isVisibleTo(series));
        // The chooser opens with the display list's selection, which init set to "C: foliar".
        QCOMPARE(SelectedSeries(series->LbxChooseSeries), std::vector<std::string>{"C: foliar"});

        // "Clear Selection" clears the chooser's list and the plotted names, not the display's
        // list.
        series->BtnClearSelectionClick();
        QVERIFY(SelectedSeries(series->LbxChooseSeries).empty());
        QVERIFY(d->DependentSeries.empty());
        QCOMPARE(SelectedSeries(d->LbxSeries), std::vector<std::string>{"C: foliar"});

        QVERIFY(SelectSeries(series->LbxChooseSeries, QStringLiteral("C: sapwood")));
        QVERIFY(SelectSeries(series->LbxChooseSeries, QStringLiteral("Time")));
        // OK copies the two picks back to the display's list, which is sorted, so "C: sapwood"
        // comes before "Time".
        series->OKBtnClick();
        QCOMPARE(SelectedSeries(d->LbxSeries), (std::vector<std::string>{"C: sapwood", "Time"}));
    }

    void theYAxisDialogAfterAnUpdateIsNotAutomatic() {
        d->DefiningX = false;
        // After init's update the y range is fixed, not automatic. It runs from 0, because the y
        // axis keeps zero in range, to 300, the largest foliar value.
        scale->FormShow();
        QCOMPARE(scale->windowTitle(), QStringLiteral("Dependent Axis"));
        QVERIFY(!scale->CBAuto->isChecked());
        QVERIFY(scale->RbLinear->isChecked());
        QCOMPARE(scale->EdMinValue->text(), QStringLiteral("0"));
        QCOMPARE(scale->EdMaxValue->text(), QStringLiteral("300"));
        // The increment field exists but stays hidden.
        QVERIFY(!scale->EdIncrem->isVisibleTo(scale));

        scale->EdMaxValue->setText(QStringLiteral("500"));
        // setText leaves QLineEdit's modified flag false, so the test sets it as typing would.
        scale->EdMaxValue->setModified(true);
        scale->OKBtnClick();
        QCOMPARE(d->ChOutput->yAxis->range().upper, 500.0);

        // Automatic again: from 0 to the largest value.
        scale->FormShow();
        // With automatic scaling on again, OK recomputes the upper bound from the data: 300, the
        // largest value.
        scale->CBAuto->setChecked(true);
        scale->OKBtnClick();
        QCOMPARE(d->ChOutput->yAxis->range().upper, 300.0);
    }

    void editingAFieldUnchecksAutoScale() {
        // The x axis, Time from day 1 to day 3, is still automatic after init's update.
        d->DefiningX = true;
        scale->FormShow();
        QCOMPARE(scale->windowTitle(), QStringLiteral("Independent Axis"));
        QVERIFY(scale->CBAuto->isChecked());
        QCOMPARE(scale->EdMinValue->text(), QStringLiteral("1"));
        QCOMPARE(scale->EdMaxValue->text(), QStringLiteral("3"));
        // Leaving an unmodified field keeps automatic scaling on.
        scale->EditExit(scale->EdMinValue);  // left unchanged
        QVERIFY(scale->CBAuto->isChecked());
        QTest::keyClicks(scale->EdMinValue, QStringLiteral("0"));  // "10"
        // Typing set the modified flag, so leaving the field now unchecks automatic scaling.
        scale->EditExit(scale->EdMinValue);
        QVERIFY(!scale->CBAuto->isChecked());

        scale->EdMinValue->setText(QStringLiteral("2"));
        // The fixed x range becomes 2 to 3, with the upper bound taken from the field's unchanged
        // 3.
        scale->OKBtnClick();
        QVERIFY(!d->ChOutput->AxisAutomatic(ChartAxis::X));
        QCOMPARE(d->ChOutput->xAxis->range().lower, 2.0);
        QCOMPARE(d->ChOutput->xAxis->range().upper, 3.0);

        // Checking it again before OK restores automatic scaling.
        scale->FormShow();
        // Reopened, the dialog reads the axis as fixed.
        QVERIFY(!scale->CBAuto->isChecked());
        scale->CBAuto->setChecked(true);
        scale->OKBtnClick();
        QVERIFY(d->ChOutput->AxisAutomatic(ChartAxis::X));
        // Automatic scaling puts the lower bound back at the first day, 1.
        QCOMPARE(d->ChOutput->xAxis->range().lower, 1.0);
    }

    void aLogarithmicSwitchSurvivesCancel() {
        // Records which dialog the modal hook received. It is checked against scale after
        // ScaleClick returns.
        QDialog* shown = nullptr;
        OnNextModal([&](QDialog* dialog) {
            shown = dialog;
            // Focus moves only inside the active window.
            scale->activateWindow();
            // Without an active window the dialog is rejected so the test cannot hang. The checks
            // after ScaleClick then fail.
            if (!QTest::qWaitForWindowActive(scale)) return scale->reject();
            scale->RbLogarithmic->setFocus();
            // Checking the logarithmic button applies the type to the axis at once, so the Cancel
            // that follows does not take it back.
            scale->RbLogarithmic->setChecked(true);
            QTest::mouseClick(scale->CancelBtn, Qt::LeftButton);
        });
        // Passing MIScaleY as the sender makes ScaleClick open the dialog for the y axis.
        d->ScaleClick(d->MIScaleY);
        QCOMPARE(shown, static_cast<QDialog*>(scale));
        QVERIFY(!scale->isVisible());
        QVERIFY(d->ChOutput->AxisLogarithmic(ChartAxis::Y));
        QCOMPARE(d->ChOutput->yAxis->scaleType(), QCPAxis::stLogarithmic);
        // Only the y axis changed; the x axis stays linear.
        QVERIFY(!d->ChOutput->AxisLogarithmic(ChartAxis::X));

        // Shown again, the dialog reads the axis as it is now.
        d->DefiningX = false;
        scale->FormShow();
        QVERIFY(scale->RbLogarithmic->isChecked());
        scale->RbLinear->setChecked(true);
        // RGAxisTypeExit applies the linear choice straight away, without OK.
        scale->RGAxisTypeExit();
        QVERIFY(!d->ChOutput->AxisLogarithmic(ChartAxis::Y));
    }

    // The type chosen with the keys and Enter pressed, the focus never leaving the buttons:
    // OK applies the type shown.
    void theKeyboardPathAppliesTheAxisType() {
        // Records the button state right after the arrow key, for the check made after the dialog
        // closes.
        bool logarithmic = false;
        OnNextModal([&](QDialog*) {
            scale->activateWindow();
            if (!QTest::qWaitForWindowActive(scale)) return scale->reject();
            scale->RbLinear->setFocus();
            // The right arrow in a radio group moves both the focus and the check to the next
            // button, RbLogarithmic.
            QTest::keyClick(scale->RbLinear, Qt::Key_Right);
            logarithmic = scale->RbLogarithmic->isChecked();
            QVERIFY(scale->RbLogarithmic->hasFocus());
            QTest::keyClick(scale->RbLogarithmic, Qt::Key_Return);
            // The dialog is rejected only if Return left it open, which keeps a failure from
            // hanging the test.
            if (scale->isVisible()) scale->reject();
        });
        d->ScaleClick(d->MIScaleY);
        QVERIFY(logarithmic);
        QVERIFY(!scale->isVisible());
        QVERIFY(d->ChOutput->AxisLogarithmic(ChartAxis::Y));
    }

    // A long number shows its sign and whole part, not its tail.
    void numberFieldsShowTheStartOfTheNumber() {
        // The false argument gives a fixed y range whose bounds have many digits, longer than the
        // fields show.
        d->ScaleAxis(ChartAxis::Y, false, -13.6587408947601, 250.123456789012);
        d->DefiningX = false;
        scale->FormShow();
        QVERIFY(scale->EdMinValue->text().startsWith(QStringLiteral("-13")));
        // With the cursor at 0, each field is scrolled to its start, so the sign and the whole
        // part stay visible.
        QCOMPARE(scale->EdMinValue->cursorPosition(), 0);
        QCOMPARE(scale->EdMaxValue->cursorPosition(), 0);
    }

    void aBadNumberIsReportedAndTheAxisKept() {
        // Kept to show that the failed OK leaves the range unchanged.
        const QCPRange before = d->ChOutput->yAxis->range();
        OnNextModal([&](QDialog*) {
            scale->EdMinValue->setText(QStringLiteral("abc"));
            scale->EdMinValue->setModified(true);
            // Automatic scaling is switched off so that the typed bounds are read.
            scale->CBAuto->setChecked(false);
            scale->OKBtn->click();
        });
        d->ScaleClick(d->MIScaleY);
        QCOMPARE(msgs->MessageTexts(),
                 std::vector<std::string>{"'abc' is not a valid floating point value"});
        QCOMPARE(d->ChOutput->yAxis->range(), before);
        // After the report, the dialog is not left open.
        QVERIFY(!scale->isVisible());
    }
};

TESMO_UI_TEST_MAIN(ChartDialogsTest)
#include "chartdialogs_test.moc"
