// The main window's background: a horizontal gradient from light cyan at the right edge to
// blue at the left.
#pragma once

#include <QWidget>

namespace tesmo {

class GradientBackground : public QWidget {
    Q_OBJECT

  public:
    explicit GradientBackground(QWidget* parent = nullptr);

    static QColor StartColor() { return QColor(128, 255, 255); }  // light cyan, right edge
    static QColor EndColor() { return QColor(64, 64, 255); }      // blue, left edge

  protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace tesmo
