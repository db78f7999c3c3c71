#pragma once
// A top-level window's placement and show state, kept in a settings file under the keys "Flags",
// "ShowCmd", "NormalPos", "PixelsPerInch" and "Color".

#include <QString>

class QWidget;

namespace pixmerge {

class TProfileFile;

class TFormState {
public:
    // color is what "Color" holds, the window's background colour read as a signed 32-bit number; it is
    // never read back.
    TFormState(QWidget& form, const QString& file, const QString& section, qint32 color);

    // Writes the five keys; throws EWriteError when the file cannot be written.
    void Save() const;
    // Writes the five keys into settings, this keeper's file as read, for the caller to save.
    void WriteTo(TProfileFile& settings) const;

    // Applies the stored placement to the window, usually before it is first shown; a stored minimised or
    // maximised state takes effect when it is shown. Nothing is applied when the file was written at
    // another screen resolution. A window whose minimum and maximum sizes are equal keeps its size. The
    // placement is kept within what a window's geometry can hold: coordinates and sizes up to
    // QWIDGETSIZE_MAX (whatever the numbers stored). A stored place that leaves the title bar (the top
    // strip of the frame) out of reach on every screen's available area is not taken: the window, at the
    // stored size, is centred on the primary screen instead.
    void Restore();
    // The same from settings, this keeper's file as read.
    void RestoreFrom(const TProfileFile& settings);

private:
    int PixelsPerInch() const;

    QWidget& form_;
    QString file_;
    QString section_;
    qint32 color_;
};

}  // namespace pixmerge
