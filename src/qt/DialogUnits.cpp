/*
 * Measures a font into base units and scales template coordinates to pixels with them.
 */
#include "qt/DialogUnits.h"

#include <QFontMetrics>

namespace harvola::qt {

namespace {

// Windows' MulDiv for the non-negative values used here: rounds halves up.
int MulDiv(int value, int numerator, int denominator) { return (value * numerator + denominator / 2) / denominator; }

}  // namespace

DialogBaseUnits BaseUnitsOf(const QFont& font) {
    QFontMetrics metrics(font);
    int letters = metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    return {(letters / 26 + 1) / 2, metrics.height()};
}

QRect MapDialogRect(int x, int y, int width, int height, DialogBaseUnits units) {
    int left = MulDiv(x, units.cx, 4);
    int top = MulDiv(y, units.cy, 8);
    // With cx 6, x 1 and width 1 give edges 2 and 3, so the width is 1; converting the width alone
    // would give 2.
    int right = MulDiv(x + width, units.cx, 4);
    int bottom = MulDiv(y + height, units.cy, 8);
    return QRect(left, top, right - left, bottom - top);
}

}  // namespace harvola::qt
