#pragma once
// Runs one codec's reader on the fuzzer's bytes: our exceptions are the expected
// outcome of bad input; anything else (a crash, a sanitizer report, another
// exception, a hang) is a fault.

#include "codecs/image_codec.h"
#include "engine/errors.h"

#include <cstddef>
#include <cstdint>

namespace pixmerge::fuzz {

inline int ReadWith(const codecs::ImageCodec& codec, const std::uint8_t* data, std::size_t size) {
    const codecs::Bytes bytes(data, size);
    try {
        TBitmap picture;
        codec.read(bytes, {}, picture);
    } catch (const EPixmergeError&) {
    }
    return 0;
}

}  // namespace pixmerge::fuzz
