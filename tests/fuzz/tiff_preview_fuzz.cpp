// Fuzz target: the TIFF preview of a DOS EPS file, through the TIFF reader.

#include "codec_fuzz.h"
#include "codecs/eps_header.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace pixmerge;
    try {
        TBitmap picture;
        codecs::ReadTiffPreview({data, size}, picture);
    } catch (const EPixmergeError&) {
    }
    return 0;
}
