// The calibration panel and the parameter chooser: choosing parameters for the four slots,
// typing values, the boxes shared with the reload dialog, and calibration runs, down to a whole
// session in the output display as a user goes through it.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QtTest>
#include <filesystem>

#include "model/catalogue_index.h"
#include "support/output_fixture.h"
#include "support/test_support.h"
#include "support/ui_fixture.h"
#include "ui/calibrate.h"
#include "ui/display.h"
#include "ui/mainform.h"
#include "ui/paramlist.h"
#include "ui/progressbar.h"
#include "ui/reloaddlg.h"

using namespace tesmo;
using namespace tesmo::testing;

namespace {

const char* const kAlreadyDisplayed = "That parameter is already displayed";

int Row(const QListWidget* list, const QString& text) {
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->text() == text) return i;
    return -1;
}

std::vector<double> Values(const QCPGraph* graph) {
    std::vector<double> v;
    for (const QCPGraphData& p : *graph->data())
        v.push_back(p.value);
    return v;
}

}  // namespace

class CalibrateTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestApp> t;
    std::unique_ptr<TempDir> dir;
    TMainForm* main = nullptr;
    TFmDisplayData* display = nullptr;
    TCalibratePanel* panel = nullptr;
    TFmParamList* chooser = nullptr;
    TDlgReload* reload = nullptr;
    DesktopSession* m = nullptr;
    ScriptedMessages* msgs = nullptr;
    std::string par, drr, out;

    // Names the three files and a run of ten days, as a user types them.
    void NameFiles() {
        WriteSiteFiles(par, drr, 1, 30);
        NameRunFiles(*main, par, drr, out, 11);
        QVERIFY(main->BtnRun->isEnabled());
    }

    // Opens the chooser from slot k's label; `act` works in it and must close it.
    void FromLabel(int k, std::function<void()> act) {
        bool acted = false;
        OnNextModal([&](QDialog* dialog) {
            QCOMPARE(dialog, static_cast<QDialog*>(chooser));
            acted = true;
            act();
        });
        panel->lblParClick(panel->Label(k));
        QVERIFY(acted);
        QVERIFY(!chooser->isVisible());
    }

    // Chooses `symbol` for slot k with "Select"; a refused choice is left with "Cancel".
    void Choose(int k, const char* symbol) {
        FromLabel(k, [&] {
            chooser->lbParamSymbols->setCurrentRow(
                Row(chooser->lbParamSymbols, QString::fromLatin1(symbol)));
            chooser->btnSelect->click();
            if (chooser->isVisible()) chooser->btnCancel->click();
        });
    }

    // Types a value into slot k's field and leaves it.
    void Type(int k, const QString& text) {
        QLineEdit* field = panel->Field(k);
        field->setText(text);
        field->setModified(true);
        panel->meParExit(field);
    }

  private slots:
    void init() {
        t = std::make_unique<TestApp>();
        dir = std::make_unique<TempDir>();
        main = t->app.MainForm.get();
        display = DisplayOf(t->app);
        panel = CalibratePanelOf(t->app);
        chooser = ParamListOf(t->app);
        reload = ReloadDialogOf(t->app);
        QVERIFY(display && panel && chooser && reload);
        m = &t->app.session();
        msgs = t->messages;
        par = dir->File("site.par");
        drr = dir->File("site.drr");
        out = dir->File("site.out");
    }
    void cleanup() {
        QVERIFY2(msgs->problems.empty(), Problems(*msgs).c_str());
        t.reset();
        dir.reset();
    }

    void chooserListsEveryParameterBySymbolAndByName() {
        QCOMPARE(chooser->windowTitle(), QStringLiteral("Model Parameters"));
        QCOMPARE(chooser->lbParamSymbols->count(), 112);
        QCOMPARE(chooser->lbParamNames->count(), 112);
        for (int i : {1, int(pa::mF), 112}) {
            QCOMPARE(chooser->lbParamSymbols->item(i - 1)->text().toStdString(),
                     std::string(m->par[i].symbol));
            QCOMPARE(chooser->lbParamNames->item(i - 1)->text().toStdString(),
                     std::string(m->par[i].name));
        }
        // Each item also shows its units and present value, as they are when it opens.
        const int mF = int(pa::mF);
        m->par[mF].value = 0.25;
        chooser->show();
        QVERIFY(chooser->lbParamSymbols->item(mF - 1)->toolTip().endsWith(QStringLiteral("0.25")));
        QVERIFY(chooser->lbParamNames->item(mF - 1)
                    ->data(Qt::UserRole + 10)
                    .toString()
                    .startsWith(QString::fromUtf8(m->par[mF].symbol.data(),
                                                  qsizetype(m->par[mF].symbol.size()))));
        chooser->hide();
        QCOMPARE(chooser->SelectedIndex(), 0);
        QVERIFY(!chooser->lbParamSymbols->isHidden());
        QVERIFY(chooser->lbParamNames->isHidden());
        chooser->rbParameterName->click();
        QVERIFY(chooser->lbParamSymbols->isHidden());
        QVERIFY(!chooser->lbParamNames->isHidden());
        chooser->rbParameterSymbol->click();
        QVERIFY(!chooser->lbParamSymbols->isHidden());
        QVERIFY(chooser->lbParamNames->isHidden());

        for (int k = 1; k <= 4; ++k) {
            QCOMPARE(panel->Label(k)->text(), QStringLiteral("Parameter %1").arg(k));
            QVERIFY(!panel->Field(k)->isEnabled());
        }
        QVERIFY(panel->cbParams->isChecked() && panel->cbState->isChecked());
    }

    void aParameterShownInAnotherSlotIsRefused() {
        NameFiles();
        Choose(1, "mF");
        QCOMPARE(panel->Label(1)->text(), QStringLiteral("mF"));
        QCOMPARE(panel->Field(1)->text(), QStringLiteral("50"));
        QVERIFY(panel->Field(1)->isEnabled());
        QVERIFY(msgs->shown.empty());

        Choose(2, "mF");
        QCOMPARE(msgs->MessageTexts(), std::vector<std::string>{kAlreadyDisplayed});
        QCOMPARE(msgs->shown[0].kind, MsgKind::Warning);
        QCOMPARE(panel->Label(2)->text(), QStringLiteral("Parameter 2"));
        QVERIFY(!panel->Field(2)->isEnabled());

        msgs->Clear();
        Choose(1, "mF");
        QVERIFY(msgs->shown.empty());
        QCOMPARE(panel->Label(1)->text(), QStringLiteral("mF"));
    }

    // A slot that was given a parameter opens the chooser on it; a new slot opens on the
    // chooser's last selection.
    void reopeningASlotSelectsItsParameter() {
        Choose(1, "mF");
        Choose(2, "aNf");
        int symbolRow = -1, nameRow = -1;
        FromLabel(1, [&] {
            symbolRow = chooser->lbParamSymbols->currentRow();
            nameRow = chooser->lbParamNames->currentRow();
            chooser->btnCancel->click();
        });
        QCOMPARE(symbolRow, pa::mF - 1);
        QCOMPARE(nameRow, pa::mF - 1);
        FromLabel(3, [&] {
            symbolRow = chooser->lbParamSymbols->currentRow();
            chooser->btnCancel->click();
        });
        QCOMPARE(symbolRow, pa::mF - 1);
        QCOMPARE(panel->Label(3)->text(), QStringLiteral("Parameter 3"));
    }

    void aSlotOutsideOneToFourIsReported() {
        chooser->Slot = 5;
        OnNextModal([&](QDialog*) { chooser->btnSelect->click(); });
        chooser->exec();
        QVERIFY(!chooser->isVisible());
        QCOMPARE(msgs->MessageTexts(),
                 std::vector<std::string>{"There`s a problem with the selection of a parameter"});
        QCOMPARE(msgs->shown[0].kind, MsgKind::Information);
        for (int k = 1; k <= 4; ++k)
            QCOMPARE(panel->Label(k)->text(), QStringLiteral("Parameter %1").arg(k));
    }

    void doubleClickingANameChoosesThatParameter() {
        m->par[pa::aNf].value = 1.5;
        FromLabel(2, [&] {
            chooser->rbParameterName->click();
            QListWidget* names = chooser->lbParamNames;
            QListWidgetItem* item = names->item(pa::aNf - 1);
            names->scrollToItem(item);
            const QPoint at = names->visualItemRect(item).center();
            QTest::mouseClick(names->viewport(), Qt::LeftButton, {}, at);
            QCOMPARE(chooser->lbParamSymbols->currentRow(), pa::aNf - 1);
            QTest::mouseDClick(names->viewport(), Qt::LeftButton, {}, at);
            if (chooser->isVisible()) chooser->btnCancel->click();
        });
        QCOMPARE(panel->Label(2)->text(), QStringLiteral("aNf"));
        QCOMPARE(panel->Field(2)->text(), QStringLiteral("1.5"));
        chooser->rbParameterSymbol->click();
    }

    void aTypedValueGoesIntoTheTableAndANonNumberIsRefused() {
        NameFiles();
        Choose(1, "mF");
        Type(1, QStringLiteral("75.5"));
        QCOMPARE(m->par[pa::mF].value, 75.5);
        // The value differs from the file's now, so leaving the program asks about it.
        QVERIFY(m->ParamsModified);
        QVERIFY(msgs->shown.empty());

        Type(1, QStringLiteral("lots"));
        QCOMPARE(msgs->MessageTexts(), std::vector<std::string>{"Please choose a number"});
        QCOMPARE(msgs->shown[0].kind, MsgKind::Warning);
        QCOMPARE(m->par[pa::mF].value, 75.5);
        QCOMPARE(panel->Field(1)->text(), QStringLiteral("75.5"));

        // A field left unchanged writes nothing back, not even its rounded text.
        m->par[pa::mF].value = 1.0 / 3.0;
        panel->refreshMeParCalibrate();
        QCOMPARE(panel->Field(1)->text(), QStringLiteral("0.333333333333333"));
        panel->meParExit(panel->Field(1));
        QCOMPARE(m->par[pa::mF].value, 1.0 / 3.0);
    }

    void theBoxesAgreeWithTheReloadDialogBothWays() {
        panel->cbParams->click();
        QVERIFY(!reload->CbParams->isChecked());
        QVERIFY(reload->CbState->isChecked());
        reload->CbState->click();
        QVERIFY(!panel->cbState->isChecked());
        QVERIFY(!panel->cbParams->isChecked());
        reload->CbParams->click();
        panel->cbState->click();
        QVERIFY(panel->cbParams->isChecked() && panel->cbState->isChecked());
        QVERIFY(reload->CbParams->isChecked() && reload->CbState->isChecked());
    }

    // With "Parameters" checked a typed value gives way to the file's before the run; without
    // it the run uses the typed value. Compared on the output files.
    void theRunStartsFromWhatTheBoxesSay() {
        NameFiles();
        Choose(1, "mF");
        panel->BtnRunCalibrate->click();
        QVERIFY2(msgs->shown.empty(), Problems(*msgs).c_str());
        const std::string fileValues = ReadBytes(out);
        QCOMPARE(display->Table().RowCount(), 11);
        QVERIFY(m->OutputCurrent);

        Type(1, QStringLiteral("25"));
        panel->BtnRunCalibrate->click();
        QCOMPARE(m->par[pa::mF].value, 50.0);
        QCOMPARE(ReadBytes(out), fileValues);
        // The fields show the stored values again at the next "Update Chart".
        QCOMPARE(panel->Field(1)->text(), QStringLiteral("25"));
        display->BtnUpdateChartClick();
        QCOMPARE(panel->Field(1)->text(), QStringLiteral("50"));

        panel->cbParams->click();
        Type(1, QStringLiteral("25"));
        panel->BtnRunCalibrate->click();
        QCOMPARE(m->par[pa::mF].value, 25.0);
        QVERIFY(ReadBytes(out) != fileValues);
        // Leaf area is foliage carbon over its density, here from the first row on.
        const int lai = display->FindSeriesColumn("Leaf Area Index");
        QVERIFY(lai > 0);
        QCOMPARE(display->Table().Value(0, lai), 220.0 / 25.0);
        QVERIFY(msgs->shown.empty());
    }

    // The states come back from the file before every run while "States" is checked.
    void eachRunStartsFromTheFilesStatesWhileStatesIsChecked() {
        NameFiles();
        panel->cbParams->click();
        panel->BtnRunCalibrate->click();
        QVERIFY(m->stat[st::Cf].value != 220.0);  // the run moved the states on
        const std::string first = ReadBytes(out);
        panel->BtnRunCalibrate->click();
        QCOMPARE(ReadBytes(out), first);

        panel->cbState->click();
        panel->BtnRunCalibrate->click();
        QVERIFY(ReadBytes(out) != first);
    }

    void aReloadThatFailsStopsBeforeTheRun() {
        NameFiles();
        Choose(1, "mF");
        Type(1, QStringLiteral("30"));
        std::filesystem::remove(par);
        panel->BtnRunCalibrate->click();
        QCOMPARE(msgs->shown.size(), std::size_t(1));
        QCOMPARE(msgs->shown[0].kind, MsgKind::Error);
        QVERIFY(msgs->shown[0].text.find("File not found") != std::string::npos);
        QVERIFY(!std::filesystem::exists(out));
        QCOMPARE(m->par[pa::mF].value, 30.0);
    }

    // The progress window's "Cancel" takes clicks while the (modal) output display waits.
    void aCalibrationRunCanBeCancelled() {
        NameFiles();
        main->BtnRunClick();
        // Long enough that the run is still going when its window is on the screen.
        main->MEStopTime->setText(QStringLiteral("30000"));
        main->MEStopTime->setModified(true);
        main->MEStopTimeExit();
        display->OutputFileName = out;
        msgs->Answer(MsgResult::Yes);
        bool clicked = false;
        // Clicks "Cancel" once the progress window is on the screen (the GUI thread serves its
        // events while the run goes on its worker), through the window system, which holds
        // back input to windows that a modal window blocks.
        std::function<void()> clickCancel = [&] {
            TFmProgress* progress = t->app.FmProgress.get();
            QWindow* window = progress->windowHandle();
            if (!window || !window->isExposed()) {
                QTimer::singleShot(0, clickCancel);
                return;
            }
            const QPoint at =
                progress->BtnCancel->mapTo(progress, progress->BtnCancel->rect().center());
            QTest::mouseClick(window, Qt::LeftButton, {}, at);
            clicked = true;
        };
        OnNextModal([&](QDialog* dialog) {
            QCOMPARE(dialog, static_cast<QDialog*>(display));
            QTimer::singleShot(0, clickCancel);
            panel->BtnRunCalibrate->click();
            display->BtnCloseDisplay->click();
        });
        display->ShowModal(false);
        QVERIFY(clicked);
        // Then, perhaps, where the 30 days of driver data ended.
        QCOMPARE(msgs->MessageTexts().front(), "Are you sure you want to abort this run?");
        QVERIFY(display->Table().RowCount() < 30000);
    }

    // A user's session: two parameters on the panel, "Parameters" unchecked, one value
    // changed, Run, Update Chart, and the curve has moved.
    void aCalibrationSessionMovesTheCurve() {
        NameFiles();
        main->show();
        QVERIFY(QTest::qWaitForWindowExposed(main));
        main->BtnRun->click();
        QVERIFY(main->MIChart->isEnabled());

        std::vector<double> before, after;
        QString field1, label1, label2;
        bool reloadParams = true;
        OnNextModal([&](QDialog* dialog) {
            // Closes the display also when a check below fails.
            const auto close = qScopeGuard([&] {
                if (display->isVisible()) display->BtnCloseDisplay->click();
            });
            QCOMPARE(dialog, static_cast<QDialog*>(display));
            display->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(display));
            QVERIFY(panel->isVisible());
            // Anchored to the chart's bottom right.
            const QRect onChart = panel->geometry();
            QVERIFY(display->ChOutput->rect().contains(onChart));
            QVERIFY(display->ChOutput->width() - onChart.right() < 140);
            QVERIFY(display->ChOutput->height() - onChart.bottom() < 20);

            QVERIFY(SelectSeries(display->LbxSeries, QStringLiteral("Leaf Area Index")));
            QTest::mouseClick(display->BtnUpdateChart, Qt::LeftButton);
            before = Values(display->ChOutput->Series(1));

            for (auto [k, symbol] : {std::pair{1, "mF"}, std::pair{2, "aNf"}}) {
                OnNextModal([&, symbol = symbol](QDialog*) {
                    chooser->lbParamSymbols->setCurrentRow(
                        Row(chooser->lbParamSymbols, QString::fromLatin1(symbol)));
                    QTest::mouseClick(chooser->btnSelect, Qt::LeftButton);
                });
                QTest::mouseClick(panel->Label(k), Qt::LeftButton);
            }
            QTest::mouseClick(panel->cbParams, Qt::LeftButton);

            // Back in the display, as a click there makes it active again.
            display->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(display));
            QLineEdit* field = panel->Field(1);
            QTest::mouseClick(field, Qt::LeftButton);
            QVERIFY(field->hasFocus());
            field->selectAll();
            QTest::keyClicks(field, QStringLiteral("100"));
            QTest::mouseClick(panel->BtnRunCalibrate, Qt::LeftButton);
            QTest::mouseClick(display->BtnUpdateChart, Qt::LeftButton);
            after = Values(display->ChOutput->Series(1));
            field1 = field->text();
            label1 = panel->Label(1)->text();
            label2 = panel->Label(2)->text();
            reloadParams = reload->CbParams->isChecked();
        });
        main->MIChart->trigger();

        QVERIFY2(msgs->shown.empty(), Problems(*msgs).c_str());
        QCOMPARE(label1, QStringLiteral("mF"));
        QCOMPARE(label2, QStringLiteral("aNf"));
        QCOMPARE(field1, QStringLiteral("100"));
        QVERIFY(!reloadParams);
        QCOMPARE(m->par[pa::mF].value, 100.0);
        QCOMPARE(before.size(), std::size_t(11));
        QCOMPARE(after.size(), std::size_t(11));
        // Twice the foliage density, half the leaf area.
        QVERIFY(std::abs(after[0] - before[0] / 2) < 0.01 * before[0]);
    }
};

TESMO_UI_TEST_MAIN(CalibrateTest)
#include "calibrate_test.moc"
