#pragma once
// The interface every format's reader and writer offers (one source file per
// format), and the list of them that image_file.cpp chooses from.
//
// A reader gets the whole file in memory and decodes it into a 24-bit picture
// (or, for BMP, the file's own depth); the caller reduces the depth afterwards.
// A writer gets a picture already brought to the save depth and writes the file
// into out, which is the file being written (so that no writer holds a whole
// file in memory): the file starts at out's position when the writer is called.
// A writer that goes back over what it wrote (TIFF) seeks and reads in out.
// Both raise EInvalidGraphic with the fault (without the file's name, which the
// caller adds) and never read outside the file's bytes. Both report their
// progress to the request's span as they go, a row or a band of rows at a time.

#include "color_depth.h"
#include "image_file.h"
#include "progress.h"

#include <cstdint>
#include <iostream>
#include <span>
#include <stop_token>
#include <string_view>

namespace pixmerge::codecs {

using Bytes = std::span<const std::uint8_t>;

struct ReadRequest {
    int tiffPage = 0;
    ProgressSpan progress = {};  // reported as the picture is decoded
    std::stop_token stop = {};   // a reader that runs another program ends it and raises EStopped
};

struct WriteRequest {
    const TSaveOptions& options;
    SaveDepth depth;
    // A TIFF page is added to the file that out already holds from its start
    // position to its end; false for a new file.
    bool addPage = false;
    ProgressSpan progress = {};  // reported as the file is written
};

// A format (its description) with its reader and writer.
struct ImageCodec : TImageFileFormatInfo {
    // Whether the file's first bytes belong to this format.
    bool (*matches)(Bytes head);
    void (*read)(Bytes file, const ReadRequest& request, TBitmap& picture);
    void (*write)(const TBitmap& picture, const WriteRequest& request, std::iostream& out);
};

const ImageCodec& JpegCodec();
const ImageCodec& BmpCodec();
const ImageCodec& PcxCodec();
const ImageCodec& PngCodec();
const ImageCodec& TgaCodec();
const ImageCodec& TiffCodec();
const ImageCodec& EpsCodec();

// Sizes from file headers pass here before anything is allocated: a side below 1
// raises EInvalidGraphic, a picture beyond the machine's memory EOutOfResources.
void CheckPictureSize(std::int64_t width, std::int64_t height);

// A 24-bit picture of the size, after CheckPictureSize.
void StartTrueColorPicture(TBitmap& picture, std::int64_t width, std::int64_t height);

}  // namespace pixmerge::codecs
