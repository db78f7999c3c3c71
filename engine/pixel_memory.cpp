/*
 * Provides the memory that picture pixels live in, with a size check before any allocation. Blocks
 * under 1 MiB come from 64-byte aligned operator new. Larger ones are anonymous mappings rounded
 * up to whole 2 MiB pages, and one released mapping is kept for the next request of the same
 * capacity. A capacity_ of zero marks a heap block, which tells reset how to free it.
 * PictureMemory checks the size and turns an allocation failure into EOutOfResources.
 */
#include "pixel_memory.h"

#include "errors.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <limits>
#include <mutex>
#include <new>
#include <string>
#include <utility>

namespace pixmerge {

namespace {

constexpr std::size_t kMapThreshold = 1 << 20;  // blocks from here on are mapped
constexpr std::size_t kHugePage = 2 << 20;      // map in whole huge pages

struct MappedBlock {
    std::uint8_t* data = nullptr;
    std::size_t capacity = 0;
};

// The last released mapped block, kept for the next block of its size. Asking for another size unmaps it,
// so that kept memory never adds to a new block's. Guarded: tests and tools may use pictures on several
// threads.
class BlockCache {
public:
    std::uint8_t* Take(std::size_t capacity) {
        // Swapping in an empty block empties the cache under the lock, so two threads can never
        // take the same block.
        const MappedBlock block = Swap({});
        if (block.capacity == capacity) return block.data;
        Unmap(block);
        return nullptr;
    }

    // The released block is kept, and the block it displaces is unmapped.
    void Give(std::uint8_t* data, std::size_t capacity) { Unmap(Swap({data, capacity})); }

private:
    MappedBlock Swap(MappedBlock block) {
        std::lock_guard lock(mutex_);
        std::swap(block, kept_);
        return block;
    }

    static void Unmap(const MappedBlock& block) {
        // Unmapping happens after the lock is released, in Take and Give alike.
        if (block.data) munmap(block.data, block.capacity);
    }

    std::mutex mutex_;
    MappedBlock kept_;
};

BlockCache& Cache() {
    static BlockCache* cache = new BlockCache;  // never destroyed: blocks may be released at exit
    return *cache;
}

}  // namespace

PixelMemory::PixelMemory(std::size_t bytes) : size_(bytes) {
    if (bytes == 0) return;
    if (bytes < kMapThreshold) {
        // A block from here must be freed with the aligned operator delete of the same alignment,
        // as reset does.
        data_ = static_cast<std::uint8_t*>(::operator new(bytes, std::align_val_t(64)));
        return;
    }
    // For example, 3 MiB (3145728 bytes) gives (3145728 + 2097151) / 2097152 = 2 pages, a capacity
    // of 4 MiB.
    capacity_ = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    data_ = Cache().Take(capacity_);
    // A reused block still holds the pixels it held before; only a fresh mapping starts out
    // zeroed.
    if (data_) return;
    void* mapped = mmap(nullptr, capacity_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) {
        size_ = capacity_ = 0;
        throw std::bad_alloc();
    }
    // The huge-page advice is a hint only; its result is not checked.
    madvise(mapped, capacity_, MADV_HUGEPAGE);
    data_ = static_cast<std::uint8_t*>(mapped);
}

PixelMemory::~PixelMemory() {
    reset();
}

PixelMemory::PixelMemory(PixelMemory&& other) noexcept
    : data_(other.data_), size_(other.size_), capacity_(other.capacity_) {
    other.data_ = nullptr;
    other.size_ = other.capacity_ = 0;
}

PixelMemory& PixelMemory::operator=(PixelMemory&& other) noexcept {
    if (this != &other) {
        // Our block is freed first, so the swaps leave the other object empty.
        reset();
        std::swap(data_, other.data_);
        std::swap(size_, other.size_);
        std::swap(capacity_, other.capacity_);
    }
    return *this;
}

void PixelMemory::reset() {
    if (!data_) return;
    if (capacity_ == 0)
        ::operator delete(data_, std::align_val_t(64));
    else
        Cache().Give(data_, capacity_);
    data_ = nullptr;
    size_ = capacity_ = 0;
}

std::int64_t MaxPictureBytes() {
    static const std::int64_t limit = [] {
        // The limit is the physical memory size, capped at the largest int32; a size that is not
        // positive falls back to that cap.
        const std::int64_t physical = std::int64_t(sysconf(_SC_PHYS_PAGES)) * sysconf(_SC_PAGESIZE);
        const std::int64_t int32Limit = std::numeric_limits<std::int32_t>::max();
        return physical > 0 ? std::min(physical, int32Limit) : int32Limit;
    }();
    return limit;
}

EOutOfResources PictureTooLarge(std::int64_t width, std::int64_t height) {
    return EOutOfResources("A picture of " + std::to_string(width) + " x " + std::to_string(height) +
                           " pixels is too large for this computer's memory.");
}

std::int64_t CheckedPictureBytes(std::int64_t width, std::int64_t height) {
    if (width < 0 || height < 0) throw EOutOfResources("A picture cannot have a negative size.");
    // Each factor alone is bounded first, so the product cannot overflow.
    const std::int64_t limit = MaxPictureBytes();
    // Bounding each factor by the limit first keeps the row size and the division below in range.
    if (width > limit || height > limit) throw PictureTooLarge(width, height);
    const std::int64_t rowBytes = BytesPerRowFor(width);
    // This tests rowBytes * height > limit without multiplying: with limit 100 and height 7, 100 /
    // 7 = 14, so 15 bytes per row (105 in all) is refused and 14 (98) passes. A height of zero
    // gives zero bytes.
    if (height != 0 && rowBytes > limit / height) throw PictureTooLarge(width, height);
    return rowBytes * height;
}

PixelMemory PictureMemory(std::int64_t width, std::int64_t height) {
    const std::int64_t bytes = CheckedPictureBytes(width, height);
    try {
        // Zero bytes yields empty memory without any allocation.
        return PixelMemory(std::size_t(bytes));
    } catch (const std::bad_alloc&) {
        throw EOutOfResources("Not enough memory for a " + std::to_string(width) + " x " +
                              std::to_string(height) + " picture.");
    }
}

}  // namespace pixmerge
