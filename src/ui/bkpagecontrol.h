// A page control whose tabs are drawn in each page's own colours and wrap onto as many rows as
// they need. The parameter editor shows one coloured page per process with it; the tab bar of
// Qt can neither wrap its tabs nor colour them one by one.
//
// It behaves like an ordinary page control: ordered pages, one active page, hidden tabs,
// Ctrl+Tab and Ctrl+Shift+Tab cycling, a click on a tab selects its page.
#pragma once

#include <QWidget>
#include <vector>

namespace tesmo {

class TbkTabBar;
class TbkTabSheet;

class TbkPageControl : public QWidget {
    Q_OBJECT

  public:
    explicit TbkPageControl(QWidget* owner = nullptr);
    // Takes every page off the control (each forgets its control) before the list goes.
    ~TbkPageControl() override;

    int PageCount() const { return static_cast<int>(pages_.size()); }
    TbkTabSheet* Pages(int index) const;  // 0-based, null outside

    TbkTabSheet* ActivePage() const { return active_; }
    void SetActivePage(TbkTabSheet* page);
    int ActivePageIndex() const;
    void SetActivePageIndex(int index);

    // The visible tabs, in page order: tab i shows page TabPage(i).
    int TabCount() const;
    TbkTabSheet* TabPage(int tabIndex) const;
    int TabIndexOf(const TbkTabSheet* page) const;

    // Tabs wrap onto several rows; otherwise one row, cut at the right edge.
    bool MultiLine() const { return multiLine_; }
    void SetMultiLine(bool on);
    // Width of every tab; 0 makes each tab as wide as its caption.
    int TabWidth() const { return tabWidth_; }
    void SetTabWidth(int width);

    // The page after (or before) `current`, cycling round; with checkTabVisible only pages
    // whose tab is visible count. Null when there is none.
    TbkTabSheet* FindNextPage(TbkTabSheet* current, bool goForward, bool checkTabVisible) const;
    // Ctrl+Tab (forward) and Ctrl+Shift+Tab (back).
    void SelectNextPage(bool goForward);

    // Draws tab `tabIndex` in `rect`: its page's tab colour, its caption in the page's text
    // colour from 4 pixels right of and below the top left corner, clipped to the rect, and a
    // dotted focus frame on every tab, active or not.
    virtual void DrawTab(QPainter& painter, int tabIndex, const QRect& rect, bool active);

    // Where tab `tabIndex` is drawn, in the control's coordinates.
    QRect TabRect(int tabIndex) const;
    // The tab under a point of the control, -1 when none.
    int TabAt(const QPoint& position) const;
    TbkTabBar* TabBar() const { return tabs_; }
    QWidget* PageArea() const { return area_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  signals:
    // The active page changed.
    void Change();

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    friend class TbkTabSheet;

    void InsertPage(TbkTabSheet* page);
    void RemovePage(TbkTabSheet* page);
    void MovePage(TbkTabSheet* page, int index);
    void TabVisibilityChanged(TbkTabSheet* page);
    int IndexOfPage(const TbkTabSheet* page) const;
    void TabsChanged();
    void RepaintTabs();
    void LayOut();

    std::vector<TbkTabSheet*> pages_;
    TbkTabSheet* active_ = nullptr;
    TbkTabBar* tabs_ = nullptr;
    QWidget* area_ = nullptr;
    bool multiLine_ = false;
    int tabWidth_ = 0;
};

}  // namespace tesmo
