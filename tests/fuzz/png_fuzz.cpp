// Fuzz target: the PNG reader, with its own checks before and around the library.

#include "codec_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return pixmerge::fuzz::ReadWith(pixmerge::codecs::PngCodec(), data, size);
}
