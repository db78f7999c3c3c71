/*
 * Builds the file-dialog filters and the open dialog's preview from the codecs' table of formats,
 * and reads and writes pictures for them. Patterns and Entry turn one format into the text its
 * filter shows, and the two filter builders join those entries with ";;". ReadPicture sends BMP
 * files to the engine's reader and every other file to the codecs. PicturePreview uses it to show
 * a file.
 */
#include "app/picture_dialogs.h"

#include "codecs/image_file.h"
#include "codecs/picture_save.h"
#include "imager/bitmap_image.h"

#include <QStringList>

#include <memory>

namespace pixmerge {
namespace {

// "*.jpg *.jpeg"
QString Patterns(const TImageFileFormatInfo& format) {
    QStringList patterns;
    for (const std::string_view extension : format.extensions)
        patterns << u'*' + QString::fromUtf8(extension.data(), qsizetype(extension.size()));
    return patterns.join(u' ');
}

// "JPEG files (*.jpg *.jpeg)"
QString Entry(const TImageFileFormatInfo& format) {
    return QStringLiteral("%1 files (%2)")
        .arg(QString::fromUtf8(format.name.data(), qsizetype(format.name.size())), Patterns(format));
}

std::optional<TImageFileFormat> FormatOf(const QString& file) {
    return FormatForExtension(FileExtension(file.toStdString()));
}

// A BMP file at its own depth (the engine's reader, which the codecs use too, before they make every
// picture 24 bits); any other through the codecs.
std::unique_ptr<TBitmap> ReadPicture(const QString& file) {
    // An unknown or missing extension gives no format, so that file also goes to the codecs.
    if (FormatOf(file) != TImageFileFormat::Bmp) {
        TLoadOptions options;
        options.readRes = TLoadResolution::lColorTrue;
        return LoadImageFile(file.toStdString(), options);
    }
    auto picture = std::make_unique<TBitmap>();
    picture->LoadFromFile(file.toStdString());
    return picture;
}

}  // namespace

QString OpenPictureFilter() {
    QStringList all, entries;
    for (const TImageFileFormatInfo& format : ImageFileFormats()) {
        all << Patterns(format);
        entries << Entry(format);
    }
    // With JPEG and PNG in the table this gives "Picture files (*.jpg *.jpeg *.png);;JPEG files
    // (*.jpg *.jpeg);;PNG files (*.png);;All files (*)".
    return QStringList{"Picture files (" + all.join(u' ') + ')', entries.join(";;"), "All files (*)"}.join(
        ";;");
}

QString SavePictureFilter() {
    QStringList entries;
    for (const TImageFileFormatInfo& format : ImageFileFormats())
        entries.insert(format.format == TImageFileFormat::Bmp ? 0 : entries.size(), Entry(format));
    return entries.join(";;");
}

TFilePreview PicturePreview(const QString& file, QSize bounds) {
    try {
        const std::unique_ptr<TBitmap> picture = ReadPicture(file);
        const QImage image = ImageOf(*picture);
        const bool fits = image.width() <= bounds.width() && image.height() <= bounds.height();
        // Scaling keeps the aspect ratio, so 4000 x 3000 into 200 x 200 becomes 200 x 150. The
        // text still reports the file's own size and the bit depth the reader gave it.
        return {fits ? image.copy() : image.scaled(bounds, Qt::KeepAspectRatio, Qt::SmoothTransformation),
                QStringLiteral("%1 x %2, %3 bits")
                    .arg(image.width())
                    .arg(image.height())
                    .arg(picture->BitCount())};
    } catch (const std::exception&) {
        // Any std::exception thrown while reading or converting gives the empty preview, not an
        // error.
        return {};
    }
}

void SavePictureFile(const QString& file, const TfcBitmap& bitmap) {
    SavePicture(file.toStdString(), bitmap);
}

}  // namespace pixmerge
