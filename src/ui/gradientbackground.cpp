#include "ui/gradientbackground.h"

#include <QLinearGradient>
#include <QPainter>

namespace tesmo {

GradientBackground::GradientBackground(QWidget* parent) : QWidget(parent) {
    // Takes the focus when the parameter box hands it on; never by tabbing.
    setFocusPolicy(Qt::ClickFocus);
}

void GradientBackground::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QLinearGradient gradient(rect().topRight(), rect().topLeft());
    gradient.setColorAt(0.0, StartColor());
    gradient.setColorAt(1.0, EndColor());
    painter.fillRect(rect(), gradient);
}

}  // namespace tesmo
