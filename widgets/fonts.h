#pragma once
// The program's type. DejaVu Sans stands in for Arial and MS Sans Serif, and
// Comic Neue for Comic Sans MS, which Linux desktops do not have.

#include <QFont>
#include <QFontMetrics>
#include <QStringList>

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

// The largest bold italic type up to pixelSize (and no smaller than 8 pixels) in which the text fits the
// width: a title that must keep to its box.
inline QFont TitleFont(const QString& text, int width, int pixelSize) {
    QFont font = PixelFont(TTypeface::Sans, pixelSize, true, true);
    while (font.pixelSize() > 8 && QFontMetrics(font).horizontalAdvance(text) > width)
        font.setPixelSize(font.pixelSize() - 1);
    return font;
}

}  // namespace pixmerge
