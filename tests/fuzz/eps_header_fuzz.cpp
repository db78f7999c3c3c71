// Fuzz target: the EPS header (DOS binary sections and the bounding box comments).

#include "codec_fuzz.h"
#include "codecs/eps_header.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace pixmerge;
    try {
        const codecs::EpsSections sections = codecs::SplitEpsFile({data, size});
        codecs::FindBoundingBox(sections.postScript);
    } catch (const EPixmergeError&) {
    }
    return 0;
}
