// The main window's settings file as its two state keepers write and read it: the exact text of a save,
// and what a restore applies to the window and to the controls for each kind of stored text.

#include "platform/form_state.h"
#include "platform/component_state.h"
#include "platform/profile_file.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QScreen>
#include <QTemporaryDir>
#include <QWidget>

#include <optional>

namespace pixmerge {
namespace {

constexpr qint32 kFaceColor = -2147483633;
const QStringList kDrawStyles = {"dsNormal", "dsCenter", "dsStretch", "dsTile", "dsProportional"};
constexpr int kStretch = 2, kTile = 3, kProportional = 4;

class MainWindowStateTest : public testing::Test {
protected:
    // An application of their own: the other tests of this program expect none.
    static void SetUpTestSuite() {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "platform_tests";
        static char* argv[] = {name, nullptr};
        application = new QApplication(argc, argv);
    }

    static void TearDownTestSuite() { delete application; }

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

    void Save() const {
        formState.Save();
        components.Save();
    }

    void Restore() {
        formState.Restore();
        components.Restore();
    }

    // The properties as seen by each OnRestoreState.
    struct TSeen {
        bool checked;
        int drawStyle;
        bool operator==(const TSeen&) const = default;
    };

    static inline QApplication* application = nullptr;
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
    Save();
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

struct TRestoreCase {
    const char* name;
    bool resizable;
    std::optional<int> pixelsPerInchChange;  // written as the current value plus this
    QByteArray keys;                         // below the section line; empty: no file
    QPoint pos;
    QSize size;
    Qt::WindowStates state;
    bool checked;
    int drawStyle;
};

TEST_F(MainWindowStateTest, RestoreAppliesWhatTheFileHolds) {
    const QPoint start(40, 30);
    const QSize fixed(300, 200);
    const TRestoreCase cases[] = {
        {"no file", false, {}, "", start, fixed, {}, false, kStretch},
        {"same resolution",
         false,
         0,
         "NormalPos=100,120,400,320\nShowCmd=3\nlmd_chkShrinkToFit.Checked=True\n"
         "fciBlendedImage.DrawStyle=dsTile\n",
         {100, 120},
         fixed,
         Qt::WindowMaximized,
         true,
         kTile},
        {"other resolution",
         false,
         24,
         "NormalPos=100,120,400,320\nShowCmd=3\nlmd_chkShrinkToFit.Checked=True\n"
         "fciBlendedImage.DrawStyle=dsTile\n",
         start,
         fixed,
         {},
         true,
         kTile},
        {"other size", false, {}, "NormalPos=100,120,150,130\n", {100, 120}, fixed, {}, false, kStretch},
        {"reversed corners", false, {}, "NormalPos=500,400,100,50\n", {500, 400}, fixed, {}, false, kStretch},
        {"missing numbers", false, {}, "NormalPos=100\n", {100, 30}, fixed, {}, false, kStretch},
        {"junk numbers", false, {}, "NormalPos=x,120,y\n", {40, 120}, fixed, {}, false, kStretch},
        {"blanks between numbers",
         false,
         {},
         "NormalPos= 100 120 , 400,320\n",
         {100, 120},
         fixed,
         {},
         false,
         kStretch},
        {"empty field", false, {}, "NormalPos=100,,400,320\n", {100, 30}, fixed, {}, false, kStretch},
        {"resizable takes the size",
         true,
         {},
         "NormalPos=100,120,500,420\n",
         {100, 120},
         {400, 300},
         {},
         false,
         kStretch},
        {"resizable, reversed corners",
         true,
         {},
         "NormalPos=500,120,100,420\n",
         start,
         fixed,
         {},
         false,
         kStretch},
        {"minimised", false, {}, "ShowCmd=2\n", start, fixed, Qt::WindowMinimized, false, kStretch},
        {"minimised, not active",
         false,
         {},
         "ShowCmd=6\n",
         start,
         fixed,
         Qt::WindowMinimized,
         false,
         kStretch},
        {"maximised", false, {}, "ShowCmd=3\n", start, fixed, Qt::WindowMaximized, false, kStretch},
        {"junk show command", false, {}, "ShowCmd=max\n", start, fixed, {}, false, kStretch},
        {"junk resolution counts as the current one",
         false,
         {},
         "PixelsPerInch=high\nShowCmd=2\n",
         start,
         fixed,
         Qt::WindowMinimized,
         false,
         kStretch},
        {"names in other letter case",
         false,
         {},
         "lmd_chkShrinkToFit.Checked=true\nfciBlendedImage.DrawStyle=DSPROPORTIONAL\n",
         start,
         fixed,
         {},
         true,
         kProportional},
        {"blanks around names",
         false,
         {},
         "lmd_chkShrinkToFit.Checked=  True \nfciBlendedImage.DrawStyle=\tdsTile\n",
         start,
         fixed,
         {},
         true,
         kTile},
        {"junk names",
         false,
         {},
         "lmd_chkShrinkToFit.Checked=yes\nfciBlendedImage.DrawStyle=dsFit\n",
         start,
         fixed,
         {},
         false,
         kStretch},
    };
    for (const TRestoreCase& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window;
        c.resizable ? window.resize(fixed) : window.setFixedSize(fixed);
        window.move(start);
        checked = false;
        drawStyle = kStretch;
        raised.clear();
        QFile::remove(file);
        if (!c.keys.isEmpty()) {
            QByteArray text = "[TQEV_Pixmerge_Main]\n" + c.keys;
            if (c.pixelsPerInchChange)
                text +=
                    "PixelsPerInch=" + QByteArray::number(PixelsPerInch() + *c.pixelsPerInchChange) + "\n";
            Put(text);
        }

        TFormState(window, file, "TQEV_Pixmerge_Main", kFaceColor).Restore();
        components.Restore();
        EXPECT_EQ(window.pos(), c.pos);
        EXPECT_EQ(window.size(), c.size);
        EXPECT_EQ(window.windowState(), c.state);
        EXPECT_EQ(checked, c.checked);
        EXPECT_EQ(drawStyle, c.drawStyle);
        EXPECT_EQ(raised, std::vector<TSeen>({{c.checked, c.drawStyle}}));
    }
}

}  // namespace
}  // namespace pixmerge
