/*
 * Reads and writes profile files made of "[section]" lines and "key=value" lines, keeping every
 * other byte as it was. The constructor splits the file into entries: one for each section or key
 * line, and one for each run of other lines. Joined in order, those entries give back the file
 * unchanged. Find locates the first matching section and key by name, ignoring letter case; Read
 * and Write act on the bytes of the entry it finds. Save joins the entries and replaces the file
 * in one step, and the free functions wrap one read, the writes and one save.
 */
#include "platform/profile_file.h"

#include <QByteArrayView>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

#include <optional>

namespace pixmerge {
namespace {

// UTF-8 where the bytes are valid UTF-8, Latin-1 otherwise.
QString Decode(QByteArrayView bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(bytes);
    // If any sequence is invalid, the whole text is read as Latin-1.
    return utf8.hasError() ? QString::fromLatin1(bytes) : text;
}

bool SameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The name in a "[name]" line; nothing for other lines.
std::optional<QString> SectionName(QByteArrayView line) {
    const QByteArrayView trimmed = line.trimmed();
    const qsizetype end = trimmed.indexOf(']');
    if (!trimmed.startsWith('[') || end < 0) return std::nullopt;
    // "[ Main ] ; note" gives "Main": the text after the first ']' is ignored, and the name is
    // trimmed.
    return Decode(trimmed.sliced(1, end - 1)).trimmed();
}

// The line end that closes bytes: "\r\n", "\n", "\r" or none.
QByteArrayView LineEnd(const QByteArray& bytes) {
    // The constructor splits lines only at '\n', so a lone "\r" can close only the file's last
    // line.
    if (bytes.endsWith("\r\n")) return "\r\n";
    if (bytes.endsWith('\n')) return "\n";
    if (bytes.endsWith('\r')) return "\r";
    return {};
}

void RefuseLineBreaks(const QString& file, std::initializer_list<QString> texts) {
    // Checked before anything changes, since a break inside a name or value would split it into
    // lines read back as other keys or sections.
    for (const QString& text : texts)
        if (text.contains(u'\n') || text.contains(u'\r'))
            throw std::invalid_argument(("Unable to write a line break into " + file).toStdString());
}

}  // namespace

EWriteError::EWriteError(const QString& file)
    : std::runtime_error(("Unable to write to " + file).toStdString()) {}

TProfileFile::TProfileFile(const QString& file) : file_(file), lineEnd_("\n") {
    QFile in(file);
    const QByteArray text = in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    const qsizetype firstEnd = text.indexOf('\n');
    // The first line's end sets the style of lines added later; a file with no "\n", or no file at
    // all, gets "\n".
    if (firstEnd > 0 && text[firstEnd - 1] == '\r') lineEnd_ = "\r\n";
    qsizetype others = 0;  // where the run of other lines before this one began
    // A byte-order mark is no part of the first line; it stays, as the run's first bytes.
    const qsizetype start = text.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    for (qsizetype begin = start; begin < text.size();) {
        // A line is cut only at '\n'; a '\r' before it is dropped for classifying the line but
        // stays in the stored bytes.
        const qsizetype newline = text.indexOf('\n', begin);
        const qsizetype next = newline < 0 ? text.size() : newline + 1;
        QByteArrayView line(text.constData() + begin, (newline < 0 ? text.size() : newline) - begin);
        if (line.endsWith('\r')) line.chop(1);
        TLines::TKind kind = TLines::Other;
        QString name;
        // Section lines are tested first, so "[a=b]" is a section. Any other line holding '=' is a
        // key named by the trimmed text before its first '=', and blanks and comments are other
        // lines.
        if (auto section = SectionName(line)) {
            kind = TLines::Section;
            name = *section;
        } else if (const qsizetype equals = line.indexOf('='); equals >= 0) {
            kind = TLines::Key;
            name = Decode(line.first(equals)).trimmed();
        }
        if (kind != TLines::Other) {
            // The other lines gathered since the last key or section become one entry, so joining
            // all entries reproduces the file byte for byte.
            if (others < begin) lines_.push_back({TLines::Other, text.sliced(others, begin - others), {}});
            lines_.push_back({kind, text.sliced(begin, next - begin), name});
            others = next;
        }
        begin = next;
    }
    // Holds the trailing other lines, or the whole file when it has no key or section.
    if (others < text.size()) lines_.push_back({TLines::Other, text.sliced(others), {}});
}

TProfileFile::TPlace TProfileFile::Find(const QString& section, const QString& key) const {
    TPlace place;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const TLines& line = lines_[i];
        if (line.kind == TLines::Section) {
            // A later section ends the search, so duplicate sections after the first are never
            // seen, and keys before any section belong to none.
            if (place.section) break;
            // lastKey starts at the header, so a key added to an empty section goes directly after
            // it.
            if (SameName(line.name, section)) place.section = place.lastKey = i;
        } else if (line.kind == TLines::Key && place.section) {
            place.lastKey = i;
            // Of duplicate keys, the first is the one read and written.
            if (!place.key && SameName(line.name, key)) place.key = i;
        }
    }
    return place;
}

QString TProfileFile::Read(const QString& section, const QString& key, const QString& defaultValue) const {
    const TPlace place = Find(section, key);
    if (!place.key) return defaultValue;
    const QByteArray& bytes = lines_[*place.key].bytes;
    // Example: "Size = 5 \r\n" gives " 5": everything after the first '=' up to the line end, with
    // trailing spaces dropped and leading spaces kept.
    const qsizetype valueAt = bytes.indexOf('=') + 1;
    QString value =
        Decode(QByteArrayView(bytes).sliced(valueAt, bytes.size() - LineEnd(bytes).size() - valueAt));
    while (!value.isEmpty() && value.back().isSpace())
        value.chop(1);
    return value;
}

void TProfileFile::Write(const QString& section, const QString& key, const QString& value) {
    RefuseLineBreaks(file_, {section, key, value});
    const TPlace place = Find(section, key);
    if (place.key) {
        QByteArray& bytes = lines_[*place.key].bytes;
        const qsizetype valueAt = bytes.indexOf('=') + 1;  // the key as spelt in the file stays
        // The line keeps its own line end, or none if it is the file's unterminated last line,
        // whatever lineEnd_ is.
        bytes = bytes.first(valueAt) + value.toUtf8() + LineEnd(bytes).toByteArray();
        return;
    }
    // A line that a new one follows needs its line end, which the file's last line may lack.
    const auto endLine = [this](std::size_t i) {
        QByteArray& bytes = lines_[i].bytes;
        // A trailing "\r" is completed to "\r\n" rather than given a second line end.
        if (bytes.endsWith('\r'))
            bytes += '\n';
        else if (!bytes.endsWith('\n'))
            bytes += lineEnd_;
    };
    // New lines take the form "key=value", with the key as given and the file's line end.
    TLines keyLine{TLines::Key, key.toUtf8() + '=' + value.toUtf8() + lineEnd_, key};
    if (place.section) {
        endLine(*place.lastKey);
        // The new key goes after the section's last key, ahead of any blank or comment lines that
        // follow it, such as a blank line before the next section.
        lines_.insert(lines_.begin() + std::ptrdiff_t(*place.lastKey + 1), std::move(keyLine));
        return;
    }
    if (!lines_.empty()) endLine(lines_.size() - 1);
    // A missing section is appended at the end with the key below it; an empty or missing file
    // starts this way.
    lines_.push_back({TLines::Section, '[' + section.toUtf8() + ']' + lineEnd_, section});
    lines_.push_back(std::move(keyLine));
}

void TProfileFile::Save() const {
    QByteArray text;
    for (const TLines& line : lines_)
        text += line.bytes;
    // The folder is created first, so settings can go to a folder that does not yet exist.
    QDir().mkpath(QFileInfo(file_).absolutePath());
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // save leaves the old file whole.
    QSaveFile out(file_);
    if (!out.open(QIODevice::WriteOnly) || out.write(text) != text.size() || !out.commit()) {
        throw EWriteError(file_);
    }
}

QString ReadProfileString(const QString& file, const QString& section, const QString& key,
                          const QString& defaultValue) {
    // Each call reads the file afresh.
    return TProfileFile(file).Read(section, key, defaultValue);
}

void WriteProfileString(const QString& file, const QString& section, const QString& key,
                        const QString& value) {
    WriteProfileStrings(file, section, {{key, value}});
}

void WriteProfileStrings(const QString& file, const QString& section,
                         const std::vector<TProfileEntry>& entries) {
    // One read and one save cover all the entries; a line break in any of them throws before the
    // save and leaves the file unchanged.
    TProfileFile profile(file);
    for (const auto& [key, value] : entries)
        profile.Write(section, key, value);
    profile.Save();
}

}  // namespace pixmerge
