// The converter's viewer: its options and their rules, loading files (off the
// user-interface thread, superseded and stopped by a newer name), failures in an error box,
// saving in every format with the options it holds, and what it paints in each
// display mode.

#include "converter/multi_image.h"

#include "tests/converter/pictures.h"
#include "tests/support/answering_dialogs.h"
#include "tests/support/pictures.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/test_data.h"

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace pixmerge {
namespace {

using test::ColourAt;
using test::Shown;
using test::SolidPicture;

// Blue differs from every colour the painted pictures use, so any pixel left as background can be
// told apart from the picture.
const QColor kBackground(0, 0, 255);

// Four colours in the corners of a 2 x 2 picture.
QColor Corner(int x, int y) {
    // The table is indexed [y][x]: the top row is red then green, the bottom row white then
    // yellow.
    static const QColor colours[2][2] = {{Qt::red, Qt::green}, {Qt::white, Qt::yellow}};
    return colours[y][x];
}

QString Q(const std::string& path) {
    return QString::fromStdString(path);
}

// A file that begins as a PNG file and breaks off.
std::string BrokenPng(const test::ScratchFolder& folder) {
    std::string path = folder.File("broken.png");
    // The file starts with the standard 8-byte PNG signature, so it is taken for a PNG, but there
    // is no image data after it and the decode must fail.
    std::ofstream(path) << "\x89PNG\r\n\x1a\n but nothing after the signature";
    return path;
}

// Lets every decode still running end and its completion arrive.
void SettleDecodes() {
    // waitForDone blocks until every pooled decode has finished. processEvents then delivers their
    // queued completions to the viewer on this thread.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
}

// The picture once the pending decode has ended and shown it.
const TBitmap& Decoded(const TPMultiImage& image) {
    // qWaitFor keeps the event loop running for up to 20 s so the completion can arrive. On
    // timeout the test fails, but whatever Picture holds is still returned.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !image.Decoding(); }, 20000)) << "the decode did not end";
    return image.Picture();
}

TEST(MultiImage, StartsEmptyWithTheViewerDefaults) {
    TPMultiImage image;
    EXPECT_TRUE(image.ImageName().isEmpty());
    EXPECT_TRUE(image.Picture().Empty());
    EXPECT_FALSE(image.Stretch());
    EXPECT_FALSE(image.StretchRatio());
    EXPECT_FALSE(image.Center());
    EXPECT_TRUE(image.Scrolling());
    EXPECT_EQ(image.ImageReadRes(), TLoadResolution::lAutoMatic);
    EXPECT_FALSE(image.ImageDither());
    EXPECT_EQ(image.ImageWriteRes(), TSaveResolution::sAutoMatic);
    EXPECT_EQ(image.TifSaveCompress(), TTiffCompression::sNONE);
    EXPECT_EQ(image.TiffPage(), 0);
    EXPECT_FALSE(image.TiffAppend());
    EXPECT_EQ(image.JPegSaveQuality(), 25);
    EXPECT_EQ(image.JPegSaveSmooth(), 5);
    EXPECT_FALSE(image.PNGInterLaced());
}

TEST(MultiImage, JpegFactorsTakeOneToHundredAndOtherwiseTheDefault) {
    struct Case {
        int given, quality, smooth;
    };
    // Values from 1 to 100 are kept. Each value outside that range (0, 101, 255 and -1) makes the
    // setter fall back to the default (25 for quality, 5 for smoothing), not to the previous
    // value.
    for (const Case& c : {Case{1, 1, 1}, Case{60, 60, 60}, Case{100, 100, 100}, Case{0, 25, 5},
                          Case{101, 25, 5}, Case{255, 25, 5}, Case{-1, 25, 5}}) {
        TPMultiImage image;
        // Setting 70 first lets the test tell a rejected value from an ignored one: a rejected
        // value must yield the default, not 70.
        image.SetJPegSaveQuality(70);
        image.SetJPegSaveSmooth(70);
        image.SetJPegSaveQuality(c.given);
        image.SetJPegSaveSmooth(c.given);
        EXPECT_EQ(image.JPegSaveQuality(), c.quality) << c.given;
        EXPECT_EQ(image.JPegSaveSmooth(), c.smooth) << c.given;
    }
}

TEST(MultiImage, StretchAndStretchRatioExcludeEachOther) {
    TPMultiImage image;
    image.SetStretch(true);
    // Turning on one stretch mode turns the other off. Turning Stretch off afterwards leaves both
    // off.
    image.SetStretchRatio(true);
    EXPECT_FALSE(image.Stretch());
    EXPECT_TRUE(image.StretchRatio());
    image.SetStretch(true);
    EXPECT_TRUE(image.Stretch());
    EXPECT_FALSE(image.StretchRatio());
    image.SetStretch(false);
    EXPECT_FALSE(image.Stretch());
    EXPECT_FALSE(image.StretchRatio());
}

TEST(MultiImage, LoadsAFileAtTheLoadDepth) {
    test::ScratchFolder folder;
    const std::string path = folder.File("corners.png");
    TSaveOptions trueColour;
    // The file is written at true colour so the four corner colours read back exactly.
    trueColour.writeRes = TSaveResolution::sColorTrue;
    SaveImageFile(path, TImageFileFormat::Png, *test::Picture(2, 2, Corner), trueColour);
    TAnsweringDialogs dialogs;
    // While `answering` lives, every message box the viewer raises is recorded in
    // `dialogs.messages` instead of shown.
    TDialogsOverride answering(dialogs);

    TPMultiImage image;
    image.SetImageName(Q(path));
    // The name reads back at once, before the decode it started has finished.
    EXPECT_EQ(image.ImageName(), Q(path));
    const TBitmap& picture = Decoded(image);
    ASSERT_EQ(picture.Width(), 2);
    ASSERT_EQ(picture.Height(), 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            EXPECT_EQ(ColourAt(picture, x, y), Corner(x, y)) << x << "," << y;

    image.SetImageReadRes(TLoadResolution::lMonoChrome);
    // The same name is set again so that a fresh decode runs at the monochrome depth.
    image.SetImageName(Q(path));
    EXPECT_EQ(Decoded(image).PixelFormat(), TPixelFormat::pf1bit);
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST(MultiImage, ReadsFilesOtherProgramsWrote) {
    SKIP_WITHOUT_TEST_DATA();
    struct Case {
        const char* file;
        int width, height;
    };
    TAnsweringDialogs dialogs;
    TDialogsOverride answering(dialogs);
    TPMultiImage image;
    for (const Case& c :
         {Case{"jpeg/libjpeg-turbo/testorig.jpg", 227, 149}, Case{"png/pngsuite/basn2c08.png", 32, 32},
          Case{"tga/truevision/utc24.tga", 128, 128}}) {
        // One viewer is reused, so each file is decoded and checked before the next name is set.
        image.SetImageName(Q((testing_support::kTestData / c.file).string()));
        EXPECT_EQ(Decoded(image).Width(), c.width) << c.file;
        EXPECT_EQ(image.Picture().Height(), c.height) << c.file;
    }
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST(MultiImage, AMissingFileOrAnEmptyNameEmptiesWithoutAMessage) {
    test::ScratchFolder folder;
    const std::string path = folder.File("red.bmp");
    SaveImageFile(path, TImageFileFormat::Bmp, *SolidPicture(3, 3, 0xFF0000), {});
    TAnsweringDialogs dialogs;
    TDialogsOverride answering(dialogs);
    for (const QString& name : {Q(folder.File("missing.jpg")), QString()}) {
        TPMultiImage image;
        // The viewer first holds a picture, so that emptying it can be observed.
        image.SetImageName(Q(path));
        ASSERT_FALSE(Decoded(image).Empty());
        image.SetImageName(name);
        // This is checked without waiting for any decode: a missing file or an empty name leaves
        // the picture empty as soon as the name is set.
        EXPECT_TRUE(image.Picture().Empty()) << name.toStdString();
    }
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST(MultiImage, ABrokenFileShowsTheCodecsMessageAndEmpties) {
    test::ScratchFolder folder;
    const std::string good = folder.File("red.bmp");
    SaveImageFile(good, TImageFileFormat::Bmp, *SolidPicture(3, 3, 0xFF0000), {});
    const std::string broken = BrokenPng(folder);
    TAnsweringDialogs dialogs;
    TDialogsOverride answering(dialogs);

    TPMultiImage image;
    image.SetImageName(Q(good));
    // The broken name replaces the good one while the good decode is still pending, so only the
    // broken file can produce a message.
    image.SetImageName(Q(broken));
    EXPECT_TRUE(Decoded(image).Empty());
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].caption, kApplicationTitle);
    EXPECT_EQ(dialogs.messages[0].icon, QMessageBox::Critical);
    EXPECT_TRUE(dialogs.messages[0].text.contains("broken.png")) << dialogs.messages[0].text.toStdString();
    SettleDecodes();
    // After every decode has ended there is still exactly one message. The superseded good decode
    // adds none, and the broken one is reported only once.
    EXPECT_EQ(dialogs.messages.size(), 1u);
}

TEST(MultiImage, ANewerNameOrPictureSupersedesAPendingDecode) {
    test::ScratchFolder folder;
    const std::string red = folder.File("red.png"), green = folder.File("green.png");
    SaveImageFile(red, TImageFileFormat::Png, *SolidPicture(300, 200, 0xFF0000), {});
    SaveImageFile(green, TImageFileFormat::Png, *SolidPicture(4, 4, 0x00FF00), {});
    const auto blue = SolidPicture(5, 5, 0x0000FF);

    TPMultiImage image;
    image.SetImageName(Q(red));
    // Whichever decode finishes first, the picture shown must be green, from the later name.
    image.SetImageName(Q(green));
    SettleDecodes();
    EXPECT_EQ(ColourAt(image.Picture(), 0, 0), QColor(Qt::green));

    image.SetImageName(Q(red));
    // A picture assigned after a name supersedes that name's pending decode, while ImageName still
    // reports the red file.
    image.SetPicture(blue.get());
    SettleDecodes();
    EXPECT_EQ(ColourAt(image.Picture(), 0, 0), QColor(Qt::blue));
    EXPECT_EQ(image.ImageName(), Q(red));
}

// An EPS render superseded by a newer name, a picture, StopDecode or the viewer's end is stopped: the
// stand-in Ghostscript, which would sleep until the time limit, is gone once the decodes have ended, which
// they do long before, and the stopped decode shows nothing.
TEST(MultiImage, ASupersededEpsRenderIsStopped) {
    test::ScratchFolder folder;
    const std::string eps = folder.File("slow.eps"), red = folder.File("red.bmp");
    SaveImageFile(eps, TImageFileFormat::Eps, *SolidPicture(4, 4, 0x00FF00), {});
    SaveImageFile(red, TImageFileFormat::Bmp, *SolidPicture(3, 3, 0xFF0000), {});
    const std::string started = folder.File("started"), ghostscript = folder.File("gs");
    // The script writes its process id to a `.part` file and renames it to `started`, so `started`
    // exists only once the id is complete. `exec` makes the sleeping process keep that same id.
    std::ofstream(ghostscript) << "#!/bin/sh\necho $$ > " << started << ".part\nmv " << started << ".part "
                               << started << "\nexec sleep 30\n";
    // Owner read, write and execute permissions make the script runnable.
    std::filesystem::permissions(ghostscript, std::filesystem::perms::owner_all);
    test::TScopedEnvironment environment;
    // The EPS render runs the script, with a 30 s limit that matches its sleep. Only stopping the
    // render can end it within the 20 s wait below.
    environment.Set("PIXMERGE_GHOSTSCRIPT", QByteArray::fromStdString(ghostscript));
    environment.Set("PIXMERGE_GHOSTSCRIPT_TIMEOUT", "30");
    TAnsweringDialogs dialogs;
    TDialogsOverride answering(dialogs);
    const auto blue = SolidPicture(5, 5, 0x0000FF);

    struct Case {
        const char* name;
        std::function<void(std::unique_ptr<TPMultiImage>&)> supersede;
        QColor shown;  // invalid: empty
    };
    const Case cases[] = {
        {"a newer name", [&](auto& image) { image->SetImageName(Q(red)); }, Qt::red},
        {"a picture", [&](auto& image) { image->SetPicture(blue.get()); }, Qt::blue},
        {"StopDecode", [](auto& image) { image->StopDecode(); }, {}},
        {"the viewer's end", [](auto& image) { image.reset(); }, {}},
    };
    for (const Case& c : cases) {
        std::filesystem::remove(started);
        auto image = std::make_unique<TPMultiImage>();
        // A picture set before the EPS name shows that a stopped decode leaves the viewer empty
        // rather than back at this blue picture.
        image->SetPicture(blue.get());
        // The spy is attached before the name is set, so the single decodeEnded emission is
        // counted.
        QSignalSpy ended(image.get(), &TPMultiImage::decodeEnded);
        image->SetImageName(Q(eps));
        // The supersede step waits until the script is actually running, so it interrupts a live
        // render.
        ASSERT_TRUE(QTest::qWaitFor([&] { return std::filesystem::exists(started); }, 10000)) << c.name;
        c.supersede(image);
        // The pool can finish within 20 s only if the 30 s sleep was cut short.
        EXPECT_TRUE(QThreadPool::globalInstance()->waitForDone(20000)) << c.name << ": the render ran on";
        std::string pid;
        std::ifstream(started) >> pid;
        // A missing /proc entry for the recorded id means the sleeping process is gone.
        EXPECT_FALSE(std::filesystem::exists("/proc/" + pid)) << c.name;
        // Once the viewer has been destroyed, there is no picture and no spy left to check.
        if (!image) continue;
        EXPECT_EQ(ended.size(), 1) << c.name;
        EXPECT_EQ(ended.value(0), QVariantList({false})) << c.name;
        const TBitmap& picture = Decoded(*image);
        EXPECT_EQ(picture.Empty() ? QColor() : ColourAt(picture, 0, 0), c.shown) << c.name;
    }
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST(MultiImage, ShowsTheDecodedPictureWhenTheDecodeEnds) {
    test::ScratchFolder folder;
    const std::string path = folder.File("green.jpg");
    SaveImageFile(path, TImageFileFormat::Jpeg, *SolidPicture(16, 16, 0x00FF00), {});
    TPMultiImage image;
    image.SetColor(kBackground);
    image.resize(20, 20);
    image.show();
    image.SetImageName(Q(path));
    // Near green: JPEG keeps colours close, not exact.
    EXPECT_TRUE(QTest::qWaitFor([&] { return Shown(image.grab().toImage(), 8, 8).green() > 200; }));
}

TEST(MultiImage, AssigningCopiesThePictureAndNullEmpties) {
    auto red = SolidPicture(3, 2, 0xFF0000);
    TPMultiImage image;
    image.SetPicture(red.get());
    // Shrinking the source after assignment leaves the viewer's copy at 3 x 2 with its red pixels.
    red->SetSize(1, 1);
    EXPECT_EQ(image.Picture().Width(), 3);
    EXPECT_EQ(ColourAt(image.Picture(), 2, 1), QColor(Qt::red));
    image.SetPicture(nullptr);
    EXPECT_TRUE(image.Picture().Empty());
}

TEST(MultiImage, PaintsThePictureInEachDisplayMode) {
    struct Point {
        int x, y;
        QColor colour;
    };
    struct Case {
        const char* name;
        std::function<void(TPMultiImage&)> set;
        std::unique_ptr<TBitmap> picture;
        std::vector<Point> expected;
    };
    const QColor bg = kBackground;
    // Every case paints into a 10 x 10 viewer. Centred, the 2 x 2 picture starts at (10 - 2) / 2 =
    // 4. Stretched, each source pixel becomes a 5 x 5 block. Proportional mode does not enlarge a
    // small picture. A 20 x 10 picture scaled by one half to 10 x 5 and centred starts at row (10
    // - 5) / 2 = 2 and covers rows 2..6.
    Case cases[] = {
        {"natural",
         [](TPMultiImage&) {},
         test::Picture(2, 2, Corner),
         {{0, 0, Qt::red}, {1, 0, Qt::green}, {0, 1, Qt::white}, {1, 1, Qt::yellow}, {2, 0, bg}, {9, 9, bg}}},
        {"centred",
         [](TPMultiImage& i) { i.SetCenter(true); },
         test::Picture(2, 2, Corner),
         {{4, 4, Qt::red}, {5, 5, Qt::yellow}, {3, 3, bg}, {6, 6, bg}}},
        {"stretched",
         [](TPMultiImage& i) { i.SetStretch(true); },
         test::Picture(2, 2, Corner),
         {{0, 0, Qt::red}, {9, 0, Qt::green}, {0, 9, Qt::white}, {9, 9, Qt::yellow}}},
        {"small, proportional: natural size",
         [](TPMultiImage& i) { i.SetStretchRatio(true); },
         test::Picture(2, 2, Corner),
         {{0, 0, Qt::red}, {1, 1, Qt::yellow}, {2, 2, bg}}},
        {"wide, proportional and centred: scaled down to 10 x 5",
         [](TPMultiImage& i) {
             i.SetStretchRatio(true);
             i.SetCenter(true);
         },
         SolidPicture(20, 10, 0xFF0000),
         {{5, 1, bg}, {0, 2, Qt::red}, {9, 6, Qt::red}, {5, 7, bg}}},
    };
    for (Case& c : cases) {
        TPMultiImage image;
        image.SetColor(bg);
        image.resize(10, 10);
        image.show();
        // The display mode is set before the picture is assigned, and the grab follows at once
        // with no wait.
        c.set(image);
        image.SetPicture(c.picture.get());
        const QImage shot = image.grab().toImage();
        for (const Point& p : c.expected)
            EXPECT_EQ(Shown(shot, p.x, p.y), p.colour) << c.name << " at " << p.x << "," << p.y;
    }
}

TEST(MultiImage, ScrollsAPictureLargerThanTheControl) {
    TPMultiImage image;
    image.resize(40, 40);
    image.show();
    image.SetPicture(test::Picture(100, 80, [](int x, int) { return x < 10 ? Qt::red : Qt::green; }).get());
    // The scroll bars are laid out through posted events, so those events are delivered before the
    // bars are checked.
    QCoreApplication::sendPostedEvents();  // the scroll bars' layout
    ASSERT_TRUE(image.horizontalScrollBar()->isVisible());
    ASSERT_TRUE(image.verticalScrollBar()->isVisible());
    EXPECT_EQ(image.verticalScrollBar()->width(), 12);
    EXPECT_EQ(image.horizontalScrollBar()->height(), 12);
    // The scroll range is the picture width minus the visible width: 100 columns less the
    // viewport.
    EXPECT_EQ(image.horizontalScrollBar()->maximum(), 100 - image.viewport()->width());

    // Scrolling 10 pixels moves the ten red columns out of view, so the top-left pixel shows
    // green.
    image.horizontalScrollBar()->setValue(10);
    EXPECT_EQ(Shown(image.grab().toImage(), 0, 0), QColor(Qt::green));
    // A new picture shows from its top-left corner.
    image.SetPicture(test::Picture(100, 80, [](int x, int) { return x < 10 ? Qt::red : Qt::green; }).get());
    EXPECT_EQ(Shown(image.grab().toImage(), 0, 0), QColor(Qt::red));

    // The settings accumulate. Proportional stretch clears Stretch, and the third step clears the
    // proportional stretch too, so only scrolling being off keeps the bars hidden.
    for (const auto& set : std::vector<std::function<void()>>{[&] { image.SetStretch(true); },
                                                              [&] { image.SetStretchRatio(true); },
                                                              [&] {
                                                                  image.SetStretchRatio(false);
                                                                  image.SetScrolling(false);
                                                              }}) {
        set();
        QCoreApplication::sendPostedEvents();
        EXPECT_FALSE(image.horizontalScrollBar()->isVisible());
        EXPECT_FALSE(image.verticalScrollBar()->isVisible());
    }
}

TEST(MultiImage, ReportsClicksAndKeys) {
    TPMultiImage image;
    image.resize(30, 30);
    image.show();
    QSignalSpy clicks(&image, &TPMultiImage::clicked);
    QSignalSpy keys(&image, &TPMultiImage::keyPressed);
    QTest::mouseClick(image.viewport(), Qt::LeftButton);
    // Only the left click may count, so the right click must not emit clicked.
    QTest::mouseClick(image.viewport(), Qt::RightButton);
    QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::ShiftModifier);
    // The key goes to the viewer itself, and the signal carries both the key and its modifiers.
    QCoreApplication::sendEvent(&image, &key);
    EXPECT_EQ(clicks.count(), 1);
    ASSERT_EQ(keys.count(), 1);
    EXPECT_EQ(keys[0][0].toInt(), int(Qt::Key_A));
    EXPECT_EQ(keys[0][1].value<Qt::KeyboardModifiers>(), Qt::ShiftModifier);
}

}  // namespace
}  // namespace pixmerge
