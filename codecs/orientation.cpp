#include "orientation.h"

#include "image_codec.h"

#include <cstddef>
#include <cstdint>

namespace pixmerge::codecs {

void OrientPicture(const TBitmap& stored, int orientation, TBitmap& shown) {
    const int lastX = stored.Width() - 1, lastY = stored.Height() - 1;
    const std::ptrdiff_t right = 3, down = stored.Stride();
    // The stored pixel that lands at the shown picture's top left, and how far one
    // step right and one step down in the shown picture move in the stored one.
    struct Walk {
        int x, y;
        std::ptrdiff_t alongRow, alongColumn;
    };
    Walk walk{0, 0, right, down};
    switch (orientation) {
        case 2: walk = {lastX, 0, -right, down}; break;
        case 3: walk = {lastX, lastY, -right, -down}; break;
        case 4: walk = {0, lastY, right, -down}; break;
        case 5: walk = {0, 0, down, right}; break;
        case 6: walk = {0, lastY, -down, right}; break;
        case 7: walk = {lastX, lastY, -down, -right}; break;
        case 8: walk = {lastX, 0, down, -right}; break;
        default: break;
    }
    const bool turned = orientation >= 5 && orientation <= 8;
    StartTrueColorPicture(shown, turned ? stored.Height() : stored.Width(),
                          turned ? stored.Width() : stored.Height());
    const std::uint8_t* origin = stored.ScanLine(walk.y) + 3 * walk.x;
    for (int y = 0; y < shown.Height(); ++y) {
        const std::uint8_t* from = origin + y * walk.alongColumn;
        std::uint8_t* to = shown.ScanLine(y);
        for (int x = 0; x < shown.Width(); ++x, from += walk.alongRow, to += 3) {
            to[0] = from[0];
            to[1] = from[1];
            to[2] = from[2];
        }
    }
}

}  // namespace pixmerge::codecs
