#pragma once
// Little-endian numbers in file headers (PCX, TGA, DOS EPS): reads at an offset
// the caller has checked to lie within the bytes, writes appended to a vector.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace pixmerge::codecs {

inline std::uint16_t Get16LE(std::span<const std::uint8_t> bytes, std::size_t offset) {
    return std::uint16_t(bytes[offset] | bytes[offset + 1] << 8);
}

inline std::uint32_t Get32LE(std::span<const std::uint8_t> bytes, std::size_t offset) {
    return std::uint32_t(Get16LE(bytes, offset)) | std::uint32_t(Get16LE(bytes, offset + 2)) << 16;
}

inline void Put16LE(std::vector<std::uint8_t>& out, unsigned value) {
    out.push_back(std::uint8_t(value));
    out.push_back(std::uint8_t(value >> 8));
}

}  // namespace pixmerge::codecs
