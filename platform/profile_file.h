#pragma once
// Profile (INI) files read and written the way the Windows profile functions do it: raw "key=value" lines
// under "[Section]" lines, names matched without regard to letter case, the rest of the file kept as it is.

#include <QString>

#include <stdexcept>
#include <vector>

namespace pixmerge {

// A file that could not be written; the message is "Unable to write to <file>".
class EWriteError : public std::runtime_error {
public:
    explicit EWriteError(const QString& file);
};

// The value of key in section, or defaultValue when the file, the section or the key is missing.
QString ReadProfileString(const QString& file, const QString& section, const QString& key,
                          const QString& defaultValue);

// Sets key in section to value, creating the file, its folder, the section and the key as needed. The file
// is replaced whole through a temporary file, so a failed write (EWriteError) leaves the old one as it was.
void WriteProfileString(const QString& file, const QString& section, const QString& key,
                        const QString& value);

struct TProfileEntry {
    QString key;
    QString value;
};

// Sets several keys of one section, in order, as that many WriteProfileString calls would, with one
// rewrite of the file.
void WriteProfileStrings(const QString& file, const QString& section,
                         const std::vector<TProfileEntry>& entries);

}  // namespace pixmerge
