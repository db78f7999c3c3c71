// PLACEHOLDER: replaced by the real PCX reader and writer.

#include "image_codec.h"

#include "engine/errors.h"

namespace pixmerge::codecs {

namespace {

bool IsPcx(Bytes) {
    return false;
}

void ReadPcxFile(Bytes, const ReadRequest&, TBitmap&) {
    throw EInvalidGraphic("PCX files cannot be read yet.");
}

void WritePcxFile(const TBitmap&, const WriteRequest&, std::vector<std::uint8_t>&) {
    throw EInvalidGraphic("PCX files cannot be written yet.");
}

}  // namespace

const ImageCodec& PcxCodec() {
    static const ImageCodec codec{TImageFileFormat::Pcx, "PCX", {".pcx"}, IsPcx, ReadPcxFile, WritePcxFile};
    return codec;
}

}  // namespace pixmerge::codecs
