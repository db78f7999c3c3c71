// PLACEHOLDER: replaced by the real EPS reader and writer.

#include "image_codec.h"

#include "engine/errors.h"

namespace pixmerge::codecs {

namespace {

bool IsEps(Bytes) {
    return false;
}

void ReadEpsFile(Bytes, const ReadRequest&, TBitmap&) {
    throw EInvalidGraphic("EPS files cannot be read yet.");
}

void WriteEpsFile(const TBitmap&, const WriteRequest&, std::vector<std::uint8_t>&) {
    throw EInvalidGraphic("EPS files cannot be written yet.");
}

}  // namespace

const ImageCodec& EpsCodec() {
    static const ImageCodec codec{TImageFileFormat::Eps, "EPS", {".eps"}, IsEps, ReadEpsFile, WriteEpsFile};
    return codec;
}

}  // namespace pixmerge::codecs
