#pragma once
// Registry keys and their string values, kept in an INI file of our own: one section per key, named after
// its root and path, e.g. [HKEY_LOCAL_MACHINE\Software\Microsoft\Windows\CurrentVersion\Setup].

#include <QString>

namespace pixmerge {

enum class TRegistryRoot { HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE };

class TRegistryStore {
public:
    // keyPath is "\"-separated, e.g. "Software\Microsoft\Windows\CurrentVersion".
    TRegistryStore(TRegistryRoot root, const QString& keyPath, const QString& file = DefaultFile());

    // registry.ini in the settings folder.
    static QString DefaultFile();

    // Reading and writing need an open key. A key exists in the file once a value is written to it.
    void Open() { open_ = true; }
    void Close() { open_ = false; }
    bool IsOpen() const { return open_; }

    // subKey is below the key path; empty for the key itself.
    QString ReadString(const QString& subKey, const QString& valueName, const QString& defaultValue) const;
    // Throws EWriteError when the file cannot be written.
    void WriteString(const QString& subKey, const QString& valueName, const QString& value);

private:
    QString Section(const QString& subKey) const;

    QString key_;
    QString file_;
    bool open_ = false;
};

}  // namespace pixmerge
