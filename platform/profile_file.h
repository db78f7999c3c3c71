#pragma once
// Profile (INI) files read and written the way the Windows profile functions do it: raw "key=value" lines
// under "[Section]" lines, names matched without regard to letter case, the rest of the file kept as it is.
//
// The file is taken as bytes: a write changes only the lines it writes (a replaced key keeps its spelling
// and its line end; a new line takes the line end of the file's first line, "\n" in a file without one), so
// other sections and keys keep their bytes exactly, in whatever encoding they were written; a UTF-8
// byte-order mark at the start is read past and kept. Values are
// written in UTF-8 and read as UTF-8, or as Latin-1 where they are not valid UTF-8. A line break can be
// neither a name nor a value: writing one throws std::invalid_argument and changes nothing.

#include <QByteArray>
#include <QString>

#include <optional>
#include <stdexcept>
#include <vector>

namespace pixmerge {

// A file that could not be written; the message is "Unable to write to <file>".
class EWriteError : public std::runtime_error {
public:
    explicit EWriteError(const QString& file);
};

struct TProfileEntry {
    QString key;
    QString value;
};

// A profile file read once: any number of reads and writes work on what was read, and Save writes the
// result back with one rewrite of the file.
class TProfileFile {
public:
    // Reads the file; a missing or unreadable one reads as empty.
    explicit TProfileFile(const QString& file);

    const QString& File() const { return file_; }

    // The value of key in section, blanks at its end removed; defaultValue when the section or key is
    // missing. Only the first section of that name counts.
    QString Read(const QString& section, const QString& key, const QString& defaultValue) const;

    // Sets key in section to value: in place when the key is there, else after the section's last key, else
    // in a new section at the end.
    void Write(const QString& section, const QString& key, const QString& value);

    // Replaces the file whole through a temporary file, creating its folder as needed, so a failed write
    // (EWriteError) leaves the old one as it was.
    void Save() const;

private:
    // A run of the file's lines, with their line ends: one "[section]" line, one "key=value" line, or any
    // number of other lines (blank lines, comments).
    struct TLines {
        enum TKind { Other, Section, Key } kind;
        QByteArray bytes;
        QString name;  // the section's or the key's, for Section and Key
    };

    // Indexes into lines_: the first "[section]" line of that name, the key's line in that section, and
    // the section's last key line (its header when it has none), after which a new key goes.
    struct TPlace {
        std::optional<std::size_t> section, key, lastKey;
    };
    TPlace Find(const QString& section, const QString& key) const;

    QString file_;
    std::vector<TLines> lines_;
    QByteArray lineEnd_;  // for the lines a write adds
};

// The value of key in section, or defaultValue when the file, the section or the key is missing.
QString ReadProfileString(const QString& file, const QString& section, const QString& key,
                          const QString& defaultValue);

// Sets key in section to value, creating the file, its folder, the section and the key as needed. The file
// is replaced whole through a temporary file, so a failed write (EWriteError) leaves the old one as it was.
void WriteProfileString(const QString& file, const QString& section, const QString& key,
                        const QString& value);

// Sets several keys of one section, in order, as that many WriteProfileString calls would, with one read and
// one rewrite of the file.
void WriteProfileStrings(const QString& file, const QString& section,
                         const std::vector<TProfileEntry>& entries);

}  // namespace pixmerge
