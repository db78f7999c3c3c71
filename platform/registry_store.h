#pragma once
// Registry keys and their string values, kept in an INI file of our own: one section per key, named after
// its root and path, e.g. [HKEY_LOCAL_MACHINE\Software\Microsoft\Windows\CurrentVersion\Setup].
//
// Every value reads back as it was written. A value is stored as it is ("C:\Win98", "%SystemRoot%\x")
// unless a line of the file could not hold it or would not give it back: one with a control character (a
// line break above all), with a blank at either end, or beginning with "%%". Such a value is stored as "%%"
// followed by the value with '%', blanks and control characters percent-encoded as UTF-8 ("a b\n" is
// stored as "%%a%20b%0A").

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
