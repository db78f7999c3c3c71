/*
 * Plain value types for pixel positions and half-open rectangles, built either from edges (Rect)
 * or from an origin and a size (Bounds).
 */
#pragma once
// Points and rectangles. Right and Bottom are exclusive.

namespace pixmerge {

struct TPoint {
    int X = 0;
    int Y = 0;
    friend bool operator==(const TPoint&, const TPoint&) = default;
};

struct TRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    constexpr int Width() const { return Right - Left; }
    constexpr int Height() const { return Bottom - Top; }
    // A rectangle with Right left of Left or Bottom above Top counts as empty too, not only one of
    // zero size.
    constexpr bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
    friend bool operator==(const TRect&, const TRect&) = default;
};

constexpr TRect Rect(int left, int top, int right, int bottom) {
    return {left, top, right, bottom};
}
constexpr TRect Bounds(int left, int top, int width, int height) {
    // Bounds(2, 3, 4, 5) gives Left 2, Top 3, Right 6, Bottom 8.
    return {left, top, left + width, top + height};
}

}  // namespace pixmerge
