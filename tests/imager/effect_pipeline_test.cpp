// The pipeline that starts at its kept image gives the bytes of a run from the
// source, whatever knobs turn in whatever order; and the worker that runs it on
// a thread of its own delivers the last request's result, in order, and no
// change after a failure.

#include "imager_test_support.h"

#include "imager/effect_pipeline.h"
#include "imager/pipeline_worker.h"

#include "engine/random.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <future>
#include <string>
#include <vector>

namespace pixmerge::test {
namespace {

// Detail everywhere, so that every step changes the bytes.
std::shared_ptr<TfcBitmap> Noise(int width, int height, std::uint32_t seed) {
    // Each row gets 3 * width bytes, and rows are indexed by BytesPerRow. Each byte advances one
    // linear congruential state and keeps its top eight bits. So a seed always yields the same
    // bitmap, and seeds 1 and 2 give a source and an overlay that differ at every pixel.
    auto bitmap = std::make_shared<TfcBitmap>();
    bitmap->SetSize(width, height);
    std::uint32_t state = seed;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < 3 * width; ++x) {
            state = state * 1664525u + 1013904223u;
            bitmap->Bits()[std::ptrdiff_t(y) * bitmap->BytesPerRow() + x] = std::uint8_t(state >> 24);
        }
    return bitmap;
}

// The run as the fixed order writes it, from the source, step by step.
void FullRun(const TEffectSettings& s, TfcBitmap& target) {
    // The size and the target properties are set before any drawing, so every later step works on
    // a bitmap of the requested size that already carries the keyed colour. The test also compares
    // those properties between the two runs.
    target.SetSize(s.width, s.height);
    s.target.ApplyTo(target);
    TGraphic& source = *s.source;
    // There are three ways in. At equal size the source is assigned. In tile mode copies are drawn
    // at every multiple of the source size from the top-left, so 80 x 33 from 61 x 47 draws at x 0
    // and 61 with y 0 only. Otherwise the source is stretched through a copy that carries the
    // smoothStretching setting.
    if (s.width == source.Width() && s.height == source.Height()) {
        target.Assign(&source);
    } else if (s.tileMode) {
        for (int x = 0; x < s.width; x += source.Width())
            for (int y = 0; y < s.height; y += source.Height())
                target.Canvas().Draw(x, y, source);
    } else {
        TfcBitmap stretched;
        stretched.Assign(&source);
        stretched.SetSmoothStretching(s.smoothStretching);
        target.Canvas().StretchDraw(Rect(0, 0, s.width, s.height), stretched);
    }
    // The steps run in this fixed order, and each is skipped at its neutral value. Saturation's
    // neutral value is -1, not 0, so Saturation(0) in StepsSwitchedOffAndOn does run the step.
    if (s.grayScale) target.GrayScale();
    if (s.lightness != 0) target.Lightness(s.lightness);
    // The blend needs a non-zero amount and an overlay that exists and is not empty.
    // ANewSourceOrOverlay's 20 x 30 overlay reaches this step at a size different from the 61 x 47
    // target.
    if (s.blendAmount != 0 && s.overlay && !s.overlay->Empty())
        target.AlphaBlend(*s.overlay, s.blendAmount, true);
    if (s.colorize) target.Colorize(RedOf(s.colorRGB), GreenOf(s.colorRGB), BlueOf(s.colorRGB));
    // Each tint channel is halved with integer division, so the 0xFFFFFF tint in EverySetting
    // passes 127 for each channel.
    if (s.tint) target.Tint(RedOf(s.tintRGB) / 2, GreenOf(s.tintRGB) / 2, BlueOf(s.tintRGB) / 2);
    if (s.sponge != 0) target.Sponge(s.sponge);
    if (s.saturation != -1) target.Saturation(s.saturation);
    if (s.gaussianBlur != 0) target.GaussianBlur(s.gaussianBlur);
    if (s.embossed) target.Emboss();
    if (s.inverted) target.Invert();
    if (s.contrast != 0) target.Contrast(s.contrast);
    if (s.sharpen != 0) target.Sharpen(s.sharpen);
    if (s.horizontallyFlipped) target.Flip(true);
    if (s.verticallyFlipped) target.Flip(false);
    // The wave needs all three numbers non-zero. The waveWrap change alone alters nothing until
    // they are set.
    if (s.waveRatio != 0 && s.waveXDiv != 0 && s.waveYDiv != 0)
        target.Wave(s.waveXDiv, s.waveYDiv, s.waveRatio, s.waveWrap);
    if (s.rotationAngle != 0) target.Rotate({s.rotationCenterX, s.rotationCenterY}, s.rotationAngle);
}

// The sizes are compared first, so both buffers are ImageSize bytes long when memcmp reads them.
// Any row padding is compared too.
bool SameBytes(const TfcBitmap& a, const TfcBitmap& b) {
    return a.Width() == b.Width() && a.Height() == b.Height() &&
           std::memcmp(a.Bits(), b.Bits(), std::size_t(a.ImageSize())) == 0;
}

// The settings the knobs usually reach: blend 128, saturation 500, contrast 50, sharpen 3, rotation 30.
TEffectSettings Typical() {
    TEffectSettings s;
    s.source = Noise(61, 47, 1);
    s.overlay = Noise(61, 47, 2);
    s.width = 61;
    s.height = 47;
    s.blendAmount = 128;
    s.saturation = 500;
    s.contrast = 50;
    s.sharpen = 3;
    s.rotationAngle = 30;
    return s;
}

using TChange = std::function<void(TEffectSettings&)>;

// Each sequence edits one settings object cumulatively, starting from Typical(). The name becomes
// the gtest test name.
struct KnobSequence {
    std::string name;
    std::vector<TChange> changes;
};

// gtest calls this to print the parameter when a case fails.
void PrintTo(const KnobSequence& sequence, std::ostream* out) {
    *out << sequence.name;
}

// Each factory captures its value and returns a change that sets exactly one field.
TChange Contrast(int v) {
    return [v](TEffectSettings& s) { s.contrast = v; };
}
TChange Rotation(int v) {
    return [v](TEffectSettings& s) { s.rotationAngle = v; };
}
TChange Blend(int v) {
    // blendAmount is one byte; every Blend value in the table is within 0..255.
    return [v](TEffectSettings& s) { s.blendAmount = std::uint8_t(v); };
}
TChange Saturation(int v) {
    return [v](TEffectSettings& s) { s.saturation = v; };
}
TChange Sharpen(int v) {
    return [v](TEffectSettings& s) { s.sharpen = v; };
}
TChange Sponge(int v) {
    return [v](TEffectSettings& s) { s.sponge = v; };
}

// Each row turns knobs in an order meant to invalidate a different part of what the pipeline keeps
// between runs: a single step, steps before the rotation, steps switched off and on, new inputs,
// other sizes and large pictures.
const KnobSequence kSequences[] = {
    {"OneKnobTurned", {Contrast(51), Contrast(52), Contrast(-20), Contrast(0), Contrast(7)}},
    {"RotationThenAnEarlierKnob",
     {Rotation(31), Rotation(45), Contrast(60), Rotation(46), Blend(10), Rotation(0)}},
    {"BlendOffAndOn", {Blend(0), Blend(128), Blend(129), Saturation(-1), Blend(3)}},
    {"StepsSwitchedOffAndOn",
     {Saturation(-1), Sharpen(0), Saturation(0), Sharpen(250), Contrast(0), Rotation(360)}},
    {"EverySetting",
     {[](TEffectSettings& s) {
          s.grayScale = true;
          s.lightness = 40;
      },
      Blend(200), Contrast(-5),
      [](TEffectSettings& s) {
          s.colorize = true;
          s.colorRGB = 0x3080C0;
      },
      [](TEffectSettings& s) {
          s.tint = true;
          s.tintRGB = 0xFFFFFF;
      },
      [](TEffectSettings& s) { s.gaussianBlur = 2; }, [](TEffectSettings& s) { s.embossed = true; },
      [](TEffectSettings& s) { s.inverted = true; }, [](TEffectSettings& s) { s.horizontallyFlipped = true; },
      [](TEffectSettings& s) { s.verticallyFlipped = true; },
      [](TEffectSettings& s) {
          s.waveXDiv = 5;
          s.waveYDiv = 7;
          s.waveRatio = 3;
      },
      [](TEffectSettings& s) { s.waveWrap = true; }, Rotation(200), Contrast(90),
      [](TEffectSettings& s) { s.lightness = -30; }}},
    {"SpongeMovesTheRandomSequenceEveryRun",
     {Sponge(5), Contrast(40), Rotation(10), Sponge(0), Contrast(41)}},
    {"ANewSourceOrOverlay",
     {Contrast(51), [](TEffectSettings& s) { s.source = Noise(61, 47, 3); }, Contrast(52),
      [](TEffectSettings& s) { s.overlay = Noise(20, 30, 4); }, Blend(77), Rotation(90),
      [](TEffectSettings& s) {
          // The overlay is changed in place through the shared pointer, so the pointer stays the
          // same. sourceVersion is raised alongside the change.
          s.overlay->SetTransparent(true);
          ++s.sourceVersion;
      },
      Blend(78), [](TEffectSettings& s) { ++s.sourceVersion; }, Rotation(91)}},
    {"AnotherSizeStretchedOrTiled",
     {[](TEffectSettings& s) {
          s.width = 80;
          s.height = 33;
          s.smoothStretching = true;
      },
      Contrast(1), [](TEffectSettings& s) { s.tileMode = true; }, Contrast(2),
      [](TEffectSettings& s) { s.target.transparentColor = clWhite; }, Rotation(5)}},
    // Big enough for the pixel-local steps to go strip by strip (three strips), with a blur
    // between them and keyed colours.
    {"ABigPictureGoesStripByStrip",
     {[](TEffectSettings& s) {
          s.source = Noise(400, 450, 5);
          s.overlay = Noise(400, 450, 6);
          s.width = 400;
          s.height = 450;
      },
      Contrast(60), Blend(90),
      [](TEffectSettings& s) {
          s.grayScale = true;
          s.lightness = 20;
          s.colorize = true;
          s.colorRGB = 0x2090F0;
          s.tint = true;
          s.tintRGB = 0x408020;
          s.inverted = true;
      },
      Saturation(700), [](TEffectSettings& s) { s.gaussianBlur = 1; },
      [](TEffectSettings& s) {
          // The overlay and the target's keyed colour change together, with one sourceVersion
          // bump, in the middle of the strip-by-strip picture.
          s.overlay->SetTransparent(true);
          s.target.transparentColor = clWhite;
          ++s.sourceVersion;
      },
      Contrast(-40),
      [](TEffectSettings& s) {
          s.grayScale = false;
          s.lightness = 0;
      }}},
};

class KnobSequenceTest : public testing::TestWithParam<KnobSequence> {};

// One pipeline object sees every state of the settings in turn. Each state is compared with a
// fresh FullRun into a separate bitmap.
TEST_P(KnobSequenceTest, EveryRunHasTheBytesOfARunFromTheSource) {
    TEffectSettings settings = Typical();
    TEffectPipeline pipeline;
    TfcBitmap fast, full;
    std::uint32_t seed = 12345;
    // Both runs start from the same random seed because Sponge draws random numbers. afterFast
    // also requires the pipeline to draw exactly as many as the full run. The next check then
    // starts from a different seed, afterFast + 7.
    auto check = [&](int index) {
        SetRandomSeed(seed);
        pipeline.Run(settings, fast);
        const std::uint32_t afterFast = RandomSeed();
        SetRandomSeed(seed);
        FullRun(settings, full);
        ASSERT_TRUE(SameBytes(fast, full)) << "after change " << index;
        EXPECT_TRUE(TTargetProperties::Of(fast) == TTargetProperties::Of(full)) << "after change " << index;
        EXPECT_EQ(RandomSeed(), afterFast) << "after change " << index;
        seed = afterFast + 7;
    };
    // The first run has nothing kept and so must match a full run on its own.
    check(0);
    for (std::size_t i = 0; i < GetParam().changes.size(); ++i) {
        // Changes mutate the shared settings, so each check sees all the changes made so far.
        GetParam().changes[i](settings);
        check(int(i) + 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, KnobSequenceTest, testing::ValuesIn(kSequences),
                         [](const auto& info) { return info.param.name; });

// Each row turns one knob and gives the step the pipeline keeps as its checkpoint afterwards; 0
// means the source itself is kept.
TEST(EffectPipelineTest, KeepsTheInputOfTheKnobTurnedOrOfTheRotation) {
    TEffectSettings settings = Typical();
    // The rotation starts at zero, so Rotation(31) is the first run in which a rotation step runs.
    settings.rotationAngle = 0;
    TEffectPipeline pipeline;
    TfcBitmap target;
    const struct {
        TChange change;
        int kept;
    } runs[] = {
        {[](TEffectSettings&) {}, 0},  // a first run keeps nothing
        {Contrast(51), 11},
        {Blend(1), 0},  // nothing runs before the blend: the source itself is its input
        {Rotation(31), 16},
        {Contrast(52), 16},
    };
    for (std::size_t i = 0; i < std::size(runs); ++i) {
        runs[i].change(settings);
        pipeline.Run(settings, target);
        EXPECT_EQ(pipeline.CheckpointStep(), runs[i].kept) << "run " << i;
    }
}

// A worker whose results are collected on this thread when the test says so.
struct WorkerFixture {
    // The options have a null owner; the constructor points them at this fixture's target.
    TfcBitmapOptions options{nullptr};
    TfcBitmap target;
    std::promise<void> firstResult;
    bool signalled = false;
    int changes = 0;
    int told = 0;  // requests the host was told of
    // The first callback counts the times the host is told of a request. The second fulfils the
    // promise once: std::exchange makes later results a no-op, since a second set_value on a
    // promise throws std::future_error.
    TPipelineWorker worker{options, [this] { ++told; },
                           [this] {
                               if (!std::exchange(signalled, true)) firstResult.set_value();
                           }};
    // The target is given Typical()'s size before it becomes the options' target, because a result
    // for another size is dropped on Collect. OnChange counts delivered results.
    WorkerFixture() {
        target.SetSize(61, 47);  // the size of Typical()
        options.SetTargetBitmap(&target);
        options.OnChange = [this](TfcBitmapOptions*) { ++changes; };
    }
};

// Start is called after every fifth request, four times in all. Requests made between starts
// merge, so between one and four results are delivered, and the last must equal a full run of
// contrast 20.
TEST(PipelineWorkerTest, TheLastRequestIsWhatTheTargetEndsWith) {
    WorkerFixture f;
    TEffectSettings settings = Typical();
    for (int contrast = 1; contrast <= 20; ++contrast) {
        settings.contrast = contrast;
        f.worker.Request(settings);
        if (contrast % 5 == 0) f.worker.Start();
    }
    f.worker.Finish();
    TfcBitmap full;
    FullRun(settings, full);
    EXPECT_TRUE(SameBytes(f.target, full));
    // Requests made before a run starts are merged; each delivered run raised one change.
    EXPECT_GE(f.changes, 1);
    EXPECT_LE(f.changes, 4);
    const int delivered = f.changes;
    // After Finish, a further Collect finds nothing left to deliver and raises no change.
    f.worker.Collect();  // nothing waits any more
    EXPECT_EQ(f.changes, delivered);
}

// The second request arrives before any start and merges with the first. The host is told once,
// and only the second settings (blend 128) reach the target.
TEST(PipelineWorkerTest, RequestsBeforeTheStartMakeOneRunAndTellTheHostOnce) {
    WorkerFixture f;
    TEffectSettings settings = Typical();
    settings.blendAmount = 0;
    f.worker.Request(settings);
    settings.blendAmount = 128;
    f.worker.Request(settings);
    EXPECT_EQ(f.told, 1);
    f.worker.Finish();
    EXPECT_EQ(f.changes, 1);
    TfcBitmap full;
    FullRun(settings, full);
    EXPECT_TRUE(SameBytes(f.target, full));
}

// The future returns once the worker signals its first result, but the target stays untouched and
// OnChange stays silent until Collect runs on this thread.
TEST(PipelineWorkerTest, AResultWaitsForCollectAndRaisesTheChangeThere) {
    WorkerFixture f;
    const TEffectSettings settings = Typical();
    TfcBitmap full;
    FullRun(settings, full);
    f.worker.Request(settings);
    f.worker.Start();
    f.firstResult.get_future().wait();
    EXPECT_FALSE(SameBytes(f.target, full));
    EXPECT_EQ(f.changes, 0);
    f.worker.Collect();
    EXPECT_EQ(f.changes, 1);
    EXPECT_TRUE(SameBytes(f.target, full));
}

// The target is resized between the result and Collect, so the 61 x 47 result no longer fits and
// is discarded without a change. The 10 x 10 size stays.
TEST(PipelineWorkerTest, AResultForASizeTheTargetNoLongerHasIsDropped) {
    WorkerFixture f;
    f.worker.Request(Typical());
    f.worker.Start();
    f.firstResult.get_future().wait();
    f.target.ChangeSize(10, 10);
    f.worker.Collect();
    EXPECT_EQ(f.changes, 0);
    EXPECT_EQ(f.target.Width(), 10);
    EXPECT_EQ(f.target.Height(), 10);
}

TEST(PipelineWorkerTest, AFailedRunRaisesItsErrorOnCollectAndNoChange) {
    WorkerFixture f;
    TEffectSettings settings = Typical();
    // The 5 x 5 probe differs from the 61 x 47 size, and tile mode makes the run draw it on a
    // canvas, where failDraw makes the draw fail. EInvalidGraphic then comes out of Finish on this
    // thread.
    auto probe = std::make_shared<TProbeGraphic>(5, 5, 0x102030);
    probe->failDraw = true;
    settings.source = probe;
    settings.tileMode = true;
    f.worker.Request(settings);
    EXPECT_THROW(f.worker.Finish(), EInvalidGraphic);
    EXPECT_EQ(f.changes, 0);
    // The next request runs as usual.
    f.worker.Request(Typical());
    f.worker.Finish();
    EXPECT_EQ(f.changes, 1);
}

}  // namespace
}  // namespace pixmerge::test
