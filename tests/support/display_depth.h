#pragma once
// Emulates a display of the given depth for the guard's lifetime, then 24 bits again.

#include "engine/canvas.h"

namespace pixmerge::test {

class DisplayDepth {
public:
    explicit DisplayDepth(int bits) { SetDisplayBitsPerPixel(bits); }
    ~DisplayDepth() { SetDisplayBitsPerPixel(24); }
    DisplayDepth(const DisplayDepth&) = delete;
    DisplayDepth& operator=(const DisplayDepth&) = delete;
};

}  // namespace pixmerge::test
