// One page of the coloured page control. Besides its tab's colours, caption and place among the
// pages, a sheet carries the content of a parameter page, built when it is created: a panel
// with three labels above a four-column grid, which the parameter editor fills.
#pragma once

#include <QColor>
#include <QPointer>
#include <QString>
#include <QWidget>

class QFrame;
class QLabel;

namespace tesmo {

class CellGrid;
class TbkPageControl;

class TbkTabSheet : public QWidget {
    Q_OBJECT

  public:
    // The owner keeps the sheet while it is on no page control. The sheet starts hidden; the
    // page control shows the active page.
    explicit TbkTabSheet(QWidget* owner = nullptr);
    ~TbkTabSheet() override;

    TbkPageControl* PageControl() const { return pageControl_; }
    // Appends the sheet to the control's pages (with its tab); null takes it off its control.
    void SetPageControl(TbkPageControl* control);

    // Colours of the tab, shown at its next repaint.
    QColor TabColor() const { return tabColor_; }
    void SetTabColor(const QColor& color) { tabColor_ = color; }
    QColor TabFontColor() const { return tabFontColor_; }
    void SetTabFontColor(const QColor& color) { tabFontColor_ = color; }

    bool TabVisible() const { return tabVisible_; }
    void SetTabVisible(bool visible);

    // Place among the pages of its control, -1 when on none. Raises Exception for a place
    // outside 0 .. page count - 1.
    int PageIndex() const;
    void SetPageIndex(int index);

    // The tab's place among the visible tabs, -1 when the tab is hidden.
    int TabIndex() const;

    int ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int index);

    QString Caption() const { return caption_; }
    void SetCaption(const QString& caption);

    // The page content, in creation order: the panel, its three labels and the grid.
    QFrame* Panel = nullptr;
    QLabel* Label1 = nullptr;  // left 182
    QLabel* Label2 = nullptr;  // left 80
    QLabel* Label3 = nullptr;  // left 310
    CellGrid* Grid = nullptr;

  private:
    friend class TbkPageControl;

    void Repaint();

    QPointer<QWidget> owner_;
    TbkPageControl* pageControl_ = nullptr;
    QColor tabColor_;
    QColor tabFontColor_ = Qt::black;
    bool tabVisible_ = true;
    int imageIndex_ = -1;
    QString caption_;
    bool dying_ = false;  // set by the destructor: the sheet is no longer handed back
};

// 17.5 times the font's size in whole points, rounded to the nearest integer (halves to even):
// the width of a tab of the parameter pages and of a column of their grids.
int FixedTabWidth(const QFont& font);

}  // namespace tesmo
