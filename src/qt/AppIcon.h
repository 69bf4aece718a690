#pragma once
#include <QIcon>

namespace harvola::qt {

// The window icon: the SVG artwork where Qt can read SVG, else its PNG renderings.
[[nodiscard]] QIcon HarvolaIcon();

}  // namespace harvola::qt
