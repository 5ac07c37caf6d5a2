/*
 * Lays the control's visible tabs out left to right in rows and caches the rectangles in rects_.
 * Relayout refreshes that cache on resize and whenever the control calls it. Painting, hit testing
 * and drawing all go through TabRect, which enlarges the active tab by kMargin on top and at both
 * sides. The control's DrawTab fills each tab's inside. Clicks and arrow keys only choose a page
 * and hand it to SetActivePage, which repaints the bar.
 */
#include "ui/bktabbar.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "ui/bkpagecontrol.h"
#include "ui/bktabsheet.h"

namespace tesmo {

namespace {

// Room above and beside the rows, so that the larger active tab fits.
constexpr int kMargin = 2;

}  // namespace

TbkTabBar::TbkTabBar(TbkPageControl& control) : QWidget(&control), control_(control) {
    setObjectName(QStringLiteral("TabBar"));
    setFocusPolicy(Qt::StrongFocus);
}

int TbkTabBar::TabHeight() const {
    // The font's line height plus 6 pixels of padding.
    return fontMetrics().height() + 6;
}

int TbkTabBar::WidthOf(int tabIndex) const {
    // A fixed width from the control overrides the caption's width.
    if (control_.TabWidth() > 0) return control_.TabWidth();
    const TbkTabSheet* page = control_.TabPage(tabIndex);
    // Room for the caption in bold, as the active tab shows it.
    QFont bold = font();
    bold.setBold(true);
    // The caption's width is measured in bold plus 12 pixels of padding; a missing page gives 12.
    return (page ? QFontMetrics(bold).horizontalAdvance(page->Caption()) : 0) + 12;
}

std::vector<QRect> TbkTabBar::Layout(int width) const {
    const int count = control_.TabCount();
    const int height = TabHeight();
    std::vector<QRect> rects;
    rects.reserve(static_cast<std::size_t>(count));
    int x = kMargin;
    int y = kMargin;
    for (int i = 0; i < count; ++i) {
        const int w = WidthOf(i);
        // A row takes at least one tab, however narrow the bar.
        if (control_.MultiLine() && x > kMargin && x + w > width - kMargin) {
            x = kMargin;
            y += height;
        }
        rects.emplace_back(x, y, w, height);
        x += w;
    }
    return rects;
}

int TbkTabBar::HeightForWidth(int width) const {
    const std::vector<QRect> rects = Layout(width);
    // With no tabs, one empty row keeps the bar from collapsing. Otherwise QRect::bottom is the
    // last pixel row, so 1 is added.
    const int bottom = rects.empty() ? kMargin + TabHeight() : rects.back().bottom() + 1;
    return bottom;
}

void TbkTabBar::Relayout() {
    rects_ = Layout(width());
}

void TbkTabBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Relayout();
}

QRect TbkTabBar::TabRect(int tabIndex) const {
    if (tabIndex < 0 || tabIndex >= static_cast<int>(rects_.size())) return {};
    QRect r = rects_[static_cast<std::size_t>(tabIndex)];
    if (control_.TabPage(tabIndex) == control_.ActivePage())
        r = r.adjusted(-kMargin, -kMargin, kMargin, 0).intersected(rect());
    return r;
}

int TbkTabBar::TabAt(const QPoint& position) const {
    const int active = control_.TabIndexOf(control_.ActivePage());
    // The active tab is tested first because its enlarged rectangle overlaps its neighbours.
    if (active >= 0 && TabRect(active).contains(position)) return active;
    for (int i = 0; i < static_cast<int>(rects_.size()); ++i) {
        if (TabRect(i).contains(position)) return i;
    }
    return -1;
}

void TbkTabBar::paintEvent(QPaintEvent* event) {
    Q_UNUSED(event);
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    const int active = control_.TabIndexOf(control_.ActivePage());
    const auto drawOne = [&](int i) {
        const QRect r = TabRect(i);
        // The tab's raised edges, then the control's own drawing inside them.
        painter.setPen(palette().color(QPalette::Light));
        painter.drawLine(r.topLeft(), r.topRight());
        painter.drawLine(r.topLeft(), r.bottomLeft());
        painter.setPen(palette().color(QPalette::Shadow));
        painter.drawLine(r.topRight(), r.bottomRight());
        // The inside excludes the light and dark edges but stays open at the bottom.
        control_.DrawTab(painter, i, r.adjusted(1, 1, -1, 0), i == active);
    };
    for (int i = 0; i < static_cast<int>(rects_.size()); ++i) {
        // Inactive tabs are drawn first, so the larger active tab is drawn last, over its
        // neighbours.
        if (i != active) drawOne(i);
    }
    if (active >= 0) {
        drawOne(active);
        // The selected tab stands out by its size, a heavy dark outline and (drawn by the
        // control) a brighter colour and a bold caption.
        painter.setPen(QPen(palette().color(QPalette::Shadow), 2));
        painter.setBrush(Qt::NoBrush);
        // The 2-pixel outline is drawn inside the same rectangle DrawTab was given.
        painter.drawRect(TabRect(active).adjusted(1, 1, -1, 0));
    }
}

void TbkTabBar::mousePressEvent(QMouseEvent* event) {
    // Other buttons go to the base class and do not change the page.
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    const int tab = TabAt(event->position().toPoint());
    if (tab >= 0) control_.SetActivePage(control_.TabPage(tab));
    event->accept();
}

void TbkTabBar::keyPressEvent(QKeyEvent* event) {
    const int active = control_.TabIndexOf(control_.ActivePage());
    int target = -1;
    switch (event->key()) {
        case Qt::Key_Left:
        case Qt::Key_Up:
            // Left and Up pick the previous tab, Right and Down the next. Past either end, TabPage
            // returns null and nothing changes. With no active tab, active is -1, so Right picks
            // tab 0.
            target = active - 1;
            break;
        case Qt::Key_Right:
        case Qt::Key_Down:
            target = active + 1;
            break;
        default:
            return QWidget::keyPressEvent(event);
    }
    if (TbkTabSheet* page = control_.TabPage(target)) control_.SetActivePage(page);
    // Accepted even when nothing changes, so arrow keys never reach the parent.
    event->accept();
}

}  // namespace tesmo
