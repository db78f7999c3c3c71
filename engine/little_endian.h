#pragma once
// Little-endian numbers in file headers (BMP, PCX, TGA, DOS EPS): reads from
// bytes the caller has checked to be there, writes appended to a vector.

#include <cstdint>
#include <vector>

namespace pixmerge {

inline std::uint16_t Get16LE(const std::uint8_t* bytes) {
    return std::uint16_t(bytes[0] | bytes[1] << 8);
}

inline std::uint32_t Get32LE(const std::uint8_t* bytes) {
    return std::uint32_t(Get16LE(bytes)) | std::uint32_t(Get16LE(bytes + 2)) << 16;
}

inline void Put16LE(std::vector<std::uint8_t>& out, std::uint32_t value) {
    out.push_back(std::uint8_t(value));
    out.push_back(std::uint8_t(value >> 8));
}

inline void Put32LE(std::vector<std::uint8_t>& out, std::uint32_t value) {
    Put16LE(out, value & 0xFFFF);
    Put16LE(out, value >> 16);
}

}  // namespace pixmerge
