// Fuzz target: the PCX reader.

#include "codec_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return pixmerge::fuzz::ReadWith(pixmerge::codecs::PcxCodec(), data, size);
}
