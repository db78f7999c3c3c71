// Profile files: the exact text a sequence of writes leaves, raw values, names matched without regard to
// letter case, defaults for what is missing, and failed writes that throw and keep the old file.

#include "platform/profile_file.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <string>
#include <vector>

namespace pixmerge {
namespace {

struct TWrite {
    const char* section;
    const char* key;
    const char* value;
};

struct TWritesCase {
    const char* name;
    QByteArray before;  // empty: no file
    std::vector<TWrite> writes;
    QByteArray after;
};

class ProfileFileTest : public testing::Test {
protected:
    QString Path(const QString& name) const { return dir.filePath(name); }

    static void Put(const QString& file, const QByteArray& text) {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(text);
    }

    static QByteArray Contents(const QString& file) {
        QFile in(file);
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    }

    // A write that must fail: it throws the message the user sees and leaves the file as it was.
    static void ExpectFailedWrite(const QString& file) {
        const QByteArray before = Contents(file);
        try {
            WriteProfileString(file, "Main", "Flags", "1");
            ADD_FAILURE() << "no exception writing " << file.toStdString();
        } catch (const EWriteError& error) {
            EXPECT_EQ(std::string(error.what()), ("Unable to write to " + file).toStdString());
        }
        EXPECT_EQ(Contents(file), before);
    }

    QTemporaryDir dir;
};

TEST_F(ProfileFileTest, WritesLeaveExactlyThisText) {
    const std::vector<TWritesCase> cases = {
        {"new file in a new folder",
         "",
         {{"Main", "Flags", "1"}, {"Main", "NormalPos", "10,20,650,500"}, {"Paths", "Last", "/tmp/a b.bmp"}},
         "[Main]\nFlags=1\nNormalPos=10,20,650,500\n[Paths]\nLast=/tmp/a b.bmp\n"},
        {"replaced in place, order, comments and other lines kept",
         "; settings\n[Main]\nFlags=1\nNormalPos=1,2,3,4\nSize=7\n\n[Other]\nA=b\n",
         {{"Main", "NormalPos", "5,6,7,8"}, {"Other", "A", "c"}},
         "; settings\n[Main]\nFlags=1\nNormalPos=5,6,7,8\nSize=7\n\n[Other]\nA=c\n"},
        {"new key after its section's last key, before the blank lines and the next section",
         "[Main]\nFlags=1\n\n\n[Other]\nA=b\n",
         {{"Main", "Size", "7"}, {"Other", "B", "c"}},
         "[Main]\nFlags=1\nSize=7\n\n\n[Other]\nA=b\nB=c\n"},
        {"new key in a section with no keys goes under its header",
         "[Main]\n; nothing yet\n[Other]\n",
         {{"Main", "Flags", "1"}},
         "[Main]\nFlags=1\n; nothing yet\n[Other]\n"},
        {"section and key matched without regard to letter case, spelling as stored kept",
         "[Main]\nNormalPos=1,2,3,4\n",
         {{"MAIN", "normalpos", "5,6,7,8"}, {"main", "Flags", "1"}},
         "[Main]\nNormalPos=5,6,7,8\nFlags=1\n"},
        {"raw values: commas, backslashes, blanks, '=' and quotes",
         "",
         {{"Main", "WinDir", "C:\\Win98"}, {"Main", "Text", "a, b = \"c\" ; d"}},
         "[Main]\nWinDir=C:\\Win98\nText=a, b = \"c\" ; d\n"},
        {"CRLF file rewritten with LF",
         "[Main]\r\nFlags=1\r\n",
         {{"Main", "Flags", "2"}},
         "[Main]\nFlags=2\n"},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const TWritesCase& test = cases[i];
        SCOPED_TRACE(test.name);
        const QString file = Path(QString::number(i) + "/settings.ini");
        if (!test.before.isEmpty()) {
            QDir().mkpath(QFileInfo(file).absolutePath());
            Put(file, test.before);
        }
        for (const TWrite& write : test.writes) {
            WriteProfileString(file, write.section, write.key, write.value);
            EXPECT_EQ(ReadProfileString(file, write.section, write.key, "default"), write.value);
        }
        EXPECT_EQ(Contents(file), test.after);
    }
}

TEST_F(ProfileFileTest, ReadsValuesOrTheDefault) {
    const QString file = Path("settings.ini");
    Put(file, "Top=x\r\n[Main]\r\n Flags =1  \r\nEmpty=\r\n[Paths]\r\nLast=C:\\a b\\c.bmp\r\n");
    const struct {
        const char* file;
        const char* section;
        const char* key;
        const char* expected;
    } cases[] = {
        {"settings.ini", "Main", "Flags", "1"},          {"settings.ini", "main", "FLAGS", "1"},
        {"settings.ini", "Main", "Empty", ""},           {"settings.ini", "Paths", "Last", "C:\\a b\\c.bmp"},
        {"settings.ini", "Main", "Last", "default"},     {"settings.ini", "Main", "Top", "default"},
        {"settings.ini", "Nowhere", "Flags", "default"}, {"missing.ini", "Main", "Flags", "default"},
    };
    for (const auto& test : cases) {
        EXPECT_EQ(ReadProfileString(Path(test.file), test.section, test.key, "default"), test.expected)
            << test.file << " [" << test.section << "] " << test.key;
    }
}

TEST_F(ProfileFileTest, AWriteIntoAReadOnlyFolderThrowsAndKeepsTheFile) {
    const QString file = Path("settings.ini");
    Put(file, "[Main]\nFlags=0\n");
    const QFile::Permissions permissions = QFile::permissions(dir.path());
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
    const bool readOnly = !QFileInfo(dir.path()).isWritable();
    if (readOnly) ExpectFailedWrite(file);
    QFile::setPermissions(dir.path(), permissions);
    if (!readOnly) GTEST_SKIP() << "this user writes into read-only folders";
}

TEST_F(ProfileFileTest, WritesThatCannotBeMadeThrowAndKeepWhatIsThere) {
    // A name one short of the longest leaves no room for the temporary file's; this fails for root too.
    const QString longName = Path(QString(254, u'x'));
    Put(longName, "[Main]\nFlags=0\n");
    Put(Path("plain"), "not a folder");
    for (const QString& file : {longName, Path("plain/settings.ini")})
        ExpectFailedWrite(file);
}

}  // namespace
}  // namespace pixmerge
