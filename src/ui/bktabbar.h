// The tab header of the coloured page control: lays the visible tabs out in rows, has the
// control draw each one, and turns clicks and arrow keys into page changes.
#pragma once

#include <QRect>
#include <QWidget>
#include <vector>

namespace tesmo {

class TbkPageControl;

class TbkTabBar : public QWidget {
    Q_OBJECT

  public:
    explicit TbkTabBar(TbkPageControl& control);

    // The height the rows of tabs need at a given width.
    int HeightForWidth(int width) const;
    // Where tab `tabIndex` lies in the bar; the active tab is drawn a little larger.
    QRect TabRect(int tabIndex) const;
    int TabAt(const QPoint& position) const;
    int TabHeight() const;

    // Recomputes the rows after a change of tabs, captions, widths or size.
    void Relayout();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    std::vector<QRect> Layout(int width) const;
    int WidthOf(int tabIndex) const;

    TbkPageControl& control_;
    std::vector<QRect> rects_;
};

}  // namespace tesmo
