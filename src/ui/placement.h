// Where windows open: centred on the screen or over their owner.
#pragma once

class QWidget;

namespace tesmo {

// Moves the window so that its frame is centred over `over`'s frame; nothing when over is null.
void CentreOver(QWidget* window, const QWidget* over);

// Moves the window so that its frame is centred on its screen's available area.
void CentreOnScreen(QWidget* window);

}  // namespace tesmo
