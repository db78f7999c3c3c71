// The main window's settings file as its two state keepers write and read it: the exact text of a save,
// and what a restore applies to the window and to the controls for each kind of stored text.

#include "platform/form_state.h"
#include "platform/component_state.h"
#include "platform/profile_file.h"

#include "tests/support/file_watch.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/suite_application.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QScreen>
#include <QTemporaryDir>
#include <QWidget>

#include <memory>
#include <vector>

namespace pixmerge {
namespace {

constexpr qint32 kFaceColor = -2147483633;
const QStringList kDrawStyles = {"dsNormal", "dsCenter", "dsStretch", "dsTile", "dsProportional"};
constexpr int kStretch = 2, kTile = 3, kProportional = 4;

class MainWindowStateTest : public testing::Test {
protected:
    // An application of their own, which the other tests of this program expect none of, on two screens:
    // the primary one at 0,0 of 800 by 600, and one of 640 by 480 at 800,100, to its right and lower.
    static void SetUpTestSuite() {
        test::TScopedEnvironment screens;
        screens.Set("QT_QPA_PLATFORM",
                    "offscreen:configfile=" PIXMERGE_PLATFORM_FIXTURES "/two-screens.json");
        application = test::SuiteApplication();
    }

    static void TearDownTestSuite() { application.reset(); }

    MainWindowStateTest() {
        form.setFixedSize(300, 200);
        form.move(40, 30);
        components.OnRestoreState = [this] { raised.push_back({checked, drawStyle}); };
    }

    int PixelsPerInch() const { return qRound(form.screen()->logicalDotsPerInch()); }

    QByteArray Contents() const {
        QFile in(file);
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    }

    void Put(const QByteArray& text) const {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(text);
    }

    // Restores window and the properties from a file holding keys below the section line; no file when
    // keys is empty.
    void Restore(QWidget& window, const QByteArray& keys) {
        QFile::remove(file);
        if (!keys.isEmpty()) Put("[TQEV_Pixmerge_Main]\n" + keys);
        TFormState(window, file, "TQEV_Pixmerge_Main", kFaceColor).Restore();
        components.Restore();
    }

    // The properties as seen by each OnRestoreState.
    struct TSeen {
        bool checked;
        int drawStyle;
        bool operator==(const TSeen&) const = default;
    };

    static inline std::unique_ptr<QApplication> application;
    QTemporaryDir dir;
    QString file = dir.filePath("QEV Pixmerge.ini");
    QWidget form;
    bool checked = false;
    int drawStyle = kStretch;
    std::vector<TSeen> raised;
    TFormState formState{form, file, "TQEV_Pixmerge_Main", kFaceColor};
    TComponentState components{file,
                               "TQEV_Pixmerge_Main",
                               {{"lmd_chkShrinkToFit.Checked",
                                 {"False", "True"},
                                 [this] { return int(checked); },
                                 [this](int index) { checked = index == 1; }},
                                {"fciBlendedImage.DrawStyle", kDrawStyles, [this] { return drawStyle; },
                                 [this](int index) { drawStyle = index; }}}};
};

TEST_F(MainWindowStateTest, SaveWritesTheSevenKeysInOrder) {
    checked = true;
    drawStyle = kTile;
    formState.Save();
    components.Save();
    EXPECT_EQ(Contents(), QString("[TQEV_Pixmerge_Main]\n"
                                  "Flags=0\n"
                                  "ShowCmd=1\n"
                                  "NormalPos=40,30,340,230\n"
                                  "PixelsPerInch=%1\n"
                                  "Color=-2147483633\n"
                                  "lmd_chkShrinkToFit.Checked=True\n"
                                  "fciBlendedImage.DrawStyle=dsTile\n")
                              .arg(PixelsPerInch())
                              .toUtf8());
}

// The offscreen platform gives windows a frame, so these show where the frame and the client area are.
TEST_F(MainWindowStateTest, SaveKeepsTheNormalPlacementOfAShownWindowInEveryState) {
    const struct {
        Qt::WindowState state;
        const char* showCmd;
    } cases[] = {{Qt::WindowNoState, "1"}, {Qt::WindowMinimized, "2"}, {Qt::WindowMaximized, "3"}};
    form.show();
    form.move(100, 120);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.showCmd);
        form.setWindowState(c.state);
        QApplication::processEvents();
        formState.Save();
        EXPECT_EQ(ReadProfileString(file, "TQEV_Pixmerge_Main", "ShowCmd", ""), c.showCmd);
        EXPECT_EQ(ReadProfileString(file, "TQEV_Pixmerge_Main", "NormalPos", ""), "100,120,400,320");
    }
}

TEST_F(MainWindowStateTest, ANewWindowShowsWhereTheSavedOneStood) {
    form.show();
    form.move(100, 120);
    QApplication::processEvents();
    formState.Save();

    QWidget next;
    next.setFixedSize(form.size());
    TFormState(next, file, "TQEV_Pixmerge_Main", kFaceColor).Restore();
    next.show();
    QApplication::processEvents();
    EXPECT_EQ(next.frameGeometry(), form.frameGeometry());
    EXPECT_EQ(next.geometry(), form.geometry());
}

// Each case starts from a window at 40,30 of 300 by 200.
TEST_F(MainWindowStateTest, RestorePlacesTheWindow) {
    const struct {
        const char* name;
        QByteArray keys;
        QPoint pos;
        Qt::WindowStates state = {};
        bool resizable = false;
        QSize size = {300, 200};
    } cases[] = {
        {"no file", "", {40, 30}},
        {"other size", "NormalPos=100,120,150,130\n", {100, 120}},
        {"reversed corners", "NormalPos=500,400,100,50\n", {500, 400}},
        {"missing numbers", "NormalPos=100\n", {100, 30}},
        {"junk numbers", "NormalPos=x,120,y\n", {40, 120}},
        {"blanks between numbers", "NormalPos= 100 120 , 400,320\n", {100, 120}},
        {"empty number", "NormalPos=100,,400,320\n", {100, 30}},
        {"resizable takes the size", "NormalPos=100,120,500,420\n", {100, 120}, {}, true, {400, 300}},
        {"resizable, reversed corners", "NormalPos=500,120,100,420\n", {40, 30}, {}, true},
        {"minimised", "ShowCmd=2\n", {40, 30}, Qt::WindowMinimized},
        {"minimised, not active", "ShowCmd=6\n", {40, 30}, Qt::WindowMinimized},
        {"maximised", "NormalPos=100,120\nShowCmd=3\n", {100, 120}, Qt::WindowMaximized},
        {"junk show command", "ShowCmd=max\n", {40, 30}},
        {"junk resolution counts as the current one",
         "PixelsPerInch=high\nShowCmd=2\n",
         {40, 30},
         Qt::WindowMinimized},
        // Edges near the ends of int: a right edge past them still counts as right of the left one, and
        // the window stays within what its geometry can hold (16777215, QWIDGETSIZE_MAX, either way). Such
        // a place is off the screens, so the window is centred on the primary one, its corner kept on it.
        {"left at the end of int", "NormalPos=2147483647,-2147483648\n", {250, 200}},
        {"resizable, across the whole of int",
         "NormalPos=-2147483648,-2147483648,2147483647,2147483647\n",
         {0, 0},
         {},
         true,
         {16777215, 16777215}},
        {"resizable, wider than int",
         "NormalPos=-2147483648,0,2147483647,100\n",
         {0, 250},
         {},
         true,
         {16777215, 100}},
        {"resizable, one pixel at the end of int",
         "NormalPos=2147483646,0,2147483647,100\n",
         {399, 250},
         {},
         true,
         {1, 100}},
        {"numbers beyond int are unreadable", "NormalPos=2147483648,-2147483649\n", {40, 30}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window;
        c.resizable ? window.resize(300, 200) : window.setFixedSize(300, 200);
        window.move(40, 30);
        Restore(window, c.keys);
        EXPECT_EQ(window.pos(), c.pos);
        EXPECT_EQ(window.size(), c.size);
        EXPECT_EQ(window.windowState(), c.state);
    }
}

// The title bar is the top 30 pixels of the frame; a place is kept when at least 100 pixels of its width
// (or all of it, when narrower) lie on one screen. Otherwise the window, of the size restored, stands in the
// middle of the primary screen.
TEST_F(MainWindowStateTest, RestoreKeepsTheTitleBarWithinReach) {
    ASSERT_EQ(QGuiApplication::screens().size(), 2);
    const QPoint centred(250, 200);  // a 300 by 200 window
    const struct {
        const char* name;
        QByteArray normalPos;
        QPoint pos;
        QSize size = {300, 200};
        bool resizable = false;
    } cases[] = {
        {"on the primary screen", "200,150", {200, 150}},
        {"on the second screen", "1000,300", {1000, 300}},
        {"at the bottom-right corner of the second screen", "1140,550", {1140, 550}},
        {"partly off to the left", "-150,300", {-150, 300}},
        {"across both screens", "650,300", {650, 300}},
        {"a corner 68 pixels wide on the screen", "-232,400", centred},
        {"fully off every screen", "3000,2000", centred},
        {"title bar above the top", "200,-20", centred},
        {"title bar below the bottom", "200,580", centred},
        {"title bar above the second screen, beside the primary one", "900,50", centred},
        {"narrower than the grip, whole on the screen", "770,0,790,100", {770, 0}, {20, 100}, true},
        {"narrower than the grip, half on the screen", "790,0,810,100", {390, 250}, {20, 100}, true},
        {"resizable, larger than the screen, off it", "5000,0,6000,900", {0, 0}, {1000, 900}, true},
        {"resizable, larger than the screen, on it", "10,20,1010,920", {10, 20}, {1000, 900}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window;
        c.resizable ? window.resize(300, 200) : window.setFixedSize(300, 200);
        window.move(40, 30);
        Restore(window, "NormalPos=" + c.normalPos + "\n");
        EXPECT_EQ(window.pos(), c.pos);
        window.show();
        QApplication::processEvents();
        EXPECT_EQ(window.frameGeometry().topLeft(), c.pos);
        EXPECT_EQ(window.size(), c.size);
    }
}

TEST_F(MainWindowStateTest, RestoreSetsThePropertiesThenRaisesOnRestoreState) {
    const struct {
        const char* name;
        QByteArray keys;
        bool checked;
        int drawStyle;
    } cases[] = {
        {"no file", "", false, kStretch},
        {"names", "lmd_chkShrinkToFit.Checked=True\nfciBlendedImage.DrawStyle=dsTile\n", true, kTile},
        {"other letter case", "lmd_chkShrinkToFit.Checked=true\nfciBlendedImage.DrawStyle=DSPROPORTIONAL\n",
         true, kProportional},
        {"blanks around", "lmd_chkShrinkToFit.Checked=  True \nfciBlendedImage.DrawStyle=\tdsTile\n", true,
         kTile},
        {"junk", "lmd_chkShrinkToFit.Checked=yes\nfciBlendedImage.DrawStyle=dsFit\n", false, kStretch},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        checked = false;
        drawStyle = kStretch;
        raised.clear();
        Restore(form, c.keys);
        EXPECT_EQ(raised, std::vector<TSeen>({{c.checked, c.drawStyle}}));
    }
}

// Both keepers read one copy of the file: behind a long run of blank lines it is opened once, however many
// keys are read; saving both opens it once more and replaces it once.
TEST_F(MainWindowStateTest, RestoreAndSaveReadTheFileOnce) {
    const QByteArray blank(1 << 20, '\n');
    Put(blank + "[TQEV_Pixmerge_Main]\nNormalPos=100,120\nShowCmd=1\nlmd_chkShrinkToFit.Checked=True\n");
    test::TFileWatch watch(file);
    const TProfileFile settings(file);
    formState.RestoreFrom(settings);
    components.RestoreFrom(settings);
    EXPECT_EQ(watch.Opens(), 1);
    EXPECT_EQ(form.pos(), QPoint(100, 120));
    EXPECT_TRUE(checked);

    // Each keeper on its own reads the file once too.
    formState.Restore();
    components.Restore();
    EXPECT_EQ(watch.Opens(), 3);

    TProfileFile saved(file);
    formState.WriteTo(saved);
    components.WriteTo(saved);
    saved.Save();
    EXPECT_EQ(watch.Opens(), 4);
    EXPECT_EQ(watch.Replacements(), 1);
    EXPECT_TRUE(Contents().startsWith(blank + "[TQEV_Pixmerge_Main]\nNormalPos=100,120,400,320\nShowCmd=1\n"
                                              "lmd_chkShrinkToFit.Checked=True\nFlags=0\n"));
}

TEST_F(MainWindowStateTest, AFileFromAnotherResolutionRestoresOnlyTheProperties) {
    for (const int change : {0, 24}) {
        SCOPED_TRACE(change);
        QWidget window;
        window.setFixedSize(300, 200);
        window.move(40, 30);
        checked = false;
        Restore(window, "NormalPos=100,120\nShowCmd=3\nlmd_chkShrinkToFit.Checked=True\nPixelsPerInch=" +
                            QByteArray::number(PixelsPerInch() + change) + "\n");
        EXPECT_EQ(window.pos(), change ? QPoint(40, 30) : QPoint(100, 120));
        EXPECT_EQ(window.isMaximized(), !change);
        EXPECT_TRUE(checked);
    }
}

}  // namespace
}  // namespace pixmerge
