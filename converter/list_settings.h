#pragma once
// What the converter's file lists show at first, and the colours that tell the
// source lists from the target lists (and the name edit, a target too).

#include <QColor>
#include <QString>

namespace pixmerge {

inline const QString kListedFilesMask = QStringLiteral("*.JPG;*.PCX;*.BMP;*.PNG;*.TIF;*.TGA;*.EPS");
inline const QColor kSourceListColour(0xF0, 0xFB, 0xFF);
inline const QColor kTargetListColour(0xC0, 0xDC, 0xC0);

}  // namespace pixmerge
