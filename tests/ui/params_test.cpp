// The parameter editor: its 53 coloured pages, the value-only grid, the process calculation and
// its warnings, applying values with the one-time confirmation, Cancel and OK, a cell that is
// not a number, the process table beside it, and its menu item in the main window.
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWindow>
#include <QtTest>

#include "model/catalogue_index.h"
#include "model/symbols.h"
#include "support/realistic_site.h"
#include "support/test_support.h"
#include "support/ui_fixture.h"
#include "ui/bkpagecontrol.h"
#include "ui/bktabsheet.h"
#include "ui/cellgrid.h"
#include "ui/dataform.h"
#include "ui/localenumbers.h"
#include "ui/mainform.h"
#include "ui/params.h"

using namespace tesmo;
using namespace tesmo::testing;

// Each slot drives the parameter editor, the process table and the main window through one TestApp
// built fresh in init().
class ParameterEditorTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestApp> t;
    std::unique_ptr<TempDir> dir;
    // The raw pointers below are borrowed from the TestApp and are reset together with it in each
    // init().
    TMainForm* main = nullptr;
    TFmParameter* fm = nullptr;
    TDataForm* table = nullptr;
    DesktopSession* m = nullptr;
    ScriptedMessages* msgs = nullptr;

    // A realistic site named in the main window: parameter file read, driver file days 1-3.
    void NameSite(int badDay = 0) {
        // `badDay` is passed on to WriteSiteFiles; the data rows use 1 to put a bad driver row at
        // the calculation day.
        const std::string par = dir->File("site.par");
        const std::string drr = dir->File("site.drr");
        WriteSiteFiles(par, drr, 1, 3, badDay);
        main->ParamBox->setText(QString::fromStdString(par));
        // The files are chosen through the main window's boxes, as a user would choose them.
        // Afterwards neither may be flagged as new.
        main->ChooseParamFile(main->ParamBox);
        main->DriverBox->setText(QString::fromStdString(drr));
        main->ChooseDriver(main->DriverBox);
        QVERIFY(!m->NewParamFile && !m->NewDriverFile);
        // Messages raised while naming the site are cleared, so each test sees only its own.
        msgs->Clear();
    }
    CellGrid* Grid(int page) const { return fm->Page(page)->Grid; }
    // Column 2 is the value column; column 0 holds the symbol, 1 the description and 3 the units.
    QString ValueCell(int page, int row) const { return Grid(page)->item(row, 2)->text(); }
    void TypeValue(int page, int row, const QString& text) {
        Grid(page)->item(row, 2)->setText(text);
    }
    // The page of a process, by its process entry.
    int PageOf(int process) const {
        // A linear scan over the pages; it returns -1 when no page belongs to `process`.
        for (int k = 0; k < fm->PageControl->PageCount(); ++k)
            if (fm->ProcessOfPage(k) == process) return k;
        return -1;
    }

  private slots:
    // An English (US) default locale makes the expected number text, such as "42.5", independent
    // of the machine.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void init() {
        t = std::make_unique<TestApp>();
        dir = std::make_unique<TempDir>();
        main = t->app.MainForm.get();
        fm = t->app.FmParameter.get();
        table = t->app.DataForm.get();
        m = &t->app.session();
        msgs = t->messages;
    }
    void cleanup() {
        QVERIFY2(msgs->problems.empty(), Problems(*msgs).c_str());
        // Every scripted answer must have been used up, so a dialog that a test expected but never
        // appeared also fails.
        QVERIFY(msgs->ScriptUsedUp());
        t.reset();
        dir.reset();
        // The default locale is restored because valuesFollowTheUsersLocale switches it to German.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }

    void onePagePerProcessWithParametersColouredByCategory() {
        QVERIFY(fm->PageControl->MultiLine());
        QCOMPARE(fm->PageControl->TabWidth(), FixedTabWidth(fm->font()));
        QCOMPARE(fm->PageControl->PageCount(), 53);

        TbkTabSheet* first = fm->Page(0);
        // The first page belongs to the day-length process, whose single parameter is the
        // latitude.
        QCOMPARE(fm->ProcessOfPage(0), int(pr::Hd));
        QCOMPARE(first->Caption(), QStringLiteral("Day length"));
        QCOMPARE(first->Label2->text(), QStringLiteral("Hd"));
        QCOMPARE(first->Label3->text(), QStringLiteral("hours"));
        QCOMPARE(first->TabColor(), QColor(192, 192, 192));
        QCOMPARE(first->TabFontColor(), QColor(Qt::black));
        QCOMPARE(first->Grid->rowCount(), 1);
        QCOMPARE(first->Grid->item(0, 0)->text(), QStringLiteral("Deltad"));
        QCOMPARE(first->Grid->item(0, 1)->text(), QStringLiteral("latitude"));
        QCOMPARE(first->Grid->item(0, 3)->text(), QStringLiteral("degrees"));
        QCOMPARE(fm->PageControl->ActivePage(), first);

        // Tab and text colours are indexed by the process's Category, so the expected categories
        // run from 0 to 4.
        const QColor tabs[] = {QColor(0, 128, 0), QColor(0, 128, 128), QColor(128, 0, 0),
                               QColor(0, 0, 128), QColor(192, 192, 192)};
        const QColor texts[] = {Qt::white, Qt::white, Qt::white, Qt::white, Qt::black};
        // The grids hold every parameter once, in table order, each under its own process.
        int next = 1;
        for (int k = 0; k < 53; ++k) {
            const int i = fm->ProcessOfPage(k);
            const Tprocessvariable& p = m->proc[i];
            QVERIFY(p.NumParams > 0);
            QCOMPARE(fm->Page(k)->TabColor(), tabs[p.Category]);
            QCOMPARE(fm->Page(k)->TabFontColor(), texts[p.Category]);
            // ParCount(i) + 1 must equal `next`, meaning each process's parameters start right
            // after the previous page's.
            QCOMPARE(ParCount(i) + 1, next);
            QCOMPARE(Grid(k)->rowCount(), p.NumParams);
            for (int j = 0; j < p.NumParams; ++j, ++next) {
                QCOMPARE(Grid(k)->item(j, 0)->text().toStdString(),
                         std::string(m->par[next].symbol));
            }
        }
        // Together the 53 pages hold 112 parameters.
        QCOMPARE(next - 1, 112);
    }

    void onlyTheValueColumnCanBeSelected() {
        const int k = PageOf(pr::Pf);  // six parameters
        fm->show();
        fm->PageControl->SetActivePage(fm->Page(k));
        CellGrid* grid = Grid(k);
        QCOMPARE(grid->currentRow(), 0);
        QCOMPARE(grid->currentColumn(), 2);
        // Clicks the centre of a cell, as the mouse would.
        const auto click = [&](int row, int column) {
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                              grid->visualRect(grid->model()->index(row, column)).center());
        };
        // Clicks on the symbol, description and units columns leave the current cell at row 0 of
        // the value column.
        click(3, 0);
        click(4, 1);
        click(2, 3);
        QCOMPARE(grid->currentRow(), 0);
        QCOMPARE(grid->currentColumn(), 2);
        click(3, 2);
        QCOMPARE(grid->currentRow(), 3);
        QCOMPARE(grid->currentColumn(), 2);
        // The description cell of the row just chosen is also not editable.
        QVERIFY(!(grid->item(3, 1)->flags() & Qt::ItemIsEditable));
        fm->reject();
    }

    void showCalculatesTheProcessesAtTheCalculationTime() {
        NameSite();
        fm->show();
        QVERIFY(msgs->shown.empty());
        QCOMPARE(fm->windowTitle(), QStringLiteral("Parameters - File: ") +
                                        QString::fromStdString(dir->File("site.par")));
        QVERIFY(m->proc[pr::Hd].value > 8);  // a winter day (day 1) at 42.5 degrees north
        // Label1 shows the calculated process value to 5 digits.
        QCOMPARE(fm->Page(0)->Label1->text(), ShowNumber(m->proc[pr::Hd].value, 5));
        QCOMPARE(ValueCell(0, 0), QStringLiteral("42.5"));
        fm->reject();
    }

    void updateAsksOnceAndTurnsCancelIntoClose() {
        NameSite();
        fm->show();
        fm->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(fm));
        const double dayLength = m->proc[pr::Hd].value;
        // Typed into the open editor: Update hands it to the cell first.
        Grid(0)->setFocus();
        Grid(0)->SelectCell(0, 2);
        auto* editor = qobject_cast<QLineEdit*>(Grid(0)->indexWidget(Grid(0)->currentIndex()));
        QVERIFY(editor);
        editor->selectAll();
        QTest::keyClicks(editor, QStringLiteral("60"));

        // The answer is scripted before the click, since the confirmation is answered from the
        // script when it appears.
        msgs->Answer(MsgResult::Ok);
        fm->BtnUpdateProc->click();
        QCOMPARE(msgs->MessageTexts(),
                 std::vector<std::string>{
                     "Previous parameter values will be lost if you proceed. Continue?"});
        QCOMPARE(msgs->shown[0].kind, MsgKind::Warning);
        QCOMPARE(msgs->shown[0].buttons, MsgButtons::OkCancel);
        QCOMPARE(m->par[pa::Deltad].value, 60.0);
        QVERIFY(m->ParamsModified);
        QVERIFY(fm->Applied());
        // Once values are applied, Cancel becomes Close, because they can no longer be undone.
        QCOMPARE(fm->BtnClose->text(), QStringLiteral("&Close"));
        QVERIFY(m->proc[pr::Hd].value < dayLength);  // shorter winter days further north
        QCOMPARE(fm->Page(0)->Label1->text(), ShowNumber(m->proc[pr::Hd].value, 5));

        TypeValue(0, 0, QStringLiteral("50"));
        // The confirmation is asked only once per showing, so the message count stays at 1.
        fm->BtnUpdateProc->click();  // no second question
        QCOMPARE(msgs->shown.size(), std::size_t(1));
        QCOMPARE(m->par[pa::Deltad].value, 50.0);

        fm->BtnClose->click();
        QVERIFY(!fm->isVisible());
        QCOMPARE(m->par[pa::Deltad].value, 50.0);  // applied values stay
        // Showing the editor again resets Applied and the button text, so the next Update asks
        // again.
        fm->show();                                // a fresh showing asks again
        QCOMPARE(fm->BtnClose->text(), QStringLiteral("&Cancel"));
        QVERIFY(!fm->Applied());
        msgs->Answer(MsgResult::Cancel);
        fm->BtnUpdateProc->click();
        QCOMPARE(msgs->shown.size(), std::size_t(2));
        fm->reject();
    }

    void decliningLeavesEverythingAsItWas() {
        NameSite();
        fm->show();
        // The tables are copied by value, and memcmp then compares them byte for byte; any change
        // at all fails.
        const ParameterTable parameters = m->par;
        const ProcessTable processes = m->proc;
        TypeValue(0, 0, QStringLiteral("10"));
        msgs->Answer(MsgResult::Cancel);
        fm->BtnUpdateProc->click();
        msgs->Answer(MsgResult::Cancel);
        // Show All asks the same question; declining it also leaves the process table hidden.
        fm->BtnShowAllProcess->click();
        QCOMPARE(msgs->shown.size(), std::size_t(2));
        QVERIFY(memcmp(&parameters, &m->par, sizeof parameters) == 0);
        QVERIFY(memcmp(&processes, &m->proc, sizeof processes) == 0);
        QCOMPARE(fm->BtnClose->text(), QStringLiteral("&Cancel"));
        QVERIFY(!m->ParamsModified);
        QVERIFY(!table->isVisible());
        fm->reject();
    }

    void reopeningAfterCancelShowsTheTablesValues() {
        m->par[pa::Deltad].value = 12.25;
        fm->show();
        TypeValue(0, 0, QStringLiteral("999"));
        // Cancel discards the typed 999, and the next showing refills the cells from the table.
        fm->BtnClose->click();
        QCOMPARE(m->par[pa::Deltad].value, 12.25);
        QVERIFY(!m->ParamsModified);
        fm->show();
        QCOMPARE(ValueCell(0, 0), QStringLiteral("12.25"));
        fm->reject();
    }

    void withoutDriverFileValuesAreStillStored() {
        fm->show();
        const std::string warning = "No Driver File. Process values will not be calculated.";
        QCOMPARE(msgs->MessageTexts(), std::vector<std::string>{warning});
        QCOMPARE(msgs->shown[0].kind, MsgKind::Warning);
        TypeValue(0, 0, QStringLiteral("33"));
        msgs->Answer(MsgResult::Ok);
        fm->BtnUpdateProc->click();
        QCOMPARE(m->par[pa::Deltad].value, 33.0);
        // Three messages appear: the warning on showing, the confirmation, and the same warning
        // again after Update.
        QCOMPARE(msgs->MessageTexts().size(), std::size_t(3));
        QCOMPARE(msgs->MessageTexts().back(), warning);
        fm->reject();
    }

    void calculationFailuresAndNewFiles_data() {
        QTest::addColumn<int>("badDay");          // a bad driver row at the calculation time
        QTest::addColumn<bool>("missingFile");    // the driver file named does not exist
        QTest::addColumn<bool>("newDriverFile");  // the driver file was just created
        QTest::addColumn<QStringList>("messages");
        const QString invalid =
            QStringLiteral("Invalid Parameter. Process values will not be calculated.");
        // A bad driver row on day 1, the calculation day, gives only the invalid-parameter
        // warning.
        QTest::newRow("bad driver row") << 1 << false << false << QStringList{invalid};
        QTest::newRow("missing driver file")
            << 0 << true << false
            << QStringList{QStringLiteral("Cannot read driver file. File does not exist."),
                           invalid};
        // A newly created driver file skips the calculation without any message.
        QTest::newRow("new driver file") << 0 << false << true << QStringList{};
    }
    void calculationFailuresAndNewFiles() {
        QFETCH(int, badDay);
        QFETCH(bool, missingFile);
        QFETCH(bool, newDriverFile);
        QFETCH(QStringList, messages);
        NameSite(badDay);
        if (missingFile) m->DriverFileName = dir->File("gone.drr");
        m->NewDriverFile = newDriverFile;
        // The calculation fails or is skipped in every case, so Label1 must still show this preset
        // 7.5.
        m->proc[pr::Hd].value = 7.5;
        fm->show();
        QStringList shown;
        for (const std::string& text : msgs->MessageTexts())
            shown << QString::fromStdString(text);
        QCOMPARE(shown, messages);
        // The pages are filled all the same, with what the table holds.
        QCOMPARE(fm->Page(0)->Label1->text(), QStringLiteral("7.5"));
        QCOMPARE(ValueCell(0, 0), QStringLiteral("42.5"));
        fm->reject();
    }

    void aCellThatIsNotANumberStopsThereAndStaysSelected() {
        const int k = PageOf(pr::Pf);
        // Since ParCount + 1 is Pf's first entry, `first + 3` is its third parameter, the one in
        // grid row 2.
        const int first = ParCount(pr::Pf);
        m->par[first + 3].value = 4;
        m->par[pa::aNtri].value = 6;
        fm->show();
        msgs->Clear();  // no driver file
        // Spaces around the text and an exponent are accepted: " 1.5E1 " is stored as 15.
        TypeValue(0, 0, QStringLiteral(" 1.5E1 "));
        TypeValue(k, 2, QStringLiteral("abc"));
        TypeValue(fm->PageControl->PageCount() - 1, 0, QStringLiteral("7"));  // aNtri
        // OK applies the cells page by page and stops at the first bad cell. Cells before it
        // (Deltad) are stored, cells after it (aNtri) are not, and ParamsModified stays false.
        fm->BtnOK->click();
        QCOMPARE(msgs->MessageTexts(),
                 std::vector<std::string>{"'abc' is not a valid floating point value"});
        QCOMPARE(msgs->shown[0].kind, MsgKind::Error);
        QVERIFY(fm->isVisible());
        QCOMPARE(fm->PageControl->ActivePage(), fm->Page(k));
        QCOMPARE(Grid(k)->currentRow(), 2);
        QCOMPARE(Grid(k)->currentColumn(), 2);
        QCOMPARE(m->par[pa::Deltad].value, 15.0);  // before the bad cell: applied
        QCOMPARE(m->par[first + 3].value, 4.0);
        QCOMPARE(m->par[pa::aNtri].value, 6.0);  // after it: not
        QVERIFY(!m->ParamsModified);

        // With the cell fixed, OK stores the rest and accepts the dialog.
        TypeValue(k, 2, QStringLiteral("2"));
        fm->BtnOK->click();
        QVERIFY(!fm->isVisible());
        QCOMPARE(fm->result(), int(QDialog::Accepted));
        QCOMPARE(m->par[first + 3].value, 2.0);
        QCOMPARE(m->par[pa::aNtri].value, 7.0);
        QVERIFY(m->ParamsModified);
    }

    void valuesFollowTheUsersLocale() {
        // Under the German locale, the cells show and read a decimal comma.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        m->par[pa::Deltad].value = 42.5;
        fm->show();
        QCOMPARE(ValueCell(0, 0), QStringLiteral("42,5"));
        TypeValue(0, 0, QStringLiteral("0,25"));
        fm->BtnOK->click();
        QCOMPARE(m->par[pa::Deltad].value, 0.25);
    }

    void showAllProcessesOpensTheProcessTableBesideTheEditor() {
        NameSite();
        fm->show();
        msgs->Answer(MsgResult::Ok);
        fm->BtnShowAllProcess->click();
        QVERIFY(table->isVisible());
        QVERIFY(table->ShowingProcesses());
        QVERIFY(!table->isModal());
        // Usable beside the modal editor: a window of its own, kept above the editor.
        QCOMPARE(table->windowHandle()->transientParent(), fm->windowHandle());
        // Process entries start at 1 while grid rows start at 0. Column 4 holds the value.
        const int hdRow = pr::Hd - 1;
        QCOMPARE(table->AdvStringGrid1->item(hdRow, 4)->text(), ShowNumber(m->proc[pr::Hd].value));

        TypeValue(0, 0, QStringLiteral("20"));
        // Update refreshes the table while it stays open, without asking again.
        fm->BtnUpdateProc->click();  // refreshes the open table
        QCOMPARE(msgs->shown.size(), std::size_t(1));
        QCOMPARE(table->AdvStringGrid1->item(hdRow, 4)->text(), ShowNumber(m->proc[pr::Hd].value));

        // OK closes the process table along with the editor.
        fm->BtnOK->click();
        QVERIFY(!fm->isVisible());
        QVERIFY(!table->isVisible());
        QCOMPARE(m->par[pa::Deltad].value, 20.0);
    }

    void menuItemOpensTheEditorModally() {
        QVERIFY(main->MIParameters->isEnabled());
        // The Close pass keeps OutputCurrent set, while the OK pass clears it.
        for (bool ok : {false, true}) {
            m->OutputCurrent = true;
            bool modal = false;
            // The callback runs once the next modal dialog opens; it checks that the dialog is the
            // editor, then closes it.
            OnNextModal([&](QDialog* dialog) {
                modal = dialog == fm;
                (ok ? fm->BtnOK : fm->BtnClose)->click();
            });
            main->MIParameters->trigger();
            QVERIFY(modal);
            QCOMPARE(m->OutputCurrent, !ok);
        }
        // No driver file is named, so each of the two showings warns once.
        QCOMPARE(msgs->MessageTexts().size(), std::size_t(2));  // no driver file, twice
    }
};

TESMO_UI_TEST_MAIN(ParameterEditorTest)
#include "params_test.moc"
