#pragma once
// TPMultiImage: the converter's picture viewer over our codecs. It decodes a
// file by name (at a load depth, with or without dithering), shows it at
// natural size with scroll bars, stretched, or scaled down with its
// proportions kept, centred or at the top left, and holds the load and save
// options a conversion run takes. A failed decode shows the codec's message in an
// error box and empties the picture.
// Natural size is one picture pixel to one device pixel, also on HiDPI screens.

#include "codecs/image_file.h"
#include "engine/bitmap.h"

#include <QAbstractScrollArea>
#include <QColor>
#include <QString>

#include <memory>

namespace pixmerge {

class TPMultiImage : public QAbstractScrollArea {
    Q_OBJECT

public:
    explicit TPMultiImage(QWidget* parent = nullptr);
    ~TPMultiImage() override;

    // Decodes the file into the picture and shows it; a missing file or an empty name empties the picture.
    // Every name given loads again, the same as the last one too. The decode runs off the user-interface
    // thread (the wait cursor shows meanwhile) and the last picture stays on screen until it ends. Nothing
    // here waits for a decode. A newer name or picture, StopDecode and the viewer's end supersede a pending
    // decode: it is asked to stop (an EPS render ends at once, so no more than one runs) and its result is
    // dropped unseen.
    const QString& ImageName() const;
    void SetImageName(const QString& path);
    // Whether a decode is pending; decodeEnded tells when it no longer is.
    bool Decoding() const;
    // Stops a pending decode and empties the picture, which was the previous file's (the name stays);
    // without one, changes nothing.
    void StopDecode();

    // The picture shown (empty when there is none): during a decode still the one before. Assigning copies
    // it, nullptr empties the viewer.
    const TBitmap& Picture() const;
    void SetPicture(const TBitmap* picture);

    // Display: Stretch fills the control; StretchRatio scales a picture larger than the control down to fit,
    // keeping its proportions, and shows a smaller one at natural size (setting either true sets the other
    // false); Center centres a picture smaller than the control; with Scrolling, 12-pixel scroll bars show
    // when the picture is larger than the control and not scaled.
    bool Stretch() const;
    void SetStretch(bool value);
    bool StretchRatio() const;
    void SetStretchRatio(bool value);
    bool Center() const;
    void SetCenter(bool value);
    bool Scrolling() const;
    void SetScrolling(bool value);
    QColor Color() const;
    void SetColor(const QColor& value);

    // Load and save options. ImageDither also dithers when a save reduces the colours.
    TLoadResolution ImageReadRes() const;
    void SetImageReadRes(TLoadResolution value);
    bool ImageDither() const;
    void SetImageDither(bool value);
    TSaveResolution ImageWriteRes() const;
    void SetImageWriteRes(TSaveResolution value);
    TTiffCompression TifSaveCompress() const;
    void SetTifSaveCompress(TTiffCompression value);
    int TiffPage() const;
    void SetTiffPage(int value);
    bool TiffAppend() const;
    void SetTiffAppend(bool value);
    // 1..100 is taken; any other value sets the default, 25 for the quality and 5 for the smoothing.
    int JPegSaveQuality() const;
    void SetJPegSaveQuality(int value);
    int JPegSaveSmooth() const;
    void SetJPegSaveSmooth(int value);
    bool PNGInterLaced() const;
    void SetPNGInterLaced(bool value);

signals:
    // A user's mouse click on the control, and a key pressed while it has the focus.
    void clicked();
    void keyPressed(int key, Qt::KeyboardModifiers modifiers);
    // A pending decode has ended: shown when its picture (or error box) has been shown, false when it was
    // superseded.
    void decodeEnded(bool shown);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    struct TState;

    void StartDecode();
    bool DropDecode();
    void FinishDecode();
    void ShowResult(std::shared_ptr<TBitmap> picture, const QString& error);
    void ShowDecoded(std::shared_ptr<TBitmap> picture);
    void SetWaitCursor(bool value);
    QSize DeviceSize() const;
    QRect PicturePlace() const;
    void UpdateScrollBars();

    std::unique_ptr<TState> state_;
};

}  // namespace pixmerge
