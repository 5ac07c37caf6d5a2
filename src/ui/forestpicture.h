// The pictures of the about box and the error window, drawn rather than loaded, so the program
// carries no image files.
#pragma once

#include <QPixmap>

namespace tesmo {

// A small conifer on a patch of ground, for the about box (size x size pixels).
QPixmap ForestIcon(int size);

// A stand of trees over a soil band, for the error window.
QPixmap ForestScene(int width, int height);

}  // namespace tesmo
