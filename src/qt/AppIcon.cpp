/*
 * Asks Qt at run time whether it can read SVG, then takes the matching icon from the embedded
 * resources.
 */
#include "qt/AppIcon.h"

#include <QImageReader>

namespace harvola::qt {

QIcon HarvolaIcon() {
    if (QImageReader::supportedImageFormats().contains("svg")) return QIcon(QStringLiteral(":/icons/harvola.svg"));
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        icon.addFile(QStringLiteral(":/icons/harvola-%1.png").arg(size), QSize(size, size));
    }
    return icon;
}

}  // namespace harvola::qt
