// PLACEHOLDER: replaced by the real JPEG reader and writer.

#include "image_codec.h"

#include "engine/errors.h"

namespace pixmerge::codecs {

namespace {

bool IsJpeg(Bytes) {
    return false;
}

void ReadJpegFile(Bytes, const ReadRequest&, TBitmap&) {
    throw EInvalidGraphic("JPEG files cannot be read yet.");
}

void WriteJpegFile(const TBitmap&, const WriteRequest&, std::vector<std::uint8_t>&) {
    throw EInvalidGraphic("JPEG files cannot be written yet.");
}

}  // namespace

const ImageCodec& JpegCodec() {
    static const ImageCodec codec{TImageFileFormat::Jpeg, "JPEG", {".jpg", ".jpeg"}, IsJpeg, ReadJpegFile, WriteJpegFile};
    return codec;
}

}  // namespace pixmerge::codecs
