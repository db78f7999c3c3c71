#include "platform/registry_store.h"

#include "platform/desktop_folders.h"
#include "platform/profile_file.h"

#include <algorithm>
#include <stdexcept>

namespace pixmerge {
namespace {

const QString kEncodedMark = "%%";

bool IsControl(QChar c) {
    return c.category() == QChar::Other_Control;
}

// A value is stored as it is unless a settings line could not hold it (a control character, a line break
// above all) or would not give it back (blanks at either end are dropped on reading), or it begins with the
// mark of an encoded value. Those are stored behind the mark with '%', blanks and control characters
// percent-encoded as UTF-8.
QString Encode(const QString& value) {
    const bool blankAtAnEnd = !value.isEmpty() && (value.front().isSpace() || value.back().isSpace());
    if (!value.startsWith(kEncodedMark) && !blankAtAnEnd &&
        std::none_of(value.begin(), value.end(), IsControl))
        return value;
    QString encoded = kEncodedMark;
    for (const QChar c : value) {
        if (c == u'%' || c.isSpace() || IsControl(c)) {
            for (const char byte : QString(c).toUtf8())
                encoded += QString::asprintf("%%%02X", uchar(byte));
        } else {
            encoded += c;
        }
    }
    return encoded;
}

QString Decode(const QString& stored) {
    if (!stored.startsWith(kEncodedMark)) return stored;
    return QString::fromUtf8(QByteArray::fromPercentEncoding(stored.sliced(kEncodedMark.size()).toUtf8()));
}

}  // namespace

TRegistryStore::TRegistryStore(TRegistryRoot root, const QString& keyPath, const QString& file)
    : key_((root == TRegistryRoot::HKEY_CURRENT_USER ? "HKEY_CURRENT_USER\\" : "HKEY_LOCAL_MACHINE\\") +
           keyPath),
      file_(file) {}

QString TRegistryStore::DefaultFile() {
    return SettingsFolder() + "/registry.ini";
}

QString TRegistryStore::ReadString(const QString& subKey, const QString& valueName,
                                   const QString& defaultValue) const {
    return Decode(ReadProfileString(file_, Section(subKey), valueName, Encode(defaultValue)));
}

void TRegistryStore::WriteString(const QString& subKey, const QString& valueName, const QString& value) {
    WriteProfileString(file_, Section(subKey), valueName, Encode(value));
}

QString TRegistryStore::Section(const QString& subKey) const {
    if (!open_) throw std::logic_error("The registry key is not open");
    return subKey.isEmpty() ? key_ : key_ + u'\\' + subKey;
}

}  // namespace pixmerge
