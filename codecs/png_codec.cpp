// PLACEHOLDER: replaced by the real PNG reader and writer.

#include "image_codec.h"

#include "engine/errors.h"

namespace pixmerge::codecs {

namespace {

bool IsPng(Bytes) {
    return false;
}

void ReadPngFile(Bytes, const ReadRequest&, TBitmap&) {
    throw EInvalidGraphic("PNG files cannot be read yet.");
}

void WritePngFile(const TBitmap&, const WriteRequest&, std::vector<std::uint8_t>&) {
    throw EInvalidGraphic("PNG files cannot be written yet.");
}

}  // namespace

const ImageCodec& PngCodec() {
    static const ImageCodec codec{TImageFileFormat::Png, "PNG", {".png"}, IsPng, ReadPngFile, WritePngFile};
    return codec;
}

}  // namespace pixmerge::codecs
