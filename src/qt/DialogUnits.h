#pragma once
// Dialog units: the window is laid out in the template's coordinates and
// converted with the dialog font, so the layout holds for any font.
#include <QFont>
#include <QRect>

namespace harvola::qt {

struct DialogBaseUnits {
    int cx = 0;  // average character width in pixels
    int cy = 0;  // character height in pixels
};

// Measured the way Windows does for dialogs: the width of the 52 letters,
// halved with rounding over 26, and the font's full height.
[[nodiscard]] DialogBaseUnits BaseUnitsOf(const QFont& font);

// x and width in quarters of cx, y and height in eighths of cy. Each edge is
// converted on its own, with rounding, so touching rectangles stay touching.
[[nodiscard]] QRect MapDialogRect(int x, int y, int width, int height, DialogBaseUnits units);

}  // namespace harvola::qt
