// The state-variable and process tables: filling, the value-only editing, check boxes written
// at once, OK and Cancel with the snapshot, a value that is not a number, the read-only process
// table, colours, and the windows that open the state table.
#include <QAction>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QtTest>

#include "model/catalogue_index.h"
#include "support/ui_fixture.h"
#include "ui/cellgrid.h"
#include "ui/dataform.h"
#include "ui/dataformgrid.h"
#include "ui/localenumbers.h"
#include "ui/mainform.h"
#include "ui/options.h"

using namespace tesmo;
using namespace tesmo::testing;

// Each test starts from a fresh application whose 61 state values are 1.5 times their index, with
// Chw held constant and Nf reset, so every value and mark in the table is known.
class DataFormTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestApp> t;
    // Pointers into the application owned by t. init sets them again for each test.
    TMainForm* main = nullptr;
    TDataForm* form = nullptr;
    CellGrid* grid = nullptr;
    DesktopSession* m = nullptr;
    ScriptedMessages* msgs = nullptr;

    // Shows the state table modally, runs `act` inside it and returns the dialog's result. A
    // window that `act` leaves open is cancelled, so that a failed check cannot hang the test.
    int WithStates(const std::function<void()>& act) {
        // The hook runs while ShowStates holds the form open modally, so act works on the live
        // dialog.
        OnNextModal([&](QDialog* dialog) {
            act();
            // A dialog that act already closed is left alone.
            if (dialog->isVisible()) dialog->reject();
        });
        // ShowStates returns after the hook has run and the dialog has closed, giving
        // QDialog::Accepted or Rejected.
        return form->ShowStates();
    }
    // The model index of a cell, used for its on-screen rectangle and to compare with the current
    // index.
    QModelIndex Index(int row, int column) const { return grid->model()->index(row, column); }
    void ClickCheckBox(int row, int column) {
        // Clicks the centre of the check box that CheckBoxRect finds inside the cell, not the
        // centre of the cell.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                          CheckBoxRect(grid->visualRect(Index(row, column))).center());
    }
    void ClickCell(int row, int column) {
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                          grid->visualRect(Index(row, column)).center());
    }
    QString Text(int row, int column) const { return grid->item(row, column)->text(); }

  private slots:
    // A US English locale makes values show with a dot, as in 4.5, and read " 2.5e2 " as 250.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void init() {
        t = std::make_unique<TestApp>();
        main = t->app.MainForm.get();
        form = t->app.DataForm.get();
        grid = form->AdvStringGrid1;
        m = &t->app.session();
        msgs = t->messages;
        // stat runs from 1 to NumStates and table row r shows stat[r + 1]. So row 0 is Cf at 1.5,
        // row 2 is Chw at 4.5 and row 60 is Jdrs.
        for (int i = 1; i <= m->ModelDef.NumStates; ++i)
            m->stat[i].value = i * 1.5;
        // Chw is row 2 and Nf is row 4. These marks are what the checks on columns 0 and 1 look
        // for.
        m->stat[st::Chw].HoldConstant = true;
        m->stat[st::Nf].Reset = true;
    }
    void cleanup() {
        QVERIFY2(msgs->problems.empty(), Problems(*msgs).c_str());
        t.reset();
    }

    void stateTableShowsEveryStateWithItsMarks() {
        QVERIFY(main->MIStateVariables->isEnabled());
        WithStates([&] {
            QCOMPARE(form->windowTitle(), QStringLiteral("State Variables"));
            QVERIFY(form->isModal());
            QVERIFY(!form->ShowingProcesses());
            // One row for each of the 61 state variables.
            QCOMPARE(grid->rowCount(), 61);
            const QStringList headers = {"HoldConstant?",        "Reset?",
                                         "State Symbol",         "State Variable Name",
                                         "State Variable Value", "State Variable Units"};
            for (int c = 0; c < 6; ++c)
                QCOMPARE(grid->horizontalHeaderItem(c)->text(), headers[c]);
            QVERIFY(grid->horizontalHeader()->font().bold());
            QCOMPARE(Text(0, 2), QStringLiteral("Cf"));
            QCOMPARE(Text(0, 3), QStringLiteral("C: foliar"));
            QCOMPARE(Text(0, 5), QStringLiteral("g C m-2 ground"));
            // Row 2 is state 3, and 3 × 1.5 = 4.5.
            QCOMPARE(Text(2, 4), QStringLiteral("4.5"));
            QVERIFY(form->CheckBoxState(2, 0) && !form->CheckBoxState(2, 1));
            QVERIFY(form->CheckBoxState(4, 1) && !form->CheckBoxState(4, 0));
            // The last row, 60, still carries both check boxes.
            QVERIFY(form->HasCheckBox(60, 0) && form->HasCheckBox(60, 1));
            QCOMPARE(grid->rowHeight(0), 25);
            // The header is as tall as the 25-pixel rows.
            QCOMPARE(grid->horizontalHeader()->height(), grid->rowHeight(0));
            QVERIFY(grid->columnWidth(3) >= 150);
            QVERIFY(form->BtnOK->isVisible() && form->BtnOK->isEnabled());
            QCOMPARE(form->BtnCancel->text(), QStringLiteral("&Cancel"));
            // Only the value column takes the normal background; every other cell is grey.
            const QColor base = form->palette().color(QPalette::Base);
            for (int c = 0; c < 6; ++c)
                QCOMPARE(form->AdvStringGrid1GetCellColor(7, c) == base, c == 4);
            QCOMPARE(form->AdvStringGrid1GetAlignment(0), Qt::AlignHCenter);
            QCOMPARE(form->AdvStringGrid1GetAlignment(1), Qt::AlignHCenter);
            // Only the value column can be selected, and only it is editable.
            QVERIFY(!grid->currentIndex().isValid());  // opened at the left, check boxes in sight
            QCOMPARE(grid->horizontalScrollBar()->value(), 0);
            // Clicks on the symbol and name columns leave no current cell.
            ClickCell(5, 2);
            ClickCell(5, 3);
            QVERIFY(!grid->currentIndex().isValid());
            ClickCell(5, 4);
            QCOMPARE(grid->currentIndex(), Index(5, 4));
            QVERIFY(!(grid->item(5, 3)->flags() & Qt::ItemIsEditable));
        });
    }

    void cancelUndoesATickedResetAndEditedValues() {
        const int result = WithStates([&] {
            ClickCheckBox(2, 1);              // Chw's "Reset?"
            QVERIFY(m->stat[st::Chw].Reset);  // written at once
            ClickCheckBox(2, 0);
            QVERIFY(!m->stat[st::Chw].HoldConstant);
            // The value is set on the item directly, without going through an editor.
            grid->item(0, 4)->setText(QStringLiteral("77"));
            form->BtnCancel->click();
        });
        // Cancel gives Rejected and puts back the marks that were written while the dialog was
        // open.
        QCOMPARE(result, int(QDialog::Rejected));
        QVERIFY(!m->stat[st::Chw].Reset);
        QVERIFY(m->stat[st::Chw].HoldConstant);
        // Row 0's edit to 77 is dropped, and Cf keeps 1 × 1.5.
        QCOMPARE(m->stat[st::Cf].value, 1.5);
        QVERIFY(!m->ParamsModified);
        // Closing the dialog shrinks the grid to 3 rows.
        QCOMPARE(grid->rowCount(), 3);  // ClearGrid
    }

    void closeBoxAndEscapeCancelToo() {
        // Runs once with the close box and once with Escape. Each must undo the Reset ticked on
        // Cf.
        for (bool escape : {false, true}) {
            WithStates([&] {
                ClickCheckBox(0, 1);
                QVERIFY(m->stat[st::Cf].Reset);
                if (escape) {
                    QTest::keyClick(form, Qt::Key_Escape);
                } else {
                    form->close();
                }
            });
            QVERIFY(!m->stat[st::Cf].Reset);
        }
    }

    void okStoresValuesAndMarks() {
        m->OutputCurrent = true;
        const int result = WithStates([&] {
            ClickCheckBox(0, 0);
            // The spaces around the scientific notation are accepted, and OK stores 250.
            grid->item(0, 4)->setText(QStringLiteral(" 2.5e2 "));
            // Typed into the open editor; Enter hands it to the cell and moves down.
            ClickCell(1, 4);
            auto* editor = qobject_cast<QLineEdit*>(grid->indexWidget(Index(1, 4)));
            QVERIFY(editor);
            editor->selectAll();
            QTest::keyClicks(editor, QStringLiteral("-3"));
            QTest::keyClick(editor, Qt::Key_Return);
            // Return commits "-3" to row 1 (Csw) and moves the current cell down to row 2.
            QTRY_COMPARE(grid->currentIndex(), Index(2, 4));
            QVERIFY(form->isVisible());  // Enter did not close the window
            form->BtnOK->click();
        });
        QCOMPARE(result, int(QDialog::Accepted));
        QCOMPARE(m->stat[st::Cf].value, 250.0);
        QVERIFY(m->stat[st::Cf].HoldConstant);
        QCOMPARE(m->stat[st::Csw].value, -3.0);
        // Nf's Reset from init is kept through OK.
        QVERIFY(m->stat[st::Nf].Reset);
        QVERIFY(m->ParamsModified);
        // OK also marks the parameters modified and the output no longer current.
        QVERIFY(!m->OutputCurrent);
        QCOMPARE(grid->rowCount(), 3);
    }

    void okWithoutChangesStillMarksTheParametersModified() {
        QCOMPARE(WithStates([&] { form->BtnOK->click(); }), int(QDialog::Accepted));
        QVERIFY(m->ParamsModified);
        // Jdrs, the last state, keeps 61 × 1.5 = 91.5.
        QCOMPARE(m->stat[st::Jdrs].value, 61 * 1.5);
    }

    void aValueThatIsNotANumberStopsThere() {
        m->OutputCurrent = true;
        WithStates([&] {
            // Valid edits come before and after the bad cell, and a check box is ticked as well.
            grid->item(0, 4)->setText(QStringLiteral("11"));
            ClickCheckBox(1, 0);
            grid->item(3, 4)->setText(QStringLiteral("abc"));
            grid->item(5, 4)->setText(QStringLiteral("99"));
            form->BtnOK->click();
            QVERIFY(form->isVisible());
            // OK stops at the bad cell, makes it current and leaves the dialog open.
            QCOMPARE(grid->currentIndex(), Index(3, 4));
            QCOMPARE(grid->rowCount(), 61);  // not cleared
            form->BtnCancel->click();
        });
        QCOMPARE(msgs->MessageTexts(),
                 std::vector<std::string>{"'abc' is not a valid floating point value"});
        QCOMPARE(msgs->shown[0].kind, MsgKind::Error);
        // After the Cancel, neither flag that a successful OK sets has changed.
        QVERIFY(!m->ParamsModified);
        QVERIFY(m->OutputCurrent);
    }

    void processTableListsTheDerivativesFirstAndIsReadOnly() {
        // proc runs from 1 to 208 and row r shows proc[r + 1]. So proc[1] is row 0 and proc[208]
        // is row 207.
        m->proc[1].value = 0.125;
        m->proc[208].value = -2;
        // ShowProcess shows the form without a modal loop and returns at once.
        form->ShowProcess(nullptr);
        QVERIFY(form->isVisible());
        QVERIFY(!form->isModal());
        QVERIFY(form->ShowingProcesses());
        QCOMPARE(form->windowTitle(), QStringLiteral("Process Variables"));
        QCOMPARE(grid->rowCount(), 208);
        // The Hold and Reset columns are hidden for processes.
        QVERIFY(grid->isColumnHidden(0) && grid->isColumnHidden(1));
        QCOMPARE(grid->horizontalHeaderItem(2)->text(), QStringLiteral("Process Symbol"));
        QCOMPARE(grid->horizontalHeaderItem(5)->text(), QStringLiteral("Process Units"));
        QCOMPARE(Text(0, 2), QStringLiteral("dCfdt"));
        QCOMPARE(Text(0, 4), QStringLiteral("0.125"));
        QCOMPARE(Text(18, 5), QStringLiteral("mm H2Ot-1"));
        // Rows 0 to 60 hold one derivative per state, from dCfdt to dJdrsdt. The other processes
        // start at row 61.
        QCOMPARE(Text(60, 2), QStringLiteral("dJdrsdt"));
        QCOMPARE(Text(61, 2), QStringLiteral("Ta"));
        QCOMPARE(Text(207, 2), QStringLiteral("Qn"));
        QCOMPARE(Text(207, 4), QStringLiteral("-2"));
        QVERIFY(form->BtnOK->isHidden() && !form->BtnOK->isEnabled());
        QCOMPARE(form->BtnCancel->text(), QStringLiteral("&Close"));
        for (int c = 2; c < 6; ++c)
            QVERIFY(form->AdvStringGrid1GetCellColor(100, c) !=
                    form->palette().color(QPalette::Base));
        // Nothing can be selected or edited.
        ClickCell(3, 4);
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {},
                           grid->visualRect(Index(3, 4)).center());
        QVERIFY(!grid->currentIndex().isValid());
        QCOMPARE(grid->indexWidget(Index(3, 4)), nullptr);  // no editor
        QCOMPARE(grid->editTriggers(), QAbstractItemView::NoEditTriggers);

        m->proc[1].value = 4;
        // UpdateProcess refreshes the values in the open window, and 4 is shown as "4".
        form->UpdateProcess();
        QCOMPARE(Text(0, 4), QStringLiteral("4"));
        form->BtnCancel->click();
        QVERIFY(!form->isVisible());

        // The state table comes back with its check-box columns and the current marks.
        m->stat[st::Cr].Reset = true;
        WithStates([&] {
            QVERIFY(!grid->isColumnHidden(0) && !grid->isColumnHidden(1));
            QCOMPARE(grid->rowCount(), 61);
            QVERIFY(form->CheckBoxState(3, 1));
            QVERIFY(form->CheckBoxState(2, 0));
            QVERIFY(form->BtnOK->isVisible());
        });
    }

    void optionsDialogOpensTheStateTable() {
        // Choosing the special run enables the button that opens the state table.
        t->app.FmOptions->RbSpecialRun->click();
        QVERIFY(t->app.FmOptions->BtnOpenStates->isEnabled());
        bool shown = false;
        OnNextModal([&](QDialog* dialog) {
            shown = dialog == form && form->windowTitle() == QStringLiteral("State Variables");
            // Row 6 is Nhw. Its Reset is ticked and kept by OK.
            ClickCheckBox(6, 1);
            form->BtnOK->click();
        });
        t->app.FmOptions->BtnOpenStatesClick();
        QVERIFY(shown);
        QVERIFY(m->stat[st::Nhw].Reset);
    }
};

TESMO_UI_TEST_MAIN(DataFormTest)
#include "dataform_test.moc"
