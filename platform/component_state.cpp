/*
 * Keeps properties in one section of a profile file, each stored as the name of its value. Save
 * reads the file, writes the keys through WriteTo, then saves it. Restore reads the file and sets
 * each property whose stored name matches one of its values.
 */
#include "platform/component_state.h"

#include "platform/profile_file.h"

#include <algorithm>
#include <exception>
#include <utility>

namespace pixmerge {

TComponentState::TComponentState(const QString& file, const QString& section,
                                 std::vector<TStoredProperty> properties)
    : file_(file), section_(section), properties_(std::move(properties)) {}

void TComponentState::Save() const {
    TProfileFile settings(file_);
    WriteTo(settings);
    settings.Save();
}

void TComponentState::WriteTo(TProfileFile& settings) const {
    // QStringList::value returns an empty string when get gives an index outside values.
    for (const TStoredProperty& property : properties_)
        settings.Write(section_, property.key, property.values.value(property.get()));
}

void TComponentState::Restore() {
    RestoreFrom(TProfileFile(file_));
}

void TComponentState::RestoreFrom(const TProfileFile& settings) {
    for (const TStoredProperty& property : properties_) {
        try {
            const QString current = property.values.value(property.get());
            // The current name is the default, so a missing key matches it and sets the property
            // to its own index.
            const QString text = settings.Read(section_, property.key, current).trimmed();
            const auto named = std::find_if(
                property.values.begin(), property.values.end(),
                [&](const QString& value) { return value.compare(text, Qt::CaseInsensitive) == 0; });
            if (named != property.values.end()) property.set(int(named - property.values.begin()));
        } catch (const std::exception&) {
            // A property that cannot be restored keeps its value.
        }
    }
    // Raised even when no property changed.
    if (OnRestoreState) OnRestoreState();
}

}  // namespace pixmerge
