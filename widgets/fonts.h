#pragma once
// The program's type. DejaVu Sans stands in for Arial and MS Sans Serif, and
// Comic Neue for Comic Sans MS, which Linux desktops do not have.

#include <QFont>

namespace pixmerge {

enum class TTypeface { Sans, Comic };

inline QFont PixelFont(TTypeface face, int pixelSize, bool bold = false, bool italic = false) {
    QFont font;
    font.setFamilies(face == TTypeface::Comic ? QStringList{"Comic Neue", "DejaVu Sans"}
                                              : QStringList{"DejaVu Sans"});
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

}  // namespace pixmerge
