// Profile files: the exact bytes a sequence of writes leaves (only the lines written change), raw values,
// names matched without regard to letter case, defaults for what is missing, line breaks refused, one read
// and one write of the file however many keys, and failed writes that throw and keep the old file.

#include "platform/profile_file.h"

#include "tests/support/file_watch.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <stdexcept>
#include <string>
#include <vector>

namespace pixmerge {
namespace {

// The arguments of one WriteProfileString call.
struct TWrite {
    const char* section;
    const char* key;
    const char* value;
};

// One scenario: the starting bytes, the writes made in order, and the exact bytes expected
// afterwards.
struct TWritesCase {
    const char* name;
    QByteArray before;  // empty: no file
    std::vector<TWrite> writes;
    QByteArray after;
};

class ProfileFileTest : public testing::Test {
protected:
    // Every path lies inside the temporary folder, which is removed along with the fixture.
    QString Path(const QString& name) const { return dir.filePath(name); }

    // Replaces the whole file. An ASSERT here only returns from this helper, so the calling test
    // goes on.
    static void Put(const QString& file, const QByteArray& text) {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(text);
    }

    // A missing file reads as empty. So a file that a failed write never created still compares
    // equal to its empty snapshot.
    static QByteArray Contents(const QString& file) {
        QFile in(file);
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    }

    // A write that must fail: it throws the message the user sees and leaves the file as it was.
    static void ExpectFailedWrite(const QString& file) {
        // Snapshot taken before the write, so the comparison at the end shows the old bytes
        // survived the failure.
        const QByteArray before = Contents(file);
        try {
            WriteProfileString(file, "Main", "Flags", "1");
            ADD_FAILURE() << "no exception writing " << file.toStdString();
        } catch (const EWriteError& error) {
            // The message names the path exactly as it was passed in.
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
        {"CRLF file keeps its line ends, and new lines take them",
         "[Main]\r\nFlags=1\r\n; mixed\n",
         {{"Main", "Flags", "2"}, {"Main", "Size", "7"}, {"Other", "A", "b"}},
         "[Main]\r\nFlags=2\r\nSize=7\r\n; mixed\n[Other]\r\nA=b\r\n"},
        {"a last line without a line end keeps it missing when replaced",
         "[Main]\nFlags=1",
         {{"Main", "Flags", "2"}},
         "[Main]\nFlags=2"},
        {"a last line without a line end gets one when a line follows it",
         "[Main]\r\nFlags=1",
         {{"Main", "Size", "7"}, {"Other", "A", "b"}},
         "[Main]\r\nFlags=1\r\nSize=7\r\n[Other]\r\nA=b\r\n"},
        {"a byte-order mark is read past, so its first section is found, and is kept",
         "\xEF\xBB\xBF[Main]\r\nFlags=1\r\n",
         {{"Main", "Flags", "2"}, {"main", "Size", "7"}},
         "\xEF\xBB\xBF[Main]\r\nFlags=2\r\nSize=7\r\n"},
        {"a key line before any section is no section's key",
         "Flags=1\n[Main]\n",
         {{"Main", "Flags", "2"}},
         "Flags=1\n[Main]\nFlags=2\n"},
    };
    // The index gives each case a subfolder of its own, so the cases never share a file. In the
    // first case, "0/" is never created beforehand, so the write has to make the folder itself.
    for (size_t i = 0; i < cases.size(); ++i) {
        const TWritesCase& test = cases[i];
        SCOPED_TRACE(test.name);
        const QString file = Path(QString::number(i) + "/settings.ini");
        // An empty "before" leaves both the file and its folder absent.
        if (!test.before.isEmpty()) {
            QDir().mkpath(QFileInfo(file).absolutePath());
            Put(file, test.before);
        }
        for (const TWrite& write : test.writes) {
            WriteProfileString(file, write.section, write.key, write.value);
            // Reading back after each write, with a default that matches no value, shows each
            // write is visible before the next one is made.
            EXPECT_EQ(ReadProfileString(file, write.section, write.key, "default"), write.value);
        }
        EXPECT_EQ(Contents(file), test.after);
    }
}

TEST_F(ProfileFileTest, ReadsValuesOrTheDefault) {
    const QString file = Path("settings.ini");
    // The key line before any section, the blanks around " Flags =1  ", and a second [Main] header
    // are what the cases below probe. Size sits only under that second [Main].
    Put(file,
        "Top=x\r\n[Main]\r\n Flags =1  \r\nEmpty=\r\n[Paths]\r\nLast=C:\\a b\\c.bmp\r\n"
        "Utf8=M\xc3\xbcll\r\nLatin1=M\xfcll\r\n[Main]\r\nSize=7\r\n");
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
        {"settings.ini", "Paths", "Utf8", "M\u00fcll"},  {"settings.ini", "Paths", "Latin1", "M\u00fcll"},
        {"settings.ini", "Main", "Size", "default"},  // only the first section of a name counts
    };
    // The expected bytes are decoded as UTF-8. The Utf8 and Latin1 rows show that both encodings
    // in the file read back as the same text.
    for (const auto& test : cases) {
        EXPECT_EQ(ReadProfileString(Path(test.file), test.section, test.key, "default"),
                  QString::fromUtf8(test.expected))
            << test.file << " [" << test.section << "] " << test.key;
    }
}

// A file a Windows program wrote: Latin-1 in a comment, in another section and in another key of the same
// section, CRLF line ends and none after the last line. Writing keeps every byte outside the lines written.
TEST_F(ProfileFileTest, WritesKeepTheBytesOfEveryOtherLine) {
    // The fixture folder comes from a macro defined at build time.
    QFile fixture(PIXMERGE_PLATFORM_FIXTURES "/latin1-bytes-replaced-on-save.ini");
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    const QByteArray before = fixture.readAll();
    const QString file = Path("settings.ini");
    Put(file, before);
    // WriteProfileStrings sets several keys of one section in a single call.
    WriteProfileStrings(file, "TQEV_Pixmerge_Main", {{"NormalPos", "5,6,7,8"}, {"ShowCmd", "1"}});
    QByteArray after = before;
    // NormalPos is replaced in place and the new ShowCmd lands directly after it, with the file's
    // CRLF ends. Every other byte stays identical.
    after.replace("NormalPos=1,2,3,4\r\n", "NormalPos=5,6,7,8\r\nShowCmd=1\r\n");
    EXPECT_EQ(Contents(file), after);
    // Section and key names written in Latin-1 are still matched when given as Unicode text.
    EXPECT_EQ(ReadProfileString(file, "Pfade", "Zuletzt", ""), u"C:\\Bilder\\M\u00fcll\\Stra\u00dfe.bmp");
    EXPECT_EQ(ReadProfileString(file, "Fen\u00eatre", "Titre", ""), u"\u00c9t\u00e9");
}

TEST_F(ProfileFileTest, ALineBreakIsRefusedAndNothingIsWritten) {
    const QString file = Path("settings.ini");
    Put(file, "[Main]\nFlags=1\n");
    const struct {
        const char* section;
        const char* key;
        const char* value;
    } cases[] = {
        {"Main", "Flags", "2\nShowCmd=3"},
        {"Main", "Flags", "2\r"},
        {"Main", "A\nB", "1"},
        {"Ma\r\nin", "A", "1"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.value);
        // The batch puts a valid key before the bad one. The unchanged file checked just after
        // shows that nothing of a refused batch is written.
        EXPECT_THROW(WriteProfileStrings(file, test.section, {{"Size", "7"}, {test.key, test.value}}),
                     std::invalid_argument);
        EXPECT_THROW(WriteProfileString(file, test.section, test.key, test.value), std::invalid_argument);
        EXPECT_EQ(Contents(file), "[Main]\nFlags=1\n");
    }
    // Checked apart from the loop so that the exact message, naming the file, can be compared.
    try {
        WriteProfileString(file, "Main", "Flags", "2\nShowCmd=3");
        ADD_FAILURE() << "no exception";
    } catch (const std::invalid_argument& error) {
        EXPECT_EQ(std::string(error.what()), ("Unable to write a line break into " + file).toStdString());
    }
}

// Keys behind a long run of blank lines: however many are read or written, the file is opened once to read
// it and replaced once.
TEST_F(ProfileFileTest, TheFileIsReadOnceForManyKeys) {
    const QString file = Path("settings.ini");
    // 1 << 21 gives 2097152 newlines between the two sections. The Opens count below is what shows
    // how often the file is opened.
    const QByteArray blank(1 << 21, '\n');
    Put(file, "[Other]\nA=1\n" + blank + "[Main]\nFlags=1\nShowCmd=2\n");
    test::TFileWatch watch(file);
    const TProfileFile settings(file);
    // Read works on the already loaded copy. Four reads here and two more below all count against
    // the single open.
    for (const char* key : {"Flags", "ShowCmd", "NormalPos", "Color"})
        settings.Read("Main", key, "");
    EXPECT_EQ(settings.Read("Main", "ShowCmd", ""), "2");
    EXPECT_EQ(settings.Read("Other", "A", ""), "1");
    EXPECT_EQ(watch.Opens(), 1);

    // Color and NormalPos are absent, so they are appended after the section's last key, in the
    // order given.
    WriteProfileStrings(file, "Main",
                        {{"Flags", "0"}, {"ShowCmd", "1"}, {"NormalPos", "1,2,3,4"}, {"Color", "5"}});
    // One more open to read the file and one replacement, for all four keys.
    EXPECT_EQ(watch.Opens(), 2);
    EXPECT_EQ(watch.Replacements(), 1);
    EXPECT_EQ(Contents(file),
              "[Other]\nA=1\n" + blank + "[Main]\nFlags=0\nShowCmd=1\nNormalPos=1,2,3,4\nColor=5\n");
}

TEST_F(ProfileFileTest, AWriteIntoAReadOnlyFolderThrowsAndKeepsTheFile) {
    const QString file = Path("settings.ini");
    Put(file, "[Main]\nFlags=0\n");
    const QFile::Permissions permissions = QFile::permissions(dir.path());
    // Leaves the owner read and enter rights on the folder but takes away write, so no file can be
    // created beside the settings file.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
    // Checked instead of assumed, because some users can still write into such a folder.
    const bool readOnly = !QFileInfo(dir.path()).isWritable();
    if (readOnly) ExpectFailedWrite(file);
    // Restored before any skip, because GTEST_SKIP returns at once and the temporary folder must
    // stay removable.
    QFile::setPermissions(dir.path(), permissions);
    if (!readOnly) GTEST_SKIP() << "this user writes into read-only folders";
}

TEST_F(ProfileFileTest, WritesThatCannotBeMadeThrowAndKeepWhatIsThere) {
    // A name one short of the longest leaves no room for the temporary file's; this fails for root too.
    const QString longName = Path(QString(254, u'x'));
    Put(longName, "[Main]\nFlags=0\n");
    // "plain" is an ordinary file, so "plain/settings.ini" has a file where its folder should be.
    Put(Path("plain"), "not a folder");
    for (const QString& file : {longName, Path("plain/settings.ini")})
        ExpectFailedWrite(file);
}

}  // namespace
}  // namespace pixmerge
