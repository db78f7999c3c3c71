#include "platform/profile_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>

#include <optional>

namespace pixmerge {
namespace {

QStringList ReadLines(const QString& file) {
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) return {};
    QStringList lines = QString::fromUtf8(in.readAll()).split(u'\n');
    if (lines.last().isEmpty()) lines.removeLast();  // what follows the last line's end
    for (QString& line : lines) {
        if (line.endsWith(u'\r')) line.chop(1);
    }
    return lines;
}

void WriteLines(const QString& file, const QStringList& lines) {
    QByteArray text;
    for (const QString& line : lines)
        text += line.toUtf8() + '\n';
    QDir().mkpath(QFileInfo(file).absolutePath());
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(text) != text.size() || !out.commit()) {
        throw EWriteError(file);
    }
}

bool SameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The name in a "[name]" line; nothing for other lines.
std::optional<QString> SectionName(const QString& line) {
    const QString trimmed = line.trimmed();
    const qsizetype end = trimmed.indexOf(u']');
    if (!trimmed.startsWith(u'[') || end < 0) return std::nullopt;
    return trimmed.mid(1, end - 1).trimmed();
}

// Line numbers, -1 for what is missing: the section's header, the key's line, and the section's last key
// line (its header when it has no keys), after which a new key goes.
struct TKeyPlace {
    qsizetype section = -1;
    qsizetype key = -1;
    qsizetype lastKey = -1;
};

TKeyPlace FindKey(const QStringList& lines, const QString& section, const QString& key) {
    TKeyPlace place;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const qsizetype equals = lines[i].indexOf(u'=');
        if (const auto name = SectionName(lines[i])) {
            if (place.section >= 0) break;
            if (SameName(*name, section)) place.section = place.lastKey = i;
        } else if (place.section >= 0 && equals >= 0) {
            place.lastKey = i;
            if (place.key < 0 && SameName(lines[i].left(equals).trimmed(), key)) place.key = i;
        }
    }
    return place;
}

}  // namespace

EWriteError::EWriteError(const QString& file)
    : std::runtime_error(("Unable to write to " + file).toStdString()) {}

QString ReadProfileString(const QString& file, const QString& section, const QString& key,
                          const QString& defaultValue) {
    const QStringList lines = ReadLines(file);
    const TKeyPlace place = FindKey(lines, section, key);
    if (place.key < 0) return defaultValue;
    QString value = lines[place.key].mid(lines[place.key].indexOf(u'=') + 1);
    while (!value.isEmpty() && value.back().isSpace())
        value.chop(1);
    return value;
}

void WriteProfileString(const QString& file, const QString& section, const QString& key,
                        const QString& value) {
    WriteProfileStrings(file, section, {{key, value}});
}

void WriteProfileStrings(const QString& file, const QString& section,
                         const std::vector<TProfileEntry>& entries) {
    QStringList lines = ReadLines(file);
    for (const auto& [key, value] : entries) {
        const TKeyPlace place = FindKey(lines, section, key);
        const QString keyLine = key + u'=' + value;
        if (place.section < 0) {
            lines << u'[' + section + u']' << keyLine;
        } else if (place.key < 0) {
            lines.insert(place.lastKey + 1, keyLine);
        } else {
            QString& line = lines[place.key];
            line = line.left(line.indexOf(u'=') + 1) + value;  // the key as spelt in the file
        }
    }
    WriteLines(file, lines);
}

}  // namespace pixmerge
