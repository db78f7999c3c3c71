// PLACEHOLDER: replaced by the real TIFF reader and writer.

#include "image_codec.h"

#include "engine/errors.h"

namespace pixmerge::codecs {

namespace {

bool IsTiff(Bytes) {
    return false;
}

void ReadTiffFile(Bytes, const ReadRequest&, TBitmap&) {
    throw EInvalidGraphic("TIFF files cannot be read yet.");
}

void WriteTiffFile(const TBitmap&, const WriteRequest&, std::vector<std::uint8_t>&) {
    throw EInvalidGraphic("TIFF files cannot be written yet.");
}

}  // namespace

const ImageCodec& TiffCodec() {
    static const ImageCodec codec{TImageFileFormat::Tiff, "TIFF", {".tif", ".tiff"}, IsTiff, ReadTiffFile, WriteTiffFile};
    return codec;
}

}  // namespace pixmerge::codecs
