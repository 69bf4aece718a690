#pragma once
#include <QIcon>

namespace ui {

// The window icon: the SVG artwork where Qt can read SVG, else its PNG renderings.
QIcon HarvolaIcon();

}  // namespace ui
