// The main window: what it shows at start, and each adjustment control reaching
// the blended image's settings and pixels.

#include "app/main_window.h"

#include "converter/full_slide.h"
#include "imager/draw_style.h"
#include "imager/imager.h"
#include "widgets/knob.h"
#include "widgets/switch_slider.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QTest>
#include <QWheelEvent>

#include <cstring>

namespace pixmerge {
namespace {

// Two bitmaps match when their sizes agree and, row by row, the first three bytes a pixel (3 *
// Width) are equal; each row is found through that bitmap's own BytesPerRow, so any bytes past
// those at a row's end are not compared and bitmaps with different row lengths can still match.
bool SamePixels(const TfcBitmap& a, const TfcBitmap& b) {
    if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
    for (int y = 0; y < a.Height(); ++y)
        if (std::memcmp(a.Bits() + y * a.BytesPerRow(), b.Bits() + y * b.BytesPerRow(), 3 * a.Width()) != 0)
            return false;
    return true;
}

class MainWindowTest : public testing::Test {
protected:
    template <typename T>
    T& Control(const char* name) {
        // findChild searches the whole tree of children by object name; a missing control is
        // reported with its name in the failure message.
        T* control = window.findChild<T*>(name);
        EXPECT_NE(control, nullptr) << name;
        return *control;
    }

    // The tests read these options to see what each control actually applied to the blended image.
    TfcBitmapOptions& Options() { return window.BlendedImage().Core().BitmapOptions(); }

    // A user's choice of the next item with the keyboard.
    void ChooseNext(const char* comboName) {
        auto& combo = Control<QComboBox>(comboName);
        // The key press goes straight to the combo box, so the window does not have to be shown or
        // focused for the choice to happen.
        QTest::keyClick(&combo, Qt::Key_Down);
    }

    // The slide is declared before the window, so it is built first and destroyed last, and the
    // window never outlives the slide it was given.
    TFullSlide slide;
    TQEV_Pixmerge_Main window{slide};
};

TEST_F(MainWindowTest, StartsWithTheDesignedWindowAndControls) {
    EXPECT_EQ(window.windowTitle(), "  QEV Pixmerge  ");
    // The 546 pixels are the area below the menu bar, so the expected height adds whatever height
    // the menu bar has.
    EXPECT_EQ(window.size(), QSize(692, 546 + Control<QWidget>("AHMMainMenu1").height()));
    EXPECT_FALSE(window.windowIcon().isNull());
    EXPECT_EQ(window.MainPicture().Width(), 640);
    EXPECT_EQ(window.MainPicture().Height(), 480);
    EXPECT_EQ(window.OverlayPicture().Width(), 320);
    EXPECT_EQ(window.OverlayPicture().Height(), 240);

    // Every knob starts at 0 except Saturation, which starts at its minimum of -1 (checked just
    // below).
    const std::pair<const char*, double> knobs[] = {{"ikAlphaBlend", 0}, {"ikContrast", 0},
                                                    {"ikRotation", 0},   {"ikSaturation", -1},
                                                    {"ikSharpen", 0},    {"ikSponge", 0}};
    for (const auto& [name, position] : knobs)
        EXPECT_EQ(Control<TiKnob>(name).Position(), position) << name;
    EXPECT_EQ(Control<TiKnob>("ikSaturation").Minimum(), -1);
    EXPECT_EQ(Control<TiKnob>("ikSaturation").Maximum(), 4000);
    EXPECT_EQ(Control<TiKnob>("ikContrast").accessibleName(), "Contrast");
    // The contrast slider starts on its sixth step, "F", which is position 5; the knob test below
    // relies on this.
    EXPECT_EQ(Control<TiSwitchSlider>("issContrast").DisplayText(), "F");
    EXPECT_EQ(Control<TiSwitchSlider>("issSponge").Labels().join(","), "0,25,50,75,100");
    EXPECT_EQ(Control<TiSwitchSlider>("issAlphaBlend").Position(), 0);
    EXPECT_EQ(Control<TiSwitchSlider>("issRotation").toolTip(),
              "Rotate Image. A:0, B:45, C:90, D:135, E:180, F:225, G:270, H:315, I:360");
    EXPECT_FALSE(Control<QCheckBox>("lmd_chkEmbossed").isChecked());
    EXPECT_EQ(Control<QCheckBox>("lmd_chkInverted").text(), "Inverted ");
    // Centred on the outer width; no frame is known before the window is shown.
    EXPECT_EQ(Control<QWidget>("lmd_spnlImages").x(), (window.frameGeometry().width() - 657 - 6) / 2);
    EXPECT_EQ(Control<QWidget>("lmd_gbAlphaBlend").x(), (window.frameGeometry().width() - 600 - 40 - 6) / 2);
    EXPECT_FALSE(Control<QCheckBox>("lmd_chkSetAsDesktopWallpaper").isChecked());
    EXPECT_TRUE(Control<QWidget>("lmd_gbWallpaperDisplayStyle").isHidden());
    EXPECT_EQ(Control<QComboBox>("lmd_cbxWallpaperDisplayStyle").currentText(), "Center");
    // Before any activation: the selectors show what activation shows, without applying it.
    EXPECT_EQ(Control<QComboBox>("lmd_cbxBitmapDrawStyle").currentText(), "Normal");
    EXPECT_EQ(Control<QComboBox>("lmd_cbxFlipImage").currentText(), "Don't Flip");
    // The start-up copies the blended image's hint to its caption strip.
    EXPECT_EQ(Control<QWidget>("elBlendedImagePointer").toolTip(), window.BlendedImage().toolTip());

    // The designed amount of 50 is replaced by the blend knob's 0: the main picture unblended.
    EXPECT_EQ(Options().AlphaBlend().Amount(), 0);
    EXPECT_EQ(Options().Saturation(), -1);
    // The overlay picture is the bitmap the blend mixes in, even while the amount is 0.
    EXPECT_TRUE(SamePixels(Options().AlphaBlend().Bitmap(), window.OverlayPicture()));
    // With a blend amount of 0 and no other adjustment, the work bitmap is still the main picture
    // pixel for pixel.
    EXPECT_TRUE(SamePixels(window.BlendedImage().Core().WorkBitmap(), window.MainPicture()));
    // The window starts drawing with dsStretch even though its selector shows "Normal".
    EXPECT_EQ(window.BlendedImage().Core().DrawStyle(), TfcImagerDrawStyle::dsStretch);
}

TEST_F(MainWindowTest, TheImageAreaAndTheRowAreCentredOnTheOuterWidth) {
    // A 3-pixel frame on each side.
    window.LayOutForOuterWidth(698);
    // With an outer width of 698 the image area's left is (698 - 657 - 6) / 2 = 17, the same
    // formula as at start-up.
    EXPECT_EQ(Control<QWidget>("lmd_spnlImages").geometry(), QRect(17, 23, 657, 310));
    // The six boxes of the top row are 100 wide with 8-pixel gaps, so lefts step by 108 from 26;
    // six boxes plus five gaps make 640, which is the 600 + 40 of the centring formula, and (698 -
    // 640 - 6) / 2 = 26. The second row uses every second column.
    const std::pair<const char*, int> lefts[] = {
        {"lmd_gbAlphaBlend", 26},      {"lmd_gbContrast", 134},  {"lmd_gbRotation", 242},
        {"lmd_gbSaturation", 350},     {"lmd_gbSharpen", 458},   {"lmd_gbSponge", 566},
        {"lmd_gbBitmapDrawStyle", 26}, {"lmd_gbFlipImage", 242}, {"lmd_gbWallpaperDisplayStyle", 458}};
    for (const auto& [name, left] : lefts)
        EXPECT_EQ(Control<QWidget>(name).x(), left) << name;
    EXPECT_EQ(Control<QWidget>("lmd_gbSponge").geometry(), QRect(566, 338, 100, 110));
    // The wrap button keeps its place: its designed top and centre, widened about the centre to fit its
    // caption.
    const QRect wrap = Control<QWidget>("vr_sbtnWrapBlendedImageToMainImage").geometry();
    // Only the centre, top and height are checked, because the width depends on the caption's text
    // width.
    const QRect designed(281, 455, 150, 26);
    EXPECT_EQ(wrap.center(), designed.center());
    EXPECT_EQ(wrap.top(), designed.top());
    EXPECT_EQ(wrap.height(), designed.height());

    // Once shown, the layout follows the frame the window really has.
    window.show();
    EXPECT_EQ(Control<QWidget>("lmd_spnlImages").x(), (window.frameGeometry().width() - 657 - 6) / 2);
}

TEST_F(MainWindowTest, ThePanesSitBetweenTwoLockedOnePixelBars) {
    window.show();
    // The two top panes are each 328 wide with a one-pixel bar between them: 328 + 1 + 328 = 657,
    // the image area's width.
    EXPECT_EQ(Control<QWidget>("LMDSplitterPane2").geometry(), QRect(0, 0, 328, 100));
    EXPECT_EQ(Control<QWidget>("LMDSplitterPane1").geometry(), QRect(329, 0, 328, 100));
    // The bottom pane starts below the 100-pixel top row and the one-pixel bar, and 101 + 209 =
    // 310, the image area's height.
    EXPECT_EQ(Control<QWidget>("LMDSplitterPane3").geometry(), QRect(0, 101, 657, 209));
    auto& splitter = Control<QSplitter>("lmd_spnlImages");
    auto* topRow = qobject_cast<QSplitter*>(splitter.widget(0));
    ASSERT_NE(topRow, nullptr);
    for (QSplitter* bars : {&splitter, topRow}) {
        EXPECT_EQ(bars->handleWidth(), 1);
        // QSplitter's handle 0 is never shown, so handle 1 is the bar between the first and second
        // widgets.
        EXPECT_FALSE(bars->handle(1)->isEnabled());
    }
    // A drag on the locked bar moves nothing.
    QSplitterHandle* bar = splitter.handle(1);
    QTest::mousePress(bar, Qt::LeftButton);
    QTest::mouseMove(bar, QPoint(0, 40));
    QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(0, 40));
    EXPECT_EQ(Control<QWidget>("LMDSplitterPane3").geometry(), QRect(0, 101, 657, 209));
}

TEST_F(MainWindowTest, WallpaperOptionsShowWhileTheirBoxIsChecked) {
    window.show();
    auto& box = Control<QCheckBox>("lmd_chkSetAsDesktopWallpaper");
    // The click lands 6 pixels in from the right edge, half-way down; a QCheckBox toggles only
    // when the press falls on its indicator or its text.
    QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(box.width() - 6, box.height() / 2));
    EXPECT_TRUE(box.isChecked());
    EXPECT_TRUE(Control<QWidget>("lmd_gbWallpaperDisplayStyle").isVisible());
    // A change made from code hides the options as well, so the visibility follows the checked
    // state itself, not only clicks.
    box.setChecked(false);
    EXPECT_FALSE(Control<QWidget>("lmd_gbWallpaperDisplayStyle").isVisible());
}

TEST_F(MainWindowTest, TheBlendedImageScrollsInStepsOfTenButNotByTheWheel) {
    auto& scrollBox = Control<QScrollArea>("LMDScrollBox1");
    EXPECT_EQ(scrollBox.verticalScrollBar()->singleStep(), 10);
    EXPECT_EQ(scrollBox.horizontalScrollBar()->singleStep(), 10);
    // The blended image is 800 x 600, larger than the scroll box's viewport, so there is a
    // vertical range to scroll through.
    EXPECT_EQ(window.BlendedImage().geometry(), QRect(0, 0, 800, 600));
    ASSERT_GT(scrollBox.verticalScrollBar()->maximum(), 0);
    const QPointF centre = scrollBox.viewport()->rect().center();
    // An angle delta of -120 is one wheel notch downwards.
    QWheelEvent wheel(centre, scrollBox.viewport()->mapToGlobal(centre), {}, {0, -120}, Qt::NoButton, {},
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(scrollBox.viewport(), &wheel);
    // The wheel event is ignored: the scroll bar stays at the top although its range allows a
    // move.
    EXPECT_EQ(scrollBox.verticalScrollBar()->value(), 0);
}

TEST_F(MainWindowTest, ActivationShowsNormalAndDontFlipWithoutApplyingThem) {
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    EXPECT_EQ(Control<QComboBox>("lmd_cbxBitmapDrawStyle").currentText(), "Normal");
    EXPECT_EQ(Control<QComboBox>("lmd_cbxFlipImage").currentText(), "Don't Flip");
    EXPECT_EQ(Control<QComboBox>("lmd_cbxWallpaperDisplayStyle").currentText(), "Center");
    // Activation changes the captions only; the blended image keeps drawing with the dsStretch it
    // started with.
    EXPECT_EQ(window.BlendedImage().Core().DrawStyle(), TfcImagerDrawStyle::dsStretch);
}

TEST_F(MainWindowTest, ComingBackFromAnotherProgramKeepsTheSelectorsFromAnOwnWindowResetsThem) {
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    auto& flip = Control<QComboBox>("lmd_cbxFlipImage");
    // Index 1 is "Flip Horizontally", and setting it from code applies the flip at once.
    flip.setCurrentIndex(1);
    ASSERT_TRUE(Options().HorizontallyFlipped());

    // The focus leaves the program (no focus window of ours), then comes back.
    emit qGuiApp->focusWindowChanged(nullptr);
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(&window, &activate);
    EXPECT_EQ(flip.currentText(), "Flip Horizontally");

    // A second top-level window of this program takes the focus, so the return to the main window
    // counts as coming from one of our own windows.
    QWidget ownWindow;
    ownWindow.show();
    ownWindow.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&ownWindow));
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    EXPECT_EQ(flip.currentText(), "Don't Flip");
    EXPECT_TRUE(Options().HorizontallyFlipped());  // shown, not applied
}

TEST_F(MainWindowTest, TurningAKnobReachesTheSettingAndThePixels) {
    // The knob position is truncated toward zero: -0.9 gives a contrast of 0 (rounding would give
    // -1), and 120.7 below gives 120.
    Control<TiKnob>("ikContrast").SetPosition(-0.9);
    EXPECT_EQ(Options().Contrast(), 0);
    EXPECT_TRUE(SamePixels(window.BlendedImage().Core().WorkBitmap(), window.MainPicture()));
    Control<TiKnob>("ikContrast").SetPosition(120.7);
    EXPECT_EQ(Options().Contrast(), 120);
    // A contrast of 120 changes the pixels, so the work bitmap no longer equals the main picture.
    EXPECT_FALSE(SamePixels(window.BlendedImage().Core().WorkBitmap(), window.MainPicture()));
    // Turning a knob leaves its slider where it was.
    EXPECT_EQ(Control<TiSwitchSlider>("issContrast").Position(), 5);

    Control<TiKnob>("ikAlphaBlend").SetPosition(254.9);
    // The same truncation holds for the blend amount: 254.9 becomes 254.
    EXPECT_EQ(Options().AlphaBlend().Amount(), 254);
}

TEST_F(MainWindowTest, ASliderStepSetsItsKnobAndTheSetting) {
    auto& slider = Control<TiSwitchSlider>("issSharpen");
    // Choosing a step from the user's side sets the knob to that step's value, 250 for step 10,
    // and the knob passes it on to the setting.
    slider.Choose(10);
    EXPECT_EQ(Control<TiKnob>("ikSharpen").Position(), 250);
    EXPECT_EQ(Options().Sharpen(), 250);

    Control<TiSwitchSlider>("issAlphaBlend").Choose(10);
    // The last blend step gives the full amount of 255, so the pixels now differ from the main
    // picture.
    EXPECT_EQ(Options().AlphaBlend().Amount(), 255);
    EXPECT_FALSE(SamePixels(window.BlendedImage().Core().WorkBitmap(), window.MainPicture()));

    // Rotation step J has no value: the knob stays.
    Control<TiSwitchSlider>("issRotation").Choose(2);
    Control<TiSwitchSlider>("issRotation").Choose(9);
    EXPECT_EQ(Control<TiKnob>("ikRotation").Position(), 90);
    EXPECT_EQ(Options().Rotation().Angle(), 90);

    // A step set from code raises nothing.
    Control<TiSwitchSlider>("issSponge").SetPosition(4);
    EXPECT_EQ(Control<TiKnob>("ikSponge").Position(), 0);
    EXPECT_EQ(Options().Sponge(), 0);
}

TEST_F(MainWindowTest, ClicksRunTheSameOperationsAsChanges) {
    auto& knob = Control<TiKnob>("ikContrast");
    // Setting the knob from code applies 10; the option is then changed to 5 behind the knob's
    // back.
    knob.SetPosition(10);
    Options().SetContrast(5);
    // A click that leaves the knob where it was still applies its position again, bringing the
    // contrast back to 10.
    QTest::mouseClick(&knob, Qt::LeftButton, {}, knob.rect().center());
    EXPECT_EQ(Options().Contrast(), 10);

    // A click on the step it already shows sets the knob from that step.
    auto& slider = Control<TiSwitchSlider>("issContrast");
    // SetPosition from code raises nothing, so the knob is still at 10 until the click.
    slider.SetPosition(3);
    QTest::mouseClick(&slider, Qt::LeftButton, {}, slider.StepPoint(3).toPoint());
    // Step 3 ("D") stands for -100.
    EXPECT_EQ(knob.Position(), -100);
    EXPECT_EQ(Options().Contrast(), -100);
}

TEST_F(MainWindowTest, CheckBoxesSwitchEmbossAndInvert) {
    QTest::mouseClick(&Control<QCheckBox>("lmd_chkInverted"), Qt::LeftButton);
    EXPECT_TRUE(Options().Inverted());
    EXPECT_FALSE(Options().Embossed());
    // Checking from code also switches emboss on, so the box acts on its state change, not only on
    // clicks.
    Control<QCheckBox>("lmd_chkEmbossed").setChecked(true);
    EXPECT_TRUE(Options().Embossed());
}

TEST_F(MainWindowTest, ChosenDrawStyleAndFlipApplyAndAResetKeepsThem) {
    // The reset puts the selectors on "Normal" and "Don't Flip" without applying them, so the next
    // key press is a real change.
    window.ResetStyleCombos();
    ChooseNext("lmd_cbxBitmapDrawStyle");
    // "Proportional" comes right after "Normal"; two more presses reach "Tile".
    EXPECT_EQ(window.BlendedImage().Core().DrawStyle(), TfcImagerDrawStyle::dsProportional);
    ChooseNext("lmd_cbxBitmapDrawStyle");
    ChooseNext("lmd_cbxBitmapDrawStyle");
    EXPECT_EQ(window.BlendedImage().Core().DrawStyle(), TfcImagerDrawStyle::dsTile);

    ChooseNext("lmd_cbxFlipImage");
    EXPECT_TRUE(Options().HorizontallyFlipped());
    EXPECT_FALSE(Options().VerticallyFlipped());
    // The item after "Flip Horizontally" flips vertically only and clears the horizontal flip.
    ChooseNext("lmd_cbxFlipImage");
    EXPECT_FALSE(Options().HorizontallyFlipped());
    EXPECT_TRUE(Options().VerticallyFlipped());

    window.ResetStyleCombos();
    EXPECT_EQ(Control<QComboBox>("lmd_cbxBitmapDrawStyle").currentText(), "Normal");
    EXPECT_EQ(Control<QComboBox>("lmd_cbxFlipImage").currentText(), "Don't Flip");
    // A reset changes only the captions: the chosen draw style and the vertical flip stay applied.
    EXPECT_EQ(window.BlendedImage().Core().DrawStyle(), TfcImagerDrawStyle::dsTile);
    EXPECT_TRUE(Options().VerticallyFlipped());

    // "Normal" chosen by the user selects the normal draw style.
    QTest::keyClick(&Control<QComboBox>("lmd_cbxBitmapDrawStyle"), Qt::Key_Up);
    QTest::keyClick(&Control<QComboBox>("lmd_cbxBitmapDrawStyle"), Qt::Key_Down);
    EXPECT_EQ(window.BlendedImage().Core().DrawStyle(), TfcImagerDrawStyle::dsNormal);
}

// Every row of the draw-style table is an item of the selector: chosen with the keyboard, it shows its
// caption and selects its style.
TEST_F(MainWindowTest, EachDrawStyleItemSelectsItsStyle) {
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    auto& selector = Control<QComboBox>("lmd_cbxBitmapDrawStyle");
    // The keys are sent to the window, which hands them to the focused selector as real key
    // events.
    selector.setFocus();
    // End first makes the Home press a real change even when the first item is already current, so
    // the first row is applied too.
    QTest::keyClick(window.windowHandle(), Qt::Key_End);
    QTest::keyClick(window.windowHandle(), Qt::Key_Home);
    // One item for each row of the table, in the table's order.
    ASSERT_EQ(selector.count(), int(kDrawStyleNames.size()));
    for (const TDrawStyleName& row : kDrawStyleNames) {
        EXPECT_EQ(selector.currentText().toStdString(), row.caption);
        EXPECT_EQ(window.BlendedImage().Core().DrawStyle(), row.style) << row.caption;
        QTest::keyClick(window.windowHandle(), Qt::Key_Down);
    }
}

}  // namespace
}  // namespace pixmerge
