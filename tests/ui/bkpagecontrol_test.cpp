// The coloured page control: the pages and the active page, hidden tabs, PageIndex and its
// error, removing pages, Ctrl+Tab cycling, clicks on tabs, the rows of tabs and their colours.
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QPainter>
#include <QtTest>
#include <memory>

#include "model/exceptions.h"
#include "support/ui_fixture.h"
#include "ui/bkpagecontrol.h"
#include "ui/bktabbar.h"
#include "ui/bktabsheet.h"
#include "ui/cellgrid.h"

using namespace tesmo;

class PageControlTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QWidget> window;
    // Owned by window through Qt parenting, so resetting window deletes the control and its
    // sheets.
    TbkPageControl* control = nullptr;
    std::vector<TbkTabSheet*> sheets;

    // Each call builds a new window, a multi-line control with fixed-width tabs, and `count`
    // sheets captioned "Page 0", "Page 1", and so on. Replacing window deletes the previous test's
    // widgets.
    void MakePages(int count, int tabWidth = 100, QSize size = QSize(450, 300)) {
        window = std::make_unique<QWidget>();
        control = new TbkPageControl(window.get());
        control->SetMultiLine(true);
        control->SetTabWidth(tabWidth);
        control->setGeometry(QRect(QPoint(0, 0), size));
        window->resize(size);
        sheets.clear();
        for (int i = 0; i < count; ++i) {
            auto* sheet = new TbkTabSheet(control);
            // The control is only the sheet's Qt parent until SetPageControl adds the sheet to the
            // control's pages.
            sheet->SetPageControl(control);
            sheet->SetCaption(QStringLiteral("Page %1").arg(i));
            sheets.push_back(sheet);
        }
    }
    // The colour well inside tab `tab`, away from its caption and its focus frame.
    QColor InsideTab(const QImage& image, int tab) const {
        const QRect r = control->TabRect(tab);
        // Five pixels in from the right edge and three up from the bottom.
        return image.pixelColor(r.right() - 5, r.bottom() - 3);
    }
    QImage Picture() const { return control->grab().toImage(); }

  private slots:
    // Runs after every test. The sheets go with the window, and MakePages refills the sheets
    // vector.
    void cleanup() {
        window.reset();
        control = nullptr;
    }

    void newSheetHasDefaultsAndParameterPageContent() {
        // A sheet with no control and no parent is hidden and has page index -1.
        TbkTabSheet sheet;
        QCOMPARE(sheet.TabColor(), sheet.palette().color(QPalette::Button));
        QCOMPARE(sheet.TabFontColor(), QColor(Qt::black));
        QVERIFY(sheet.TabVisible());
        QVERIFY(sheet.isHidden());
        QCOMPARE(sheet.PageControl(), nullptr);
        QCOMPARE(sheet.PageIndex(), -1);
        QVERIFY(sheet.Label1->text().isEmpty() && sheet.Label2->text().isEmpty() &&
                sheet.Label3->text().isEmpty());
        // Label2 (symbol), Label1 (value), Label3 (units), left to right on the panel.
        sheet.resize(500, 300);
        // Activating both layouts computes the label geometry without showing the sheet.
        sheet.layout()->activate();
        sheet.Panel->layout()->activate();
        QCOMPARE(sheet.Label2->x(), 80);
        QCOMPARE(sheet.Label1->x(), 182);
        QCOMPARE(sheet.Label3->x(), 310);
        QCOMPARE(sheet.Grid->columnCount(), 4);
        const QStringList headers = {"Parameter", "Parameter Name", "Parameter Value",
                                     "Parameter Units"};
        for (int c = 0; c < 4; ++c)
            QCOMPARE(sheet.Grid->horizontalHeaderItem(c)->text(), headers[c]);
        // The grid's default column width is the FixedTabWidth of the grid's own font.
        QCOMPARE(sheet.Grid->horizontalHeader()->defaultSectionSize(),
                 FixedTabWidth(sheet.Grid->font()));
    }

    void fixedTabWidthRoundsHalvesToEven() {
        // Each pair is a point size and the width FixedTabWidth must return for it.
        const std::pair<int, int> cases[] = {{8, 140}, {9, 158}, {10, 175}, {11, 192}, {7, 122}};
        for (const auto& [points, width] : cases) {
            QFont font;
            font.setPointSize(points);
            QCOMPARE(FixedTabWidth(font), width);
        }
    }

    void firstPageIsActiveAndPageIndexReorders() {
        MakePages(4);
        QCOMPARE(control->PageCount(), 4);
        QCOMPARE(control->ActivePage(), sheets[0]);
        window->show();
        QVERIFY(sheets[0]->isVisible());
        QVERIFY(!sheets[1]->isVisible());
        for (int i = 0; i < 4; ++i)
            QCOMPARE(sheets[i]->PageIndex(), i);

        // Moving sheet 3 to index 1 shifts sheets 1 and 2 up by one, so the order becomes 0, 3, 1,
        // 2.
        sheets[3]->SetPageIndex(1);
        QCOMPARE(control->Pages(1), sheets[3]);
        QCOMPARE(control->Pages(2), sheets[1]);
        // With every tab visible, tab index 1 and page index 1 name the same sheet.
        QCOMPARE(control->TabPage(1), sheets[3]);

        control->SetActivePage(sheets[2]);
        QVERIFY(sheets[2]->isVisible());
        QVERIFY(!sheets[0]->isVisible());
    }

    void invalidPageIndexIsAnError() {
        MakePages(4);
        // 4 is one past the last page and -1 is below the first. The message gives the range as 0
        // to PageCount - 1, which is 3 here.
        for (int bad : {4, -1}) {
            try {
                sheets[1]->SetPageIndex(bad);
                QFAIL("no error");
            } catch (const Exception& e) {
                QCOMPARE(QString::fromStdString(e.Message()),
                         QStringLiteral("%1 is an invalid PageIndex value.  PageIndex must be "
                                        "between 0 and 3")
                             .arg(bad));
            }
            // A refused index leaves the sheet where it was.
            QCOMPARE(sheets[1]->PageIndex(), 1);
        }
    }

    void removingPagesSelectsTheNextVisibleTab() {
        MakePages(4);
        sheets[2]->SetTabVisible(false);
        // A hidden tab keeps its page, so PageCount stays 4 while TabCount drops to 3. Tab indices
        // skip the hidden sheet, so tab 2 is sheet 3.
        QCOMPARE(control->TabCount(), 3);
        QCOMPARE(control->TabPage(2), sheets[3]);

        control->SetActivePage(sheets[1]);
        sheets[1]->SetPageControl(nullptr);  // the next page with a visible tab is 3
        QCOMPARE(control->ActivePage(), sheets[3]);
        QCOMPARE(sheets[1]->PageControl(), nullptr);
        QCOMPARE(sheets[1]->parentWidget(), control);  // back with its owner, hidden
        QVERIFY(sheets[1]->isHidden());

        // This leaves pages 0 and 2: sheet 1 was detached above and sheet 3 is now destroyed.
        delete sheets[3];  // a destroyed sheet leaves its control
        QCOMPARE(control->PageCount(), 2);
        QCOMPARE(control->ActivePage(), sheets[0]);  // 2's tab is hidden
        sheets[0]->SetPageControl(nullptr);
        // Sheet 2 is the only page left, and its tab is hidden, so no page is active.
        QCOMPARE(control->ActivePage(), nullptr);  // only a hidden tab is left

        // Hiding the active page's tab moves on to the next visible one.
        sheets[2]->SetTabVisible(true);
        // Showing the tab of the only page makes that page active.
        QCOMPARE(control->ActivePage(), sheets[2]);
        sheets[0]->SetPageControl(control);
        // Sheet 0 rejoined, so hiding the active sheet 2's tab hands the page on to sheet 0.
        sheets[2]->SetTabVisible(false);
        QCOMPARE(control->ActivePage(), sheets[0]);
    }

    void destroyingTheControlDetachesItsPages() {
        auto owner = std::make_unique<QWidget>();
        auto* sheet = new TbkTabSheet(owner.get());
        {
            // The control lives on the stack. Reparenting the sheet to owner before the control's
            // destructor keeps the sheet alive, and the destructor clears its PageControl.
            TbkPageControl other;
            sheet->SetPageControl(&other);
            QCOMPARE(sheet->PageControl(), &other);
            // Detaching and attaching again must leave the sheet attached to the same control.
            sheet->SetPageControl(nullptr);
            sheet->SetPageControl(&other);
            sheet->setParent(owner.get());  // kept by its owner when the control goes
        }
        QCOMPARE(sheet->PageControl(), nullptr);
    }

    void ctrlTabCyclesThroughVisibleTabs() {
        MakePages(4);
        sheets[2]->SetTabVisible(false);
        window->show();
        window->activateWindow();
        // Key clicks reach the focus widget only once the window is active.
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        sheets[0]->Grid->setFocus();
        QCOMPARE(QApplication::focusWidget(), sheets[0]->Grid);

        // From page 0, Ctrl+Tab skips the hidden sheet 2 and wraps around from 3 to 0.
        const TbkTabSheet* forward[] = {sheets[1], sheets[3], sheets[0]};
        for (const TbkTabSheet* expected : forward) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
            QCOMPARE(control->ActivePage(), expected);
            // The focus went with the page.
            QVERIFY(expected->isAncestorOf(QApplication::focusWidget()));
        }
        // Ctrl+Shift+Tab arrives as Key_Backtab. From page 0 it goes back to 3 and then to 1,
        // again skipping 2.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab,
                        Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(control->ActivePage(), sheets[3]);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab,
                        Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(control->ActivePage(), sheets[1]);
    }

    void clickingATabSelectsItsPage() {
        MakePages(5);
        window->show();
        // TabRect is in the control's coordinates, so subtracting the tab bar's position gives the
        // click point in the tab bar's own coordinates.
        QTest::mouseClick(control->TabBar(), Qt::LeftButton, Qt::NoModifier,
                          control->TabRect(3).center() - control->TabBar()->pos());
        QCOMPARE(control->ActivePage(), sheets[3]);
        QVERIFY(sheets[3]->isVisible());
    }

    void tabsWrapIntoRowsEachInItsOwnColour() {
        // 100-pixel tabs in a 250-pixel control: two to a row.
        MakePages(5, 100, QSize(250, 300));
        const QColor colours[] = {QColor(0, 128, 0), QColor(0, 128, 128), QColor(128, 0, 0),
                                  QColor(0, 0, 128)};
        for (int i = 0; i < 4; ++i) {
            sheets[i]->SetTabColor(colours[i]);
            sheets[i]->SetTabFontColor(Qt::white);
        }
        window->show();
        // Making sheet 4 active first keeps the enlarged tab out of the geometry checks on tabs 0
        // to 3.
        control->SetActivePage(sheets[4]);  // the active tab is drawn larger
        QCOMPARE(control->TabRect(1).top(), control->TabRect(0).top());
        // The second row starts at or below the bottom of the first row.
        QVERIFY(control->TabRect(2).top() >= control->TabRect(0).bottom());
        QVERIFY(control->TabRect(4).top() > control->TabRect(2).top());
        QCOMPARE(control->TabRect(3).width(), 100);
        // The page area lies below the last row of tabs.
        QVERIFY(control->PageArea()->geometry().top() > control->TabRect(4).bottom());

        // One active tab in the first row and one in the second, so both rows are checked with a
        // brightened tab.
        for (int active : {0, 2}) {
            control->SetActivePage(sheets[active]);
            const QImage image = Picture();
            // Each tab in its group's colour; the active one's brightened, so that it stands
            // out among many coloured tabs.
            for (int i = 0; i < 4; ++i)
                QCOMPARE(InsideTab(image, i).rgb(),
                         (i == active ? colours[i].lighter(135) : colours[i]).rgb());
            // A sheet whose colours were never set: the button face.
            QCOMPARE(InsideTab(image, 4), control->palette().color(QPalette::Button));
        }
    }

    void captionIsClippedAtTheTabsRightEdge() {
        MakePages(1, 60, QSize(300, 200));
        // Thirty W's are far wider than the 60-pixel tab.
        sheets[0]->SetCaption(QStringLiteral("WWWWWWWWWWWWWWWWWWWWWWWWWWWWWW"));
        sheets[0]->SetTabColor(Qt::white);
        sheets[0]->SetTabFontColor(Qt::red);
        window->show();
        const QImage image = Picture();
        const QRect tab = control->TabRect(0);
        int redInside = 0;
        int redOutside = 0;
        for (int y = tab.top(); y <= tab.bottom(); ++y) {
            // Scans the tab's rows from its left edge to the right edge of the image. Any red
            // pixel past tab.right() would be caption text drawn outside the tab.
            for (int x = tab.left(); x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                // The loose thresholds also count anti-aliased red pixels.
                if (c.red() > 200 && c.green() < 80 && c.blue() < 80)
                    ++(x <= tab.right() ? redInside : redOutside);
            }
        }
        QVERIFY(redInside > 0);
        QCOMPARE(redOutside, 0);
    }
};

TESMO_UI_TEST_MAIN(PageControlTest)
#include "bkpagecontrol_test.moc"
