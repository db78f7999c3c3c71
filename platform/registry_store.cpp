#include "platform/registry_store.h"

#include "platform/desktop_folders.h"
#include "platform/profile_file.h"

#include <stdexcept>

namespace pixmerge {

TRegistryStore::TRegistryStore(TRegistryRoot root, const QString& keyPath, const QString& file)
    : key_((root == TRegistryRoot::HKEY_CURRENT_USER ? "HKEY_CURRENT_USER\\" : "HKEY_LOCAL_MACHINE\\") +
           keyPath),
      file_(file) {}

QString TRegistryStore::DefaultFile() {
    return SettingsFolder() + "/registry.ini";
}

QString TRegistryStore::ReadString(const QString& subKey, const QString& valueName,
                                   const QString& defaultValue) const {
    return ReadProfileString(file_, Section(subKey), valueName, defaultValue);
}

void TRegistryStore::WriteString(const QString& subKey, const QString& valueName, const QString& value) {
    WriteProfileString(file_, Section(subKey), valueName, value);
}

QString TRegistryStore::Section(const QString& subKey) const {
    if (!open_) throw std::logic_error("The registry key is not open");
    return subKey.isEmpty() ? key_ : key_ + u'\\' + subKey;
}

}  // namespace pixmerge
