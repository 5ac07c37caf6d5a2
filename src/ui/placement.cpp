/*
 * Moves a window so that its frame's centre lands on a point: either over another window's frame
 * or on its screen's available area. A null target, or a window without a screen, leaves the
 * window where it is.
 */
#include "ui/placement.h"

#include <QRect>
#include <QScreen>
#include <QWidget>

namespace tesmo {

namespace {
void CentreAt(QWidget* window, const QPoint& centre) {
    QRect frame = window->frameGeometry();
    frame.moveCenter(centre);
    window->move(frame.topLeft());
}
}  // namespace

void CentreOver(QWidget* window, const QWidget* over) {
    if (over) CentreAt(window, over->frameGeometry().center());
}

void CentreOnScreen(QWidget* window) {
    if (QScreen* screen = window->screen()) CentreAt(window, screen->availableGeometry().center());
}

}  // namespace tesmo
