#pragma once
// The keys of the knob and the switch slider, as Qt's dial and slider have them.

#include <Qt>

#include <optional>

namespace pixmerge {

// Where a key moves a position: Up and Right one small step up, Down and Left
// one down, the page keys a large step, Home and End to the ends. Empty for
// any other key; the result is not clamped.
template <class T>
std::optional<T> StepKeyTarget(int key, T position, T small, T large, T minimum, T maximum) {
    switch (key) {
        case Qt::Key_Up:
        case Qt::Key_Right: return position + small;
        case Qt::Key_Down:
        case Qt::Key_Left: return position - small;
        case Qt::Key_PageUp: return position + large;
        case Qt::Key_PageDown: return position - large;
        case Qt::Key_Home: return minimum;
        case Qt::Key_End: return maximum;
        default: return std::nullopt;
    }
}

}  // namespace pixmerge
