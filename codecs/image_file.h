#pragma once
// Picture files in seven formats: JPEG, BMP, PCX, PNG, TGA, TIFF and EPS.
//
// LoadImageFile chooses the reader by the file's extension (letter case ignored)
// and confirms it by the file's first bytes; a file whose bytes belong to another
// format is read by that format's reader. The decoded picture is then reduced to
// the colour depth the load options name. SaveImageFile writes a picture in a
// format at the depth the save options name, through a temporary file renamed
// over the target, so a failed save leaves an existing file as it was.
//
// Pictures are engine TBitmaps: 24-bit pixels plus a pixel format and, at 1, 4
// and 8 bits, a colour table that holds every pixel's colour.
//
// Every failure raises EInvalidGraphic (EOutOfResources for pictures beyond the
// machine's memory) with a message that names the file and the fault. A load
// stopped through its options raises EStopped, as the reader raised it.

#include "engine/bitmap.h"

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace pixmerge {

enum class TImageFileFormat { Jpeg, Bmp, Pcx, Png, Tga, Tiff, Eps };

// The depth a picture is reduced to when it is loaded.
enum class TLoadResolution { lColorVga, lMonoChrome, lColor16, lColor256, lColorTrue, lAutoMatic };
// The depth a picture is written with (each format's column of the save-depth table).
enum class TSaveResolution { sColorVga, sMonoChrome, sColor16, sColor256, sColorTrue, sJpegGray, sAutoMatic };
// TIFF compressions, by the Compression tag each writes: 1, 2, 3, 4, 5, 32773.
enum class TTiffCompression { sNONE, sCCITT, sFAXCCITT3, sFAXCCITT4, sLZW, sPACKBITS };

// Told how far a load or a save has come, in percent: 0 at its start, 100 at its end, rising in between
// (a row or a band of rows at a time, only when the percentage rises). It is called from inside the
// format libraries, so it must not throw.
using TProgress = std::function<void(int percent)>;

struct TLoadOptions {
    TLoadResolution readRes = TLoadResolution::lAutoMatic;
    bool dither = false;  // Floyd-Steinberg error diffusion when reducing
    int tiffPage = 0;     // the page of a TIFF file, from 0
    TProgress progress = {};
    // Asked to stop, a load that runs another program (an EPS render) ends it and raises EStopped.
    std::stop_token stop = {};
};

struct TSaveOptions {
    TSaveResolution writeRes = TSaveResolution::sAutoMatic;
    bool dither = false;
    int jpegQuality = 25;  // 1..100; any other value gives 25
    int jpegSmooth = 5;    // 1..100; any other value gives 5
    bool pngInterlaced = false;
    TTiffCompression tiffCompression = TTiffCompression::sNONE;
    bool tiffAppend = false;  // false replaces the file, true adds a page to it
    TProgress progress = {};
};

// A format as the codecs know it.
struct TImageFileFormatInfo {
    TImageFileFormat format;
    std::string_view name;  // "JPEG", "BMP", ...
    // Lower case, with the dot; the first is given to written files.
    std::vector<std::string_view> extensions;
};

// Every format once, ordered as TImageFileFormat (JPEG, BMP, PCX, PNG, TGA, TIFF, EPS): the order
// they are shown in.
std::span<const TImageFileFormatInfo> ImageFileFormats();

// The format an extension (".jpg", ".TIFF", ...) names, if any.
std::optional<TImageFileFormat> FormatForExtension(std::string_view extension);
// The extension the converter gives files of a format, upper case: ".JPG", ".BMP", ...
std::string_view ExtensionOf(TImageFileFormat format);
// "JPEG", "BMP", ...
std::string_view NameOf(TImageFileFormat format);

// The format whose mark a file's first bytes carry, if any (TGA, which has none, when its header makes
// sense).
std::optional<TImageFileFormat> FormatOfBytes(std::span<const std::uint8_t> head);

std::unique_ptr<TBitmap> LoadImageFile(const std::string& path, const TLoadOptions& options);
// LoadImageFile for a whole file already in memory (read from a pipe): its format comes from its bytes
// alone; name stands for the file in messages.
std::unique_ptr<TBitmap> LoadImageBytes(std::span<const std::uint8_t> bytes, const std::string& name,
                                        const TLoadOptions& options);
void SaveImageFile(const std::string& path, TImageFileFormat format, const TBitmap& picture,
                   const TSaveOptions& options);
// SaveImageFile into a stream that reads, writes and seeks (a memory buffer bound for a pipe), from its
// position; name stands for the file in messages.
void WriteImage(std::iostream& out, const std::string& name, TImageFileFormat format, const TBitmap& picture,
                const TSaveOptions& options);

// Lets TPicture::LoadFromFile read every format but BMP (which it reads itself, at the file's depth)
// through LoadImageFile, at 24 bits.
void RegisterPictureFileFormats();

}  // namespace pixmerge
