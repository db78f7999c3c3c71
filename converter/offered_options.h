#pragma once
// What the converter window offers of an option table (codecs/option_names.h):
// the values with a caption, in the table's order, which is the order of the
// window's items.

#include "codecs/option_names.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstddef>
#include <vector>

namespace pixmerge {

template <typename T, std::size_t N>
std::vector<TOptionName<T>> OfferedOptions(const std::array<TOptionName<T>, N>& names) {
    std::vector<TOptionName<T>> offered;
    for (const TOptionName<T>& name : names)
        if (!name.caption.empty()) offered.push_back(name);
    return offered;
}

template <typename T>
QString CaptionOf(const TOptionName<T>& name) {
    return QString::fromUtf8(name.caption.data(), qsizetype(name.caption.size()));
}

// The value's place among the offered ones; -1 when it is not offered.
template <typename T>
int IndexOf(const std::vector<TOptionName<T>>& offered, T value) {
    for (std::size_t i = 0; i < offered.size(); ++i)
        if (offered[i].value == value) return int(i);
    return -1;
}

// The window's items for the offered values.
template <typename T>
QStringList CaptionsOf(const std::vector<TOptionName<T>>& offered) {
    QStringList captions;
    for (const TOptionName<T>& name : offered)
        captions << CaptionOf(name);
    return captions;
}

}  // namespace pixmerge
