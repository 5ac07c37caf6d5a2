/*
 * Keeps an ordered list of TbkTabSheet pages, parented to an inner page-area widget, and one
 * active page, which is the one shown. A TbkTabBar above the area lists the pages whose tab is
 * visible and calls back DrawTab for each. Sheets join, leave, move and hide their tab through the
 * private methods that TbkTabSheet reaches as a friend. The control sets and clears each sheet's
 * pageControl_ back pointer. Changes of pages, captions or tab settings go through TabsChanged,
 * which redoes the tab rows, fits the area into the space below them and repaints. Page indices
 * count all pages; tab indices count only visible tabs.
 */
#include "ui/bkpagecontrol.h"

#include <qdrawutil.h>
#include <QApplication>
#include <QPainter>
#include <QShortcut>
#include <algorithm>
#include <string>

#include "model/exceptions.h"
#include "ui/bktabbar.h"
#include "ui/bktabsheet.h"

namespace tesmo {

namespace {

// The frame round the page area.
constexpr int kFrame = 2;

// The first control inside `page` that takes the focus by Tab, in focus order.
QWidget* FirstFocusable(QWidget* page) {
    // Walks the focus chain from the page round to itself. A widget counts only if it lies inside
    // the page, is enabled, would be visible once the page is shown, and accepts Tab focus.
    for (QWidget* w = page->nextInFocusChain(); w && w != page; w = w->nextInFocusChain()) {
        if (page->isAncestorOf(w) && w->isEnabled() && w->isVisibleTo(page) &&
            (w->focusPolicy() & Qt::TabFocus))
            return w;
    }
    return nullptr;
}

}  // namespace

TbkPageControl::TbkPageControl(QWidget* owner) : QWidget(owner) {
    setObjectName(QStringLiteral("TbkPageControl"));
    // paintEvent fills the whole rectangle itself, so Qt need not clear it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAutoFillBackground(true);
    tabs_ = new TbkTabBar(*this);
    area_ = new QWidget(this);
    area_->setObjectName(QStringLiteral("PageArea"));

    // WidgetWithChildrenShortcut makes the keys work only while the focus is in the control or one
    // of its pages. Ctrl+Shift+Tab is also registered as Backtab because Shift+Tab can arrive as
    // Key_Backtab.
    const auto shortcut = [this](QKeySequence keys, bool forward) {
        auto* s = new QShortcut(keys, this);
        s->setContext(Qt::WidgetWithChildrenShortcut);
        connect(s, &QShortcut::activated, this, [this, forward] { SelectNextPage(forward); });
    };
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_Tab), true);
    shortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), false);
    shortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), false);
}

TbkPageControl::~TbkPageControl() {
    // The sheets are still children of the page area and are deleted after this body runs.
    // Clearing their back pointers makes each sheet's destructor skip RemovePage on a control that
    // is going away.
    for (TbkTabSheet* page : pages_)
        page->pageControl_ = nullptr;
    pages_.clear();
    active_ = nullptr;
}

TbkTabSheet* TbkPageControl::Pages(int index) const {
    if (index < 0 || index >= PageCount()) return nullptr;
    return pages_[static_cast<std::size_t>(index)];
}

int TbkPageControl::IndexOfPage(const TbkTabSheet* page) const {
    const auto it = std::find(pages_.begin(), pages_.end(), page);
    return it == pages_.end() ? -1 : static_cast<int>(it - pages_.begin());
}

int TbkPageControl::ActivePageIndex() const {
    return IndexOfPage(active_);
}

void TbkPageControl::SetActivePageIndex(int index) {
    SetActivePage(Pages(index));
}

int TbkPageControl::TabCount() const {
    return static_cast<int>(
        std::count_if(pages_.begin(), pages_.end(), [](auto* p) { return p->TabVisible(); }));
}

// Counts down over visible tabs only: with pages visible, hidden, visible, tab index 1 returns the
// third page.
TbkTabSheet* TbkPageControl::TabPage(int tabIndex) const {
    if (tabIndex < 0) return nullptr;
    for (TbkTabSheet* page : pages_) {
        if (!page->TabVisible()) continue;
        if (tabIndex-- == 0) return page;
    }
    return nullptr;
}

int TbkPageControl::TabIndexOf(const TbkTabSheet* page) const {
    int tab = 0;
    for (const TbkTabSheet* p : pages_) {
        if (!p->TabVisible()) continue;
        if (p == page) return tab;
        ++tab;
    }
    return -1;
}

void TbkPageControl::SetMultiLine(bool on) {
    multiLine_ = on;
    TabsChanged();
}

void TbkPageControl::SetTabWidth(int width) {
    tabWidth_ = std::max(0, width);
    TabsChanged();
}

void TbkPageControl::SetActivePage(TbkTabSheet* page) {
    // Only pages of this control are accepted; null is allowed and leaves no page active.
    if (page && page->pageControl_ != this) return;
    if (page == active_) return;
    // The focus is checked before the old page is hidden, because hiding it would move the focus
    // elsewhere.
    QWidget* focus = QApplication::focusWidget();
    const bool focusOnOld = active_ && focus && active_->isAncestorOf(focus);
    TbkTabSheet* old = active_;
    active_ = page;
    if (page) {
        // The geometry is set before the page is shown, so it appears at the area's size.
        page->setGeometry(area_->rect());
        page->raise();
        page->show();
    }
    if (old) old->hide();
    if (focusOnOld) {
        // The focus follows to the new page's first Tab-focusable control, or to the tab bar when
        // there is none or no new page.
        QWidget* target = page ? FirstFocusable(page) : nullptr;
        (target ? target : tabs_)->setFocus(Qt::TabFocusReason);
    }
    RepaintTabs();
    // Change is emitted only for a real change, because a repeated page returned early.
    emit Change();
}

TbkTabSheet* TbkPageControl::FindNextPage(TbkTabSheet* current, bool goForward,
                                          bool checkTabVisible) const {
    const int count = PageCount();
    if (count == 0) return nullptr;
    int start = IndexOfPage(current);
    // An unknown or null current starts just outside the list: going forward from count - 1
    // reaches page 0 first, going back from 0 reaches the last page. The loop tests current itself
    // last, so it is returned when it is the only match; callers compare the result with current.
    if (start < 0) start = goForward ? count - 1 : 0;
    int i = start;
    do {
        i = goForward ? (i + 1) % count : (i + count - 1) % count;
        TbkTabSheet* page = pages_[static_cast<std::size_t>(i)];
        if (!checkTabVisible || page->TabVisible()) return page;
    } while (i != start);
    return nullptr;
}

void TbkPageControl::SelectNextPage(bool goForward) {
    TbkTabSheet* page = FindNextPage(active_, goForward, true);
    if (page && page != active_) SetActivePage(page);
}

void TbkPageControl::InsertPage(TbkTabSheet* page) {
    pages_.push_back(page);
    page->pageControl_ = this;
    page->setParent(area_);  // hidden until it becomes the active page
    page->setGeometry(area_->rect());
    TabsChanged();
    // The first page with a visible tab becomes active when none is.
    if (!active_ && page->TabVisible()) SetActivePage(page);
}

void TbkPageControl::RemovePage(TbkTabSheet* page) {
    const int index = IndexOfPage(page);
    if (index < 0) return;
    // The next page is found while the removed one is still in the list; getting the page itself
    // back means no other tab is visible.
    TbkTabSheet* next = FindNextPage(page, true, true);
    if (next == page) next = nullptr;
    pages_.erase(pages_.begin() + index);
    page->pageControl_ = nullptr;
    // Cleared first so that SetActivePage below does not take the removed page as the old one to
    // hide or take the focus from.
    if (active_ == page) active_ = nullptr;
    // A sheet being destroyed is no longer a sheet; only a live one goes back to its owner.
    if (!page->dying_) {
        page->hide();
        page->setParent(page->owner_);
    }
    TabsChanged();
    SetActivePage(next);
}

void TbkPageControl::MovePage(TbkTabSheet* page, int index) {
    const int count = PageCount();
    if (index < 0 || index >= count) {
        // On an empty control the message gives -1 as the upper bound.
        throw Exception(std::to_string(index) +
                        " is an invalid PageIndex value.  PageIndex must be between 0 and " +
                        std::to_string(count - 1));
    }
    const int from = IndexOfPage(page);
    // Pages of another control, and moves to the current position, are ignored.
    if (from < 0 || from == index) return;
    pages_.erase(pages_.begin() + from);
    // The index applies to the list after the erase: moving page 0 to index 2 of 4 makes it the
    // third page.
    pages_.insert(pages_.begin() + index, page);
    TabsChanged();
}

void TbkPageControl::TabVisibilityChanged(TbkTabSheet* page) {
    // Hiding the active tab moves to the next visible tab, or to none. Showing a tab while no page
    // is active makes that page active.
    if (!page->TabVisible() && page == active_) {
        TbkTabSheet* next = FindNextPage(page, true, true);
        SetActivePage(next == page ? nullptr : next);
    } else if (page->TabVisible() && !active_) {
        SetActivePage(page);
    }
    TabsChanged();
}

void TbkPageControl::TabsChanged() {
    // The rows come first, then LayOut fits the area below them, because the tab bar's height
    // depends on how many rows the tabs wrap onto.
    tabs_->Relayout();
    LayOut();
    RepaintTabs();
}

void TbkPageControl::RepaintTabs() {
    // Also recomputes the rows, so painting uses the current captions and widths.
    tabs_->Relayout();
    tabs_->update();
}

QRect TbkPageControl::TabRect(int tabIndex) const {
    // Tab rectangles are kept in the bar's coordinates and moved by the bar's position.
    return tabs_->TabRect(tabIndex).translated(tabs_->pos());
}

int TbkPageControl::TabAt(const QPoint& position) const {
    return tabs_->TabAt(position - tabs_->pos());
}

void TbkPageControl::DrawTab(QPainter& painter, int tabIndex, const QRect& rect, bool active) {
    TbkTabSheet* page = TabPage(tabIndex);
    if (!page) return;
    painter.save();
    // The Button colour goes underneath, so a tab colour with alpha shows over it rather than over
    // earlier drawing.
    painter.fillRect(rect, palette().color(QPalette::Button));
    // Among some fifty coloured tabs the active one is told by more than its size: its group's
    // colour brightened and its caption bold.
    painter.fillRect(rect, active ? page->TabColor().lighter(135) : page->TabColor());
    painter.setClipRect(rect);
    QFont caption = font();
    caption.setBold(active);
    painter.setFont(caption);
    painter.setPen(page->TabFontColor());
    // The caption starts 4 pixels in from the top left and is clipped at the tab's right and
    // bottom edges.
    painter.drawText(rect.adjusted(4, 4, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                     page->Caption());
    QPen dotted(page->TabFontColor(), 1, Qt::DotLine);
    painter.setPen(dotted);
    painter.setBrush(Qt::NoBrush);
    // Shrunk by one pixel at the right and bottom, so the 1-pixel outline stays inside rect.
    painter.drawRect(rect.adjusted(0, 0, -1, -1));
    painter.restore();
}

void TbkPageControl::LayOut() {
    // The bar takes the height its rows need at the current width. The area gets the rest, clamped
    // at zero and inset by kFrame on every side for the frame paintEvent draws.
    const int tabsHeight = tabs_->HeightForWidth(width());
    tabs_->setGeometry(0, 0, width(), tabsHeight);
    const QRect frame(0, tabsHeight, width(), std::max(0, height() - tabsHeight));
    area_->setGeometry(frame.adjusted(kFrame, kFrame, -kFrame, -kFrame));
    for (TbkTabSheet* page : pages_)
        page->setGeometry(area_->rect());
}

void TbkPageControl::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    LayOut();
}

void TbkPageControl::paintEvent(QPaintEvent* event) {
    Q_UNUSED(event);
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    // Expands the area back by kFrame, the exact strip LayOut left, for the sunken panel.
    const QRect frame = area_->geometry().adjusted(-kFrame, -kFrame, kFrame, kFrame);
    qDrawWinPanel(&painter, frame, palette(), false);
}

QSize TbkPageControl::sizeHint() const {
    // The page part is at least 200 by 150 and grows to the largest page's hint.
    QSize page(200, 150);
    for (const TbkTabSheet* p : pages_)
        page = page.expandedTo(p->sizeHint());
    // A fixed tab width asks for room for four tabs plus 8 pixels: width 100 gives 408.
    const int width = std::max(page.width() + 2 * kFrame, tabWidth_ > 0 ? 4 * tabWidth_ + 8 : 0);
    return {width, tabs_->HeightForWidth(width) + page.height() + 2 * kFrame};
}

QSize TbkPageControl::minimumSizeHint() const {
    // Room for one tab (its fixed width, or 60 at least) plus 8, and one row above 80 pixels of
    // page.
    return {std::max(tabWidth_, 60) + 8, tabs_->TabHeight() + 80};
}

}  // namespace tesmo
