// PLACEHOLDER: replaced by the real TGA reader and writer.

#include "image_codec.h"

#include "engine/errors.h"

namespace pixmerge::codecs {

namespace {

bool IsTga(Bytes) {
    return false;
}

void ReadTgaFile(Bytes, const ReadRequest&, TBitmap&) {
    throw EInvalidGraphic("TGA files cannot be read yet.");
}

void WriteTgaFile(const TBitmap&, const WriteRequest&, std::vector<std::uint8_t>&) {
    throw EInvalidGraphic("TGA files cannot be written yet.");
}

}  // namespace

const ImageCodec& TgaCodec() {
    static const ImageCodec codec{TImageFileFormat::Tga, "TGA", {".tga"}, IsTga, ReadTgaFile, WriteTgaFile};
    return codec;
}

}  // namespace pixmerge::codecs
