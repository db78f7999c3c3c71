#pragma once
// Owned blocks of pixel memory.
//
// A 12-megapixel picture is a 36 MB block, and the page faults of a fresh block's
// first write cost as much as a quick pixel operation. Large blocks are therefore
// mapped with transparent huge pages, and the last released block is kept for the
// next block of its size (a rotation's temporary, the pipeline's next buffer).
// Only one is kept, and asking for another size gives it back first, so kept
// memory never adds to new pixel memory (only the heap's own growth can meet
// it). Small blocks come from the ordinary heap. The content of a new block is
// undefined.

#include "errors.h"

#include <cstddef>
#include <cstdint>

namespace pixmerge {

class PixelMemory {
public:
    PixelMemory() = default;
    // Throws std::bad_alloc when the memory cannot be had.
    explicit PixelMemory(std::size_t bytes);
    ~PixelMemory();
    PixelMemory(PixelMemory&& other) noexcept;
    PixelMemory& operator=(PixelMemory&& other) noexcept;
    PixelMemory(const PixelMemory&) = delete;
    PixelMemory& operator=(const PixelMemory&) = delete;

    std::uint8_t* data() const { return data_; }
    std::size_t size() const { return size_; }
    bool empty() const { return data_ == nullptr; }
    void reset();

private:
    std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;      // bytes asked for
    std::size_t capacity_ = 0;  // bytes mapped (0 for heap blocks)
};

// Bytes of one 24-bit row padded to a multiple of 4: 3*width + width%4.
constexpr std::int64_t BytesPerRowFor(std::int64_t width) {
    return 3 * width + width % 4;
}

// The largest pixel memory a picture may have: its size must fit the 32-bit byte
// count the buffer keeps, and the machine's physical memory.
std::int64_t MaxPictureBytes();

// The error for a picture that does not fit this computer's memory.
EOutOfResources PictureTooLarge(std::int64_t width, std::int64_t height);

// Throws EOutOfResources when a width x height 24-bit picture would exceed
// MaxPictureBytes (or the sizes are negative); returns its byte count.
std::int64_t CheckedPictureBytes(std::int64_t width, std::int64_t height);

// The pixel memory of a width x height 24-bit picture (none for a zero side),
// after CheckedPictureBytes. When the machine cannot give it: EOutOfResources
// "Not enough memory for a W x H picture."
PixelMemory PictureMemory(std::int64_t width, std::int64_t height);

}  // namespace pixmerge
