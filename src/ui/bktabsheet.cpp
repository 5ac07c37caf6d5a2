/*
 * A page of the coloured page control: a raised panel with three labels above a four-column
 * CellGrid. Joining, leaving, moving and hiding the tab are all forwarded to the page control
 * through pageControl_. The control itself sets and clears that pointer. owner_ is the parent the
 * sheet goes back to when removed while still alive.
 */
#include "ui/bktabsheet.h"

#include <QFontInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QVBoxLayout>
#include <cmath>

#include "ui/bkpagecontrol.h"
#include "ui/cellgrid.h"

namespace tesmo {

// For example, 9 points gives 157.5, rounded to 158, while 11 points gives 192.5, rounded to 192.
int FixedTabWidth(const QFont& font) {
    // The point size is a whole number, so 17.5 times it is exact and only odd sizes give a
    // half; nearbyint rounds those to even in the default rounding mode.
    const int points = QFontInfo(font).pointSize();
    return static_cast<int>(std::nearbyint(17.5 * points));
}

namespace {

// The labels sit at these distances from the panel's left edge.
constexpr int kSymbolLeft = 80;
constexpr int kValueLeft = 182;
constexpr int kUnitsLeft = 310;
constexpr int kLabelTop = 14;

}  // namespace

// The tab colour starts as the Button colour, so a tab looks plain until it is given a colour.
TbkTabSheet::TbkTabSheet(QWidget* owner)
    : QWidget(owner), owner_(owner), tabColor_(palette().color(QPalette::Button)) {
    setObjectName(QStringLiteral("TbkTabSheet"));
    // Hidden until the page control makes it the active page.
    setVisible(false);

    Panel = new QFrame(this);
    Panel->setObjectName(QStringLiteral("Panel"));
    Panel->setFrameShape(QFrame::StyledPanel);
    Panel->setFrameShadow(QFrame::Raised);
    Label1 = new QLabel(Panel);
    Label2 = new QLabel(Panel);
    Label3 = new QLabel(Panel);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label2->setObjectName(QStringLiteral("Label2"));
    Label3->setObjectName(QStringLiteral("Label3"));

    // Left to right on the panel: Label2, Label1, Label3.
    auto* labels = new QHBoxLayout(Panel);
    const int frame = Panel->frameWidth();
    // The panel's frame width is subtracted, so the labels are placed from the panel's outer edge.
    // Label2 spans 80 to 182, Label1 spans 182 to 310, and Label3 runs from 310 to 8 pixels short
    // of the right edge.
    labels->setContentsMargins(kSymbolLeft - frame, kLabelTop - frame, 8, kLabelTop - frame);
    labels->setSpacing(0);
    Label2->setFixedWidth(kValueLeft - kSymbolLeft);
    Label1->setFixedWidth(kUnitsLeft - kValueLeft);
    labels->addWidget(Label2);
    labels->addWidget(Label1);
    labels->addWidget(Label3, 1);

    Grid = new CellGrid(this);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setColumnCount(4);
    Grid->setHorizontalHeaderLabels({QStringLiteral("Parameter"), QStringLiteral("Parameter Name"),
                                     QStringLiteral("Parameter Value"),
                                     QStringLiteral("Parameter Units")});
    // The default column width uses the same font-based formula as FixedTabWidth.
    Grid->horizontalHeader()->setDefaultSectionSize(FixedTabWidth(Grid->font()));
    Grid->horizontalHeader()->setMinimumSectionSize(8);

    auto* all = new QVBoxLayout(this);
    all->setContentsMargins(0, 0, 0, 0);
    all->setSpacing(0);
    all->addWidget(Panel);
    all->addWidget(Grid, 1);
}

TbkTabSheet::~TbkTabSheet() {
    // dying_ is set before RemovePage, so the control neither hides nor reparents a sheet being
    // destroyed.
    dying_ = true;
    if (pageControl_) pageControl_->RemovePage(this);
}

void TbkTabSheet::SetPageControl(TbkPageControl* control) {
    // The sheet leaves its old control before joining the new one; InsertPage sets pageControl_.
    if (control == pageControl_) return;
    if (pageControl_) pageControl_->RemovePage(this);
    if (control) control->InsertPage(this);
}

void TbkTabSheet::SetTabVisible(bool visible) {
    // An unchanged setting does not notify the control.
    if (visible == tabVisible_) return;
    tabVisible_ = visible;
    if (pageControl_) pageControl_->TabVisibilityChanged(this);
}

int TbkTabSheet::PageIndex() const {
    return pageControl_ ? pageControl_->IndexOfPage(this) : -1;
}

void TbkTabSheet::SetPageIndex(int index) {
    // Does nothing off a control; an index outside the pages throws from MovePage.
    if (pageControl_) pageControl_->MovePage(this, index);
}

int TbkTabSheet::TabIndex() const {
    return pageControl_ ? pageControl_->TabIndexOf(this) : -1;
}

void TbkTabSheet::SetImageIndex(int index) {
    imageIndex_ = index;
    Repaint();
}

void TbkTabSheet::SetCaption(const QString& caption) {
    // Only a real change relays the tabs, because the caption's width can move tabs between rows.
    if (caption == caption_) return;
    caption_ = caption;
    if (pageControl_) pageControl_->TabsChanged();
}

void TbkTabSheet::Repaint() {
    if (pageControl_) pageControl_->RepaintTabs();
}

}  // namespace tesmo
