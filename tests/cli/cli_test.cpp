// The pixmerge command, run as a user runs it.

#include "cli/printed_names.h"
#include "codecs/image_file.h"
#include "engine/fc_bitmap.h"
#include "engine/random.h"
#include "tests/support/scratch_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace pixmerge {
namespace {

namespace fs = std::filesystem;

// Holds the outcome of one run: the exit status, or -1 when the shell did not exit normally, and
// the full text of standard error and standard output.
struct Result {
    int status = -1;
    std::string err;
    std::string out;
};

// Wraps text in single quotes for the shell and writes each ' inside it as '\'' (close the quotes,
// an escaped quote, reopen); for example, it's becomes 'it'\''s'.
std::string Quote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

class PixmergeCommand : public ::testing::Test {
protected:
    std::string Path(const std::string& name) const { return folder_.File(name); }

    // Names in the test's folder, sorted.
    std::vector<std::string> Entries() const { return folder_.Entries(); }

    // A command that hangs is killed after two minutes (and fails its test) instead of
    // holding up the whole run.
    Result Run(const std::string& arguments, const std::string& input = "/dev/null") const {
        // Both streams go to files in the test folder, so each is read whole once the process has
        // ended. The files are removed afterwards, so Entries() then lists only what the command
        // itself wrote. Standard input defaults to /dev/null, so a command that reads it gets end
        // of file at once.
        const std::string err = Path("stderr.txt"), out = Path("stdout.txt");
        const std::string command = "timeout -s KILL 120 " + std::string(PIXMERGE_CLI) + " " + arguments +
                                    " <" + Quote(input) + " >" + Quote(out) + " 2>" + Quote(err);
        const int raw = std::system(command.c_str());
        const auto read = [](const std::string& path) {
            std::ifstream in(path);
            return std::string(std::istreambuf_iterator<char>(in), {});
        };
        // WEXITSTATUS is meaningful only after WIFEXITED, so a shell ended by a signal gives a
        // status of -1.
        Result result{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, read(err), read(out)};
        fs::remove(err);
        fs::remove(out);
        return result;
    }

    // A 3 x 2 picture with distinct pixels, saved as a 24-bit BMP.
    std::string WriteInput() const {
        TfcBitmap bitmap;
        bitmap.SetSize(3, 2);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                bitmap.ScanLine(y)[x] = MakePixel(std::uint8_t(10 * x), std::uint8_t(50 * y), 7);
        std::string path = Path("in.bmp");
        bitmap.SaveToFile(path);
        return path;
    }

    const test::ScratchFolder folder_;
};

TEST_F(PixmergeCommand, ResizeWritesTheStretchedPicture) {
    const std::string input = WriteInput();
    const Result result = Run("apply " + Quote(input) + " " + Quote(Path("out.bmp")) + " resize:6,4");
    ASSERT_EQ(result.status, 0) << result.err;
    TfcBitmap out;
    out.LoadFromFile(Path("out.bmp"));
    ASSERT_EQ(out.Width(), 6);
    ASSERT_EQ(out.Height(), 4);
    // Plain stretch: target column i takes source column i * 3 / 6.
    EXPECT_EQ(out.ScanLine(3)[5], MakePixel(20, 50, 7));
    // Target (1,0) takes column 1*3/6 = 0 and row 0, which is the pixel (0,0,7).
    EXPECT_EQ(out.ScanLine(0)[1], MakePixel(0, 0, 7));
}

// Other formats are written from the result's own pixels (handed over, not copied).
TEST_F(PixmergeCommand, OtherFormatsHoldTheResult) {
    const std::string input = WriteInput();
    TfcBitmap expected;
    expected.LoadFromFile(input);
    // The expected pixels come from inverting the same BMP in this process. The 9 bytes compared
    // per row are the three 3-byte pixels.
    expected.Invert();
    for (const char* name : {"out.tif", "out.png", "out.pcx", "out.tga"}) {
        SCOPED_TRACE(name);
        const Result result = Run("apply " + Quote(input) + " " + Quote(Path(name)) + " invert");
        ASSERT_EQ(result.status, 0) << result.err;
        TLoadOptions options;
        // Loading as true colour gives rows laid out like the engine's 24-bit bitmap, so they can
        // be compared byte for byte.
        options.readRes = TLoadResolution::lColorTrue;
        const std::unique_ptr<TBitmap> written = LoadImageFile(Path(name), options);
        ASSERT_EQ(written->Width(), 3);
        ASSERT_EQ(written->Height(), 2);
        for (int y = 0; y < 2; ++y)
            EXPECT_EQ(std::memcmp(written->ScanLine(y), expected.ScanLine(y), 9), 0) << y;
    }
}

TEST_F(PixmergeCommand, SmoothResizeAndMask) {
    const std::string input = WriteInput();
    ASSERT_EQ(Run("apply " + Quote(input) + " " + Quote(Path("s.bmp")) + " resize:5,2,smooth").status, 0);
    TfcBitmap smooth;
    smooth.LoadFromFile(Path("s.bmp"));
    // xstep = 2 * 32768 / 5 = 13107: column 1 lies 0.39999 of the way from 0 to 1, red (10 * x) gives 3.
    EXPECT_EQ(smooth.ScanLine(0)[1].Red, 3);

    ASSERT_EQ(Run("apply " + Quote(input) + " " + Quote(Path("m.bmp")) + " mask:10,0,7").status, 0);
    TfcBitmap mask;
    mask.LoadFromFile(Path("m.bmp"));
    // Pixel (1,0) is (10,0,7), the mask colour, and becomes black. Pixel (0,0) is (0,0,7), which
    // differs from it, and becomes white.
    EXPECT_EQ(mask.ScanLine(0)[1], MakePixel(0, 0, 0));
    EXPECT_EQ(mask.ScanLine(0)[0], MakePixel(255, 255, 255));
}

// Each operation's words and argument order reach the engine operation they name.
TEST_F(PixmergeCommand, EveryOperationMatchesTheEngine) {
    // Derives each pixel from its coordinates and a seed, so the input and the overlay differ and
    // neighbouring pixels rarely match. The uint8_t casts wrap values above 255.
    const auto fill = [](TfcBitmap& bitmap, int width, int height, int seed) {
        bitmap.SetSize(width, height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                bitmap.ScanLine(y)[x] =
                    MakePixel(std::uint8_t(37 * x + 11 * y + seed), std::uint8_t(91 * y + 5 * x),
                              std::uint8_t(13 * x * y + 7 * seed));
    };
    TfcBitmap input, overlay;
    // The overlay's 4 x 3 size differs from the input's 9 x 7, so the blend cases also cover an
    // overlay of another size.
    fill(input, 9, 7, 1);
    fill(overlay, 4, 3, 50);
    const std::string inputPath = Path("in.bmp"), overlayPath = Path("overlay.bmp");
    input.SaveToFile(inputPath);
    overlay.SaveToFile(overlayPath);

    // Each case pairs the operation words given to apply with the engine calls they must
    // reproduce. The cases include negative values, values above 255 and the INT_MIN and INT_MAX
    // extremes for tint, which must reach the engine unchanged.
    const struct {
        std::string op;
        std::function<void(TfcBitmap&)> engine;
    } cases[] = {
        {"grayscale", [](TfcBitmap& b) { b.GrayScale(); }},
        {"lightness:-70", [](TfcBitmap& b) { b.Lightness(-70); }},
        {"colorize:255,0,192", [](TfcBitmap& b) { b.Colorize(255, 0, 192); }},
        {"tint:127,0,30", [](TfcBitmap& b) { b.Tint(127, 0, 30); }},
        {"tint:-60,300,-7", [](TfcBitmap& b) { b.Tint(-60, 300, -7); }},
        {"tint:-2147483648,2147483647,-1", [](TfcBitmap& b) { b.Tint(INT_MIN, INT_MAX, -1); }},
        {"saturation:512", [](TfcBitmap& b) { b.Saturation(512); }},
        {"invert", [](TfcBitmap& b) { b.Invert(); }},
        {"contrast:-100", [](TfcBitmap& b) { b.Contrast(-100); }},
        {"blur:2", [](TfcBitmap& b) { b.Blur(2); }},
        {"gaussianblur:3", [](TfcBitmap& b) { b.GaussianBlur(3); }},
        {"emboss", [](TfcBitmap& b) { b.Emboss(); }},
        {"sharpen:1", [](TfcBitmap& b) { b.Sharpen(1); }},
        {"sponge:4,99",
         [](TfcBitmap& b) {
             // The seed after the comma is set just before Sponge, so the random pattern matches
             // the command's pattern.
             SetRandomSeed(99);
             b.Sponge(4);
         }},
        {"flip:h", [](TfcBitmap& b) { b.Flip(true); }},
        {"flip:v", [](TfcBitmap& b) { b.Flip(false); }},
        {"rotate:37.5",
         [](TfcBitmap& b) {
             // With no centre given, the command rotates about {-1,-1}, and the angle stays
             // fractional as the long double 37.5.
             b.Rotate({-1, -1}, 37.5L);
         }},
        {"rotate:90,2,1",
         [](TfcBitmap& b) {
             // The optional CX,CY after the angle become the centre point {2,1}.
             b.Rotate({2, 1}, 90);
         }},
        {"wave:3,2,2.5", [](TfcBitmap& b) { b.Wave(3, 2, 2.5L, false); }},
        {"wave:3,2,4,wrap", [](TfcBitmap& b) { b.Wave(3, 2, 4, true); }},
        {"keycolor:37,0,0 colorize:0,0,0",
         [](TfcBitmap& b) {
             // Two operations in one run take effect in the order given: the key colour (37,0,0)
             // is set first, then colorize runs.
             b.SetTransparentColor(RGB(37, 0, 0));
             b.Colorize(0, 0, 0);
         }},
        {"blend:" + overlayPath + ",128",
         [&](TfcBitmap& b) {
             TfcBitmap o;
             o.LoadFromFile(overlayPath);
             b.AlphaBlend(o, 128, true);
         }},
        {"blend:" + overlayPath + ",200,transparent,smooth",
         [&](TfcBitmap& b) {
             TfcBitmap o;
             o.LoadFromFile(overlayPath);
             // The words transparent and smooth turn on the overlay's transparency and smooth
             // stretching before it is blended.
             o.SetTransparent(true);
             o.SetSmoothStretching(true);
             b.AlphaBlend(o, 200, true);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.op);
        // Every case writes out.bmp again, and its expected picture starts from a fresh load of
        // in.bmp.
        const Result result = Run("apply " + Quote(inputPath) + " " + Quote(Path("out.bmp")) + " " + c.op);
        ASSERT_EQ(result.status, 0) << result.err;
        TfcBitmap expected, actual;
        expected.LoadFromFile(inputPath);
        c.engine(expected);
        actual.LoadFromFile(Path("out.bmp"));
        ASSERT_EQ(actual.Width(), expected.Width());
        ASSERT_EQ(actual.Height(), expected.Height());
        // The whole pixel buffers are compared, ImageSize() bytes, so any padding at the ends of
        // rows must match too.
        EXPECT_EQ(0, std::memcmp(actual.Bits(), expected.Bits(), std::size_t(expected.ImageSize())));
    }
}

// The blend operation reads its overlay as apply reads its input, whatever the format.
TEST_F(PixmergeCommand, TheBlendOperationReadsOverlaysOfEveryFormat) {
    const std::string input = WriteInput();
    TfcBitmap overlay;
    overlay.SetSize(2, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            overlay.ScanLine(y)[x] = MakePixel(std::uint8_t(200 - 90 * x), 30, std::uint8_t(120 * y));
    TBitmap picture;
    // The overlay goes through TBitmap so that SaveImageFile can write it as PNG, JPEG and TIFF.
    picture.Assign(&overlay);
    TLoadOptions trueColor;
    trueColor.readRes = TLoadResolution::lColorTrue;
    for (const char* name : {"overlay.png", "overlay.jpg", "overlay.tif"}) {
        SCOPED_TRACE(name);
        // FormatForExtension is dereferenced at once, so each of the three extensions must name a
        // known format.
        SaveImageFile(Path(name), *FormatForExtension(FileExtension(name)), picture, {});
        const Result result = Run("apply " + Quote(input) + " " + Quote(Path("out.png")) +
                                  " blend:" + Quote(Path(name)) + ",128");
        ASSERT_EQ(result.status, 0) << result.err;
        TfcBitmap expected, decoded;
        expected.LoadFromFile(input);
        decoded.Assign(LoadImageFile(Path(name), trueColor).get());
        // The expected result blends the decoded overlay, not the original pixels, because JPEG
        // does not keep pixels exactly.
        expected.AlphaBlend(decoded, 128, true);
        const std::unique_ptr<TBitmap> written = LoadImageFile(Path("out.png"), trueColor);
        ASSERT_EQ(written->Width(), 3);
        ASSERT_EQ(written->Height(), 2);
        for (int y = 0; y < 2; ++y)
            EXPECT_EQ(std::memcmp(written->ScanLine(y), expected.ScanLine(y), 9), 0) << y;
    }
}

// The blend command runs the pipeline once with every setting, in the pipeline's fixed order,
// whatever the order of the options.
TEST_F(PixmergeCommand, BlendRunsThePipelineInItsOrder) {
    TfcBitmap main, overlay;
    main.SetSize(11, 8);
    overlay.SetSize(5, 4);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 11; ++x) {
            main.ScanLine(y)[x] =
                MakePixel(std::uint8_t(23 * x + 5 * y), std::uint8_t(200 - 17 * y), std::uint8_t(9 * x * y));
            if (x < 5 && y < 4)
                overlay.ScanLine(y)[x] = MakePixel(std::uint8_t(60 * y), std::uint8_t(50 * x), 90);
        }
    main.SaveToFile(Path("main.bmp"));
    overlay.SaveToFile(Path("overlay.bmp"));
    const Result result =
        Run("blend " + Quote(Path("main.bmp")) + " " + Quote(Path("out.bmp")) +
            " --rotation 30 --sharpen 1 --contrast -40 --invert --saturation 300 --tint 204080 --seed 7"
            " --sponge 3 --color C0C0FF --amount 100 --overlay " +
            Quote(Path("overlay.bmp")) + " --lightness 20 --grayscale --flip h --wave 3,4,2");
    ASSERT_EQ(result.status, 0) << result.err;

    TfcBitmap expected, stretchedOverlay;
    expected.LoadFromFile(Path("main.bmp"));
    stretchedOverlay.LoadFromFile(Path("overlay.bmp"));
    // The steps are applied in the pipeline's order, not in the order of the options: grayscale,
    // lightness, the overlay blend, colorize, tint, sponge, saturation, invert, contrast, sharpen,
    // flip, wave and finally the rotation.
    expected.GrayScale();
    expected.Lightness(20);
    expected.AlphaBlend(stretchedOverlay, 100, true);
    expected.Colorize(0xC0, 0xC0, 0xFF);
    // --tint 204080 is read as the hex channels 0x20, 0x40 and 0x80, each halved, giving (16, 32,
    // 64).
    expected.Tint(0x20 / 2, 0x40 / 2, 0x80 / 2);
    SetRandomSeed(7);
    expected.Sponge(3);
    expected.Saturation(300);
    expected.Invert();
    expected.Contrast(-40);
    expected.Sharpen(1);
    expected.Flip(true);
    expected.Wave(3, 4, 2, false);
    // {-1,-1} is the centre used when no centre is given, as for rotate without CX,CY above.
    expected.Rotate({-1, -1}, 30);

    TfcBitmap actual;
    actual.LoadFromFile(Path("out.bmp"));
    ASSERT_EQ(actual.Width(), 11);
    ASSERT_EQ(actual.Height(), 8);
    EXPECT_EQ(0, std::memcmp(actual.Bits(), expected.Bits(), std::size_t(expected.ImageSize())));

    // Each of these option sets must exit with status 2 and create no output file: an amount over
    // 255, an unknown flip, a five-digit colour, a wave with two values, an unknown option, an
    // overlay file that does not exist, and --contrast with no value.
    for (const std::string& bad :
         std::vector<std::string>{"--amount 256", "--flip x", "--color 12345", "--wave 1,2", "--frobnicate",
                                  "--overlay " + Quote(Path("none.bmp")) + " --amount 3", "--contrast"}) {
        SCOPED_TRACE(bad);
        const Result failed =
            Run("blend " + Quote(Path("main.bmp")) + " " + Quote(Path("bad.bmp")) + " " + bad);
        EXPECT_EQ(failed.status, 2);
        EXPECT_FALSE(fs::exists(Path("bad.bmp")));
    }
}

TEST_F(PixmergeCommand, ErrorsExitWithStatus2AndLeaveOutputAlone) {
    const std::string input = WriteInput();
    const std::string output = Path("out.bmp");
    {
        // The existing output holds "old", so each case can check that a failing run left it
        // untouched.
        std::ofstream existing(output);
        existing << "old";
    }
    const std::string unknownExtension = Path("in.dat");
    fs::copy_file(input, unknownExtension);
    // The case "not a bitmap" reads the output file itself, whose text is "old". The case "unknown
    // input extension" reads a copy of the BMP named in.dat.
    const struct {
        const char* why;
        std::string arguments;
    } cases[] = {
        {"no arguments", ""},
        {"unknown command", "frobnicate"},
        {"missing output", "apply " + Quote(input)},
        {"unknown operation", "apply " + Quote(input) + " " + Quote(output) + " sparkle"},
        {"bad number", "apply " + Quote(input) + " " + Quote(output) + " resize:12x,4"},
        {"too few arguments", "apply " + Quote(input) + " " + Quote(output) + " mask:1,2"},
        {"out of range", "apply " + Quote(input) + " " + Quote(output) + " keycolor:256,0,0"},
        {"tint beyond 32 bits", "apply " + Quote(input) + " " + Quote(output) + " tint:0,-2147483649,0"},
        {"unreadable input", "apply " + Quote(Path("missing.bmp")) + " " + Quote(output) + " resize:2,2"},
        {"unknown input extension", "apply " + Quote(unknownExtension) + " " + Quote(output)},
        {"not a bitmap", "apply " + Quote(output) + " " + Quote(output) + " resize:2,2"},
        {"bad flip", "apply " + Quote(input) + " " + Quote(output) + " flip:x"},
        {"angle not a number", "apply " + Quote(input) + " " + Quote(output) + " rotate:ninety"},
        {"wave word", "apply " + Quote(input) + " " + Quote(output) + " wave:1,2,3,wrapped"},
        {"blend amount", "apply " + Quote(input) + " " + Quote(output) + " blend:" + Quote(input) + ",256"},
        {"blend missing file",
         "apply " + Quote(input) + " " + Quote(output) + " blend:" + Quote(Path("none.bmp")) + ",9"},
        {"operand on invert", "apply " + Quote(input) + " " + Quote(output) + " invert:3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        const Result result = Run(c.arguments);
        EXPECT_EQ(result.status, 2);
        // Every failure prints exactly one line to standard error.
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
        std::ifstream in(output);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "old");
    }
}

TEST_F(PixmergeCommand, HelpListsTheOperations) {
    const std::string out = Path("help.txt");
    ASSERT_EQ(std::system((std::string(PIXMERGE_CLI) + " --help >" + Quote(out)).c_str()), 0);
    std::ifstream in(out);
    const std::string help(std::istreambuf_iterator<char>(in), {});
    // The help text must show each operation's own spelling, with its operands and optional parts.
    for (const char* word : {"apply",
                             "resize:W,H",
                             "mask:R,G,B",
                             "keycolor:",
                             "grayscale",
                             "lightness:N",
                             "colorize:R,G,B",
                             "tint:R,G,B",
                             "saturation:N",
                             "invert",
                             "contrast:N",
                             "blur:D",
                             "gaussianblur:N",
                             "emboss",
                             "sharpen:D",
                             "sponge:N[,SEED]",
                             "flip:h",
                             "flip:v",
                             "rotate:ANGLE[,CX,CY]",
                             "wave:XDIV,YDIV,RATIO[,wrap]",
                             "blend:FILE,AMOUNT[,transparent][,smooth]"})
        EXPECT_NE(help.find(word), std::string::npos) << word;
}

// The first step of a JPEG file's luminance table as Pillow reads it: 3 at quality 90, 16 at 50, 32 at 25;
// -1 when Pillow cannot tell.
int JpegDcStep(const std::string& path) {
    const std::string command =
        "/usr/bin/python3 -c 'import sys; from PIL import Image; "
        "print(Image.open(sys.argv[1]).quantization[0][0])' " +
        Quote(path);
    // pclose is the deleter, so the pipe is closed on every return.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
    int step = -1;
    // A failure to run Python, to open the file or to print a number all give -1.
    if (!pipe || std::fscanf(pipe.get(), "%d", &step) != 1) return -1;
    return step;
}

// JPEG files are written at quality 90 unless --quality says otherwise; a quality outside 1..100 gives the
// codecs' 25, as in the converter window.
TEST_F(PixmergeCommand, JpegFilesAreWrittenAtQuality90UnlessToldOtherwise) {
    const std::string input = Quote(WriteInput());
    // Each case names a command, the file it writes and the expected table step. For convert, the
    // output is named after the input with the format's extension, so --to jpeg also writes
    // in.jpg.
    const struct {
        std::string arguments;
        const char* output;
        int dcStep;
    } cases[] = {
        {"apply " + input + " " + Quote(Path("applied.jpg")) + " invert", "applied.jpg", 3},
        {"blend " + input + " " + Quote(Path("blended.JPEG")) + " --contrast 20", "blended.JPEG", 3},
        {"sample " + Quote(Path("sample.jpg")) + " 40 30", "sample.jpg", 3},
        {"convert " + input + " --to jpg", "in.jpg", 3},
        {"convert " + input + " --quality 50 --to jpeg", "in.jpg", 16},
        {"convert " + input + " --to jpg --quality 0", "in.jpg", 32},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        const Result result = Run(c.arguments);
        ASSERT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(JpegDcStep(Path(c.output)), c.dcStep);
    }
}

TEST_F(PixmergeCommand, ConvertWritesEachInputAndReportsTheOnesThatFail) {
    const std::string input = WriteInput();
    {
        std::ofstream broken(Path("broken.bmp"));
        broken << "BM but not a bitmap";
    }
    fs::create_directories(Path("out"));
    // broken.bmp starts like a bitmap but is not one. Its conversion fails, so the run exits with
    // 1, names the file on standard error and writes no broken.png.
    const Result result = Run("convert " + Quote(input) + " " + Quote(Path("broken.bmp")) +
                              " --to png --out " + Quote(Path("out")) + " --write-res true");
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("broken.bmp"), std::string::npos) << result.err;
    EXPECT_FALSE(fs::exists(Path("out/broken.png")));

    // The PNG holds the input's pixels, and apply reads it back like a BMP.
    ASSERT_EQ(Run("apply " + Quote(Path("out/in.png")) + " " + Quote(Path("back.bmp"))).status, 0);
    TfcBitmap original, back;
    // The PNG is read back through apply and compared buffer to buffer with the original BMP, so
    // the pixels must come back unchanged.
    original.LoadFromFile(input);
    back.LoadFromFile(Path("back.bmp"));
    ASSERT_EQ(back.ImageSize(), original.ImageSize());
    EXPECT_EQ(0, std::memcmp(back.Bits(), original.Bits(), std::size_t(original.ImageSize())));

    // Without --out, the output goes beside the input.
    EXPECT_EQ(Run("convert " + Quote(input) + " --to tga").status, 0);
    EXPECT_TRUE(fs::exists(Path("in.tga")));
}

TEST_F(PixmergeCommand, ConvertGoesOnPastInputsThatAreNoPictureFiles) {
    const std::string input = WriteInput();
    fs::create_directories(Path("a folder"));
    const std::string hugeAlpha =
        std::string(PIXMERGE_FUZZ_FINDINGS) + "/png-alpha-buffer-beyond-the-size-check.png";
    // The folder and the PNG that the reader refuses each fail with their names on standard error,
    // yet the valid input given after them is still written.
    const Result result = Run("convert " + Quote(Path("a folder")) + " " + Quote(hugeAlpha) + " " +
                              Quote(input) + " --to png --out " + Quote(folder_.Path()));
    EXPECT_EQ(result.status, 1) << result.err;
    EXPECT_NE(result.err.find("a folder"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("png-alpha-buffer-beyond-the-size-check.png"), std::string::npos) << result.err;
    EXPECT_TRUE(fs::exists(Path("in.png")));
}

TEST_F(PixmergeCommand, ConvertKeepsTheFirstOfTwoInputsWithOneOutputName) {
    const std::string input = WriteInput();
    fs::create_directories(Path("a"));
    fs::create_directories(Path("b"));
    fs::copy_file(input, Path("a/pic.bmp"));
    TfcBitmap other;
    other.SetSize(5, 5);
    other.SaveToFile(Path("b/pic.bmp"));
    const std::string inputs = Quote(Path("a/pic.bmp")) + " " + Quote(Path("b/pic.bmp"));
    const std::string out = " --to png --out " + Quote(Path("o")) + " --write-res true";
    fs::create_directories(Path("o"));
    // Reads o/pic.png back through apply and returns its width, which tells which input wrote it:
    // 3 for a/pic.bmp, 5 for b/pic.bmp.
    const auto writtenWidth = [&] {
        TfcBitmap back;
        EXPECT_EQ(Run("apply " + Quote(Path("o/pic.png")) + " " + Quote(Path("back.bmp"))).status, 0);
        back.LoadFromFile(Path("back.bmp"));
        return back.Width();
    };

    // Both inputs map to o/pic.png. The first one given is written and the second is reported on
    // standard error, so the run exits with 1.
    const Result result = Run("convert " + inputs + out);
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("b/pic.bmp"), std::string::npos) << result.err;
    EXPECT_EQ(writtenWidth(), 3);

    // The same file named twice over another spelling of its folder clashes too.
    EXPECT_EQ(Run("convert " + Quote(Path("a/pic.bmp")) + " " + Quote(Path("a/../a//pic.bmp")) + out).status,
              1);

    // With --force the later input replaces the earlier one's output, so the width becomes 5.
    EXPECT_EQ(Run("convert " + inputs + out + " --force").status, 0);
    EXPECT_EQ(writtenWidth(), 5);
}

std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The search resumes one character past each match, so overlapping matches count too; for example,
// "aa" appears twice in "aaa".
std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// Files converted at once are the files converted one at a time, byte for byte, each reported on a line
// of its own, with a summary after them and no progress line when standard error is no terminal.
TEST_F(PixmergeCommand, ConvertWritesTheSameFilesWhateverTheNumberOfJobs) {
    std::string inputs;
    for (int i = 0; i < 6; ++i) {
        TfcBitmap bitmap;
        bitmap.SetSize(40 + i, 30);
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40 + i; ++x)
                bitmap.ScanLine(y)[x] =
                    MakePixel(std::uint8_t(x * 6), std::uint8_t(y * 8), std::uint8_t(i * 40));
        const std::string name = Path("in" + std::to_string(i) + ".bmp");
        bitmap.SaveToFile(name);
        inputs += Quote(name) + " ";
    }
    // The missing file makes every run exit with 1 and print one error line, next to six
    // successful conversions.
    inputs += Quote(Path("missing.bmp"));
    for (const char* format : {"png", "jpg", "tif", "pcx"}) {
        SCOPED_TRACE(format);
        for (const char* jobs : {"1", "4"}) {
            const std::string folder = Path(std::string("j") + jobs);
            fs::create_directories(folder);
            // Each jobs count writes into its own folder, j1 or j4, so the files can be compared
            // afterwards.
            const Result result =
                Run("convert " + inputs + " --to " + format + " -j " + jobs + " --out " + Quote(folder));
            EXPECT_EQ(result.status, 1) << result.err;
            // Six file lines and the summary make seven newlines.
            EXPECT_EQ(Count(result.out, "\n"), 7u) << result.out;
            EXPECT_EQ(Count(result.out, "in"), 12u) << result.out;  // "Converted inN.bmp to inN.png"
            EXPECT_NE(result.out.find("Converted 6 files, 1 failed.\n"), std::string::npos) << result.out;
            EXPECT_EQ(Count(result.err, "\n"), 1u) << result.err;
            EXPECT_NE(result.err.find("missing.bmp"), std::string::npos) << result.err;
            EXPECT_EQ(result.err.find('\r'), std::string::npos) << result.err;
        }
        for (int i = 0; i < 6; ++i) {
            const std::string name = "/in" + std::to_string(i) + "." + format;
            EXPECT_EQ(FileBytes(Path("j1") + name), FileBytes(Path("j4") + name)) << name;
        }
        // Both folders are removed, so the next format starts with empty ones.
        fs::remove_all(Path("j1"));
        fs::remove_all(Path("j4"));
    }
}

struct ReplacedInputCase {
    const char* why;
    std::string arguments;
    int status;
    std::size_t refused;  // inputs reported as not converted
};

// An output that would replace an input of the run, under any name, is refused unless --force; the input
// is left as it was.
TEST_F(PixmergeCommand, ConvertRefusesToReplaceAnInputOfTheRun) {
    const std::string input = WriteInput();
    const std::string original = FileBytes(input);
    fs::create_directories(Path("hard"));
    // The hard link and the linked folder give in.bmp two more names, hard/in.bmp and link/in.bmp.
    fs::create_hard_link(input, Path("hard/in.bmp"));
    fs::create_directory_symlink(folder_.Path(), Path("link"));
    // These runs create in.tga and in.png, so the cases below have other inputs whose outputs
    // already exist.
    ASSERT_EQ(Run("convert " + Quote(input) + " --to tga").status, 0);
    ASSERT_EQ(Run("convert " + Quote(input) + " --to png").status, 0);
    const std::string bmp = " --to bmp --write-res 16";  // a rewritten file would differ
    // In the case "the one given later", in.bmp would write in.png, which is an input, and in.png
    // would write itself, so both are refused. In the last case, in.tga writes in.png, which is
    // not an input of that run, so it succeeds.
    const ReplacedInputCase cases[] = {
        {"itself", Quote(input) + bmp, 1, 1},
        {"through a linked folder", Quote(input) + bmp + " --out " + Quote(Path("link")), 1, 1},
        {"through a hard link", Quote(input) + bmp + " --out " + Quote(Path("hard")), 1, 1},
        {"another input and itself", Quote(Path("in.tga")) + " " + Quote(input) + bmp, 1, 2},
        {"another input, the one given later", Quote(input) + " " + Quote(Path("in.png")) + " --to png", 1,
         2},
        {"a file that is no input", Quote(Path("in.tga")) + " --to png", 0, 0},
    };
    for (const ReplacedInputCase& c : cases) {
        SCOPED_TRACE(c.why);
        const Result result = Run("convert " + c.arguments);
        EXPECT_EQ(result.status, c.status) << result.err;
        EXPECT_EQ(Count(result.err, "is an input of this run (--force replaces it)\n"), c.refused)
            << result.err;
        EXPECT_EQ(FileBytes(input), original);
    }
    // Only --force writes over the input, and the 16 write resolution makes the new bytes differ
    // from the original.
    EXPECT_EQ(Run("convert " + Quote(input) + bmp + " --force").status, 0);
    EXPECT_NE(FileBytes(input), original);
}

TEST_F(PixmergeCommand, ConvertRefusesBadUsageBeforeTouchingAFile) {
    const std::string input = WriteInput();
    // Each bad usage must exit with 2 and write no in.png. The set covers no inputs, no --to, gif
    // as the format, --quality 300, ZIP as the TIFF compression, --read-res 8, an unknown option,
    // --to with no value, and -j given 0, a non-number or no value.
    for (const std::string& bad : std::vector<std::string>{
             "", Quote(input), "--to png", Quote(input) + " --to gif",
             Quote(input) + " --to png --quality 300", Quote(input) + " --to tif --tiff-compression ZIP",
             Quote(input) + " --to png --read-res 8", Quote(input) + " --to png --sparkle",
             Quote(input) + " --to", Quote(input) + " --to png -j 0", Quote(input) + " --to png -j x",
             Quote(input) + " --to png -j"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(Run("convert " + bad).status, 2);
        EXPECT_FALSE(fs::exists(Path("in.png")));
    }
}

// ---- Files that are not plain pictures ------------------------------------------

struct SpecialFileCase {
    const char* why;
    std::string arguments;  // INPUT stands for the special file's path
    int status;
};

// Replaces each occurrence of INPUT with the quoted path, searching again from the start after
// every replacement.
std::string WithInput(std::string arguments, const std::string& input) {
    for (std::size_t at; (at = arguments.find("INPUT")) != std::string::npos;)
        arguments.replace(at, 5, Quote(input));
    return arguments;
}

// A FIFO or a folder given as input is refused at once with a message naming it:
// a FIFO would hang the open or the read, a folder once became "std::bad_alloc".
// Every command reads through the same opening, whatever the format.
TEST_F(PixmergeCommand, InputsThatAreNotRegularFilesAreRefusedWithoutWaiting) {
    const std::string picture = WriteInput();
    const std::string output = Path("out.bmp");
    // Convert reports a refused input and goes on, so it exits with 1. The other commands stop
    // with 2.
    const SpecialFileCase cases[] = {
        {"apply, BMP", "apply INPUT " + Quote(output), 2},
        {"apply, other format", "apply INPUT " + Quote(Path("out.png")), 2},
        {"blend", "blend INPUT " + Quote(output), 2},
        {"blended overlay", "apply " + Quote(picture) + " " + Quote(output) + " blend:INPUT,9", 2},
        {"blend overlay option",
         "blend " + Quote(picture) + " " + Quote(output) + " --overlay INPUT --amount 3", 2},
        {"convert", "convert INPUT --to tga --out " + Quote(Path("converted")), 1},
    };
    // Each kind of special file gets both a .bmp and a .png name, and every command is run against
    // each of them.
    for (const char* extension : {".bmp", ".png"}) {
        const std::string fifo = Path(std::string("fifo") + extension),
                          folder = Path(std::string("folder") + extension);
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
        fs::create_directory(folder);
        fs::create_directory(Path("converted"));
        for (const auto& [input, kind] : {std::pair{fifo, "a FIFO"}, std::pair{folder, "a folder"}}) {
            for (const SpecialFileCase& c : cases) {
                SCOPED_TRACE(std::string(c.why) + ": " + input);
                const Result result = Run(WithInput(c.arguments, input));
                EXPECT_EQ(result.status, c.status) << result.err;
                EXPECT_NE(result.err.find("\"" + input + "\": it is " + kind + ", not a regular file."),
                          std::string::npos)
                    << result.err;
                // The refusal must come before any writing: out.bmp is never created and the
                // converted folder stays empty.
                EXPECT_FALSE(fs::exists(output));
                EXPECT_TRUE(fs::is_empty(Path("converted")));
            }
        }
    }
}

struct OutputCase {
    const char* name;
    std::function<bool(const std::string&)> make;   // the old file; false when this machine cannot make it
    std::function<void(const std::string&)> check;  // what stands there afterwards
    const char* fault;                              // part of the message; nullptr when written
};

// Masks the mode to the permission bits, including setuid, setgid and sticky; for example, a file
// made with 0644 gives 0644.
mode_t PermissionsOf(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

// Writes "old" and sets the mode. The result is false when chmod fails, and the caller then skips
// the case.
bool OldFile(const std::string& path, mode_t mode) {
    std::ofstream(path) << "old";
    return ::chmod(path.c_str(), mode) == 0;
}

std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// What the old output was decides what a replacing write may do and what the new file is.
TEST_F(PixmergeCommand, AnOutputIsReplacedAsWhatItWas) {
    const std::string input = WriteInput();
    const auto picture = [](const std::string& path) { EXPECT_NE(Contents(path), "old") << path; };
    const auto unchanged = [](const std::string& path) { EXPECT_EQ(Contents(path), "old") << path; };
    // The device case needs mknod, which may be refused without privileges. When it is, make
    // returns false and the case is skipped, not failed.
    const OutputCase cases[] = {
        {"private", [](const std::string& p) { return OldFile(p, 0600); },
         [&](const std::string& p) {
             picture(p);
             EXPECT_EQ(PermissionsOf(p), 0600u);
         },
         nullptr},
        {"group_writable", [](const std::string& p) { return OldFile(p, 0664); },
         [&](const std::string& p) {
             picture(p);
             EXPECT_EQ(PermissionsOf(p), 0664u);
         },
         nullptr},
        {"read_only", [](const std::string& p) { return OldFile(p, 0444); },
         [&](const std::string& p) {
             // A read-only output is refused with status 2 and keeps both its text and its mode
             // 0444.
             unchanged(p);
             EXPECT_EQ(PermissionsOf(p), 0444u);
         },
         "the file is read-only."},
        {"fifo", [](const std::string& p) { return ::mkfifo(p.c_str(), 0644) == 0; },
         [](const std::string& p) { EXPECT_TRUE(fs::is_fifo(p)); }, "it is a FIFO, not a regular file."},
        {"device",
         [](const std::string& p) { return ::mknod(p.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0; },
         [](const std::string& p) { EXPECT_TRUE(fs::is_character_file(p)); },
         "it is a character device, not a regular file."},
        {"link",
         [this](const std::string& p) {
             fs::create_directories(Path("elsewhere"));
             // The real file takes the output's extension, so the .bmp run and the .tif run each
             // get their own target.
             const std::string real = Path("elsewhere/real") + fs::path(p).extension().string();
             fs::remove(real);
             fs::create_symlink(real, p);
             return OldFile(real, 0640);
         },
         [&](const std::string& p) {
             // The link must still be a link, and the picture and the mode 0640 are those of the
             // file it points to.
             EXPECT_TRUE(fs::is_symlink(p));
             picture(p);
             EXPECT_EQ(PermissionsOf(p), 0640u);
             // Only the real file is there: the new file was made beside it.
             EXPECT_EQ(std::distance(fs::directory_iterator(Path("elsewhere")), fs::directory_iterator()), 1);
         },
         nullptr},
    };
    for (const OutputCase& c : cases) {
        for (const char* extension : {".bmp", ".tif"}) {  // the engine's writer and a codec's
            SCOPED_TRACE(std::string(c.name) + extension);
            const std::string output = Path(std::string(c.name) + extension);
            // A file this machine cannot make is reported on standard output and skipped.
            if (!c.make(output)) {
                std::cout << "cannot make a " << c.name << " here\n";
                continue;
            }
            const Result result = Run("apply " + Quote(input) + " " + Quote(output) + " invert");
            // With a fault the run must exit with 2 and name both the fault and the output path.
            // Otherwise it must succeed.
            if (c.fault) {
                EXPECT_EQ(result.status, 2);
                EXPECT_NE(result.err.find(c.fault), std::string::npos) << result.err;
                EXPECT_NE(result.err.find(output), std::string::npos) << result.err;
            } else {
                EXPECT_EQ(result.status, 0) << result.err;
            }
            c.check(output);
            // Removes elsewhere after each link run, so the next run's check that elsewhere holds
            // one entry is still valid.
            if (c.name == std::string("link")) fs::remove_all(Path("elsewhere"));
        }
    }
    // The hidden new files start with a dot, and none may be left in the folder after any case.
    for (const std::string& name : Entries())
        EXPECT_FALSE(name.starts_with(".")) << name << " was left behind";
}

// A write stopped by a signal leaves neither its hidden new file (up to the whole
// picture's size) nor the output. The signal comes while the 432 MB file is written:
// as soon as the new file is there.
TEST_F(PixmergeCommand, AStopWhileWritingLeavesNoTemporaryFile) {
    const std::string input = WriteInput();
    const std::string output = Path("big.bmp");
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        // fork and execl give the test the command's own pid, so the signal reaches the command
        // and not a shell.
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // 12000 x 12000 pixels at 3 bytes each is 432,000,000 bytes, the 432 MB output the
            // signal must interrupt.
            execl(PIXMERGE_CLI, PIXMERGE_CLI, "apply", input.c_str(), output.c_str(), "resize:12000,12000",
                  static_cast<char*>(nullptr));
            // This line runs only when execl fails. _exit ends the child without running the
            // parent's test code.
            _exit(127);
        }
        bool writing = false;
        // Polls the folder about once a millisecond, up to 120000 times (roughly two minutes), for
        // a name starting with ".pixmerge-".
        for (int i = 0; i < 120000 && !writing; ++i) {
            for (const std::string& name : Entries())
                writing = writing || name.starts_with(".pixmerge-");
            if (!writing) usleep(1000);
        }
        EXPECT_TRUE(writing) << "the new file never appeared";
        kill(child, signal);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // The process must end by the signal itself. A normal exit would mean the write finished
        // before the signal arrived.
        ASSERT_TRUE(WIFSIGNALED(status)) << "the write ended before the signal came";
        EXPECT_EQ(WTERMSIG(status), signal);
        // Afterwards only the input is left: neither the hidden file nor big.bmp.
        EXPECT_EQ(Entries(), std::vector<std::string>{"in.bmp"});
    }
}

// Under a file size limit (ulimit -f) an output beyond it fails as too large,
// instead of SIGXFSZ ending the whole run: the run goes on with the next file,
// ends with its summary, and leaves no hidden new file.
TEST_F(PixmergeCommand, ConvertGoesOnPastAnOutputBeyondTheFileSizeLimit) {
    const std::string small = WriteInput();
    TfcBitmap big;
    big.SetSize(200, 100);  // 60 KB as a BMP
    big.SaveToFile(Path("big.bmp"));
    fs::create_directories(Path("out"));
    const std::string err = Path("stderr.txt"), out = Path("stdout.txt");
    // The limit lets the small BMP through but not the 60 KB one. exec makes the command the
    // shell's own process, so its exit or signal becomes the shell's status.
    const int raw = std::system(("ulimit -f 16; exec " + std::string(PIXMERGE_CLI) + " convert " +
                                 Quote(Path("big.bmp")) + " " + Quote(small) + " --to bmp --out " +
                                 Quote(Path("out")) + " >" + Quote(out) + " 2>" + Quote(err))
                                    .c_str());
    // WIFEXITED is false if SIGXFSZ ended the command.
    ASSERT_TRUE(WIFEXITED(raw)) << "ended by signal " << WTERMSIG(raw);
    EXPECT_EQ(WEXITSTATUS(raw), 1);
    EXPECT_NE(Contents(err).find("big.bmp\" as BMP: File too large"), std::string::npos) << Contents(err);
    EXPECT_NE(Contents(out).find("Converted 1 file, 1 failed.\n"), std::string::npos) << Contents(out);
    std::vector<std::string> written;
    for (const auto& entry : fs::directory_iterator(Path("out")))
        written.push_back(entry.path().filename().string());
    // Only the small input's output is in out, so the oversized write left no file, hidden or not.
    EXPECT_EQ(written, std::vector<std::string>{"in.bmp"});
}

#if defined(__SANITIZE_ADDRESS__)
// Defined when AddressSanitizer is on, whether GCC's __SANITIZE_ADDRESS__ or Clang's __has_feature
// reports it.
#define PIXMERGE_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PIXMERGE_UNDER_ASAN 1
#endif
#endif

// A picture the memory cannot hold is refused with a message that says so, not
// "An empty picture cannot be stored" or a crash.
TEST_F(PixmergeCommand, APictureBeyondTheMemoryIsRefusedSayingSo) {
#ifdef PIXMERGE_UNDER_ASAN
    GTEST_SKIP() << "AddressSanitizer cannot run within a small address space";
#else
    const std::string input = WriteInput();
    for (const std::string& arguments :
         {"sample " + Quote(Path("big.bmp")) + " 20000 20000",
          "sample " + Quote(Path("big.tif")) + " 20000 20000",
          "apply " + Quote(input) + " " + Quote(Path("big.bmp")) + " resize:20000,20000",
          "apply " + Quote(input) + " " + Quote(Path("big.png")) + " resize:20000,20000"}) {
        SCOPED_TRACE(arguments);
        // 800 MB of address space: the program runs, a 1.2 GB picture does not fit.
        const std::string err = Path("stderr.txt");
        // 20000 x 20000 pixels at 3 bytes each is 1.2e9 bytes, beyond the 800000 KB of address
        // space.
        const int raw = std::system(("ulimit -v 800000; exec " + std::string(PIXMERGE_CLI) + " " + arguments +
                                     " >/dev/null 2>" + Quote(err))
                                        .c_str());
        ASSERT_TRUE(WIFEXITED(raw));
        EXPECT_EQ(WEXITSTATUS(raw), 2);
        // The message must be the whole of standard error. Only in.bmp and the error file may
        // remain, so no output or hidden file was made.
        EXPECT_EQ(Contents(err), "pixmerge: Not enough memory for a 20000 x 20000 picture.\n");
        EXPECT_EQ(Entries(), (std::vector<std::string>{"in.bmp", "stderr.txt"}));
    }
#endif
}

// ---- The command line's conventions ---------------------------------------------

// Each convention as a user types it: IN stands for a 3 x 2 BMP file, OUT/ for the test's folder, and a
// command given `stdin` reads that file on its standard input.
TEST_F(PixmergeCommand, FollowsTheCommandLineConventions) {
    const std::string input = WriteInput();
    // The cases cover --version and per-command help (even after other arguments), --opt=value and
    // -jN spellings, format names in any case, -- before inputs, --to overriding an unknown
    // extension, and "-" for standard input or output. An empty standard input is no picture, and
    // the overlay and the main picture may not both be standard input.
    const struct {
        std::string arguments;
        int status;
        const char* out;      // found in standard output
        const char* err;      // found in standard error
        const char* written;  // a file in the folder afterwards, or ""
        // When true, the IN file is fed on standard input, for cases that read "-".
        bool stdinFromInput = false;
    } cases[] = {
        {"--version", 0, "pixmerge " PIXMERGE_VERSION "\n", "", ""},
        {"apply --help", 0, "Operations (OP):", "", ""},
        {"blend IN OUT/x.png --help", 0, "Options of blend:", "", ""},
        {"convert --help", 0, "Options of convert:", "", ""},
        {"sample -h", 0, "Options of apply and sample:", "", ""},
        {"convert IN --to=PNG", 0, "Converted ", "", "in.png"},
        {"convert -j1 IN --to TIFF --tiff-compression lzw", 0, "Converted ", "", "in.tif"},
        {"convert --to Jpeg -j4 -- IN", 0, "Converted ", "", "in.jpg"},
        {"convert --to png --force=yes IN", 2, "", "--force takes no value", ""},
        {"convert --to png -x IN", 2, "", "unknown option \"-x\"", ""},
        {"convert --to png IN --read-res=8", 2, "", "--read-res: \"8\" is not one of", ""},
        {"apply IN OUT/out.webp invert", 2, "", "\"OUT/out.webp\": its extension names no picture format",
         ""},
        {"apply IN OUT/out.webp invert --to png", 0, "Applied 1 operation(s)", "", "out.webp"},
        {"apply IN - invert", 2, "", "writing to standard output (-) needs --to FORMAT", ""},
        {"apply - OUT/piped.png invert", 0, "Applied 1 operation(s) to -;", "", "piped.png", true},
        {"apply - OUT/empty.png invert", 2, "", "not a picture file of a known format", ""},
        {"blend - OUT/blended.tga --overlay=IN --amount=9", 0, "Blended - ", "", "blended.tga", true},
        {"blend - OUT/x.png --overlay -", 2, "", "cannot both be standard input", ""},
    };
    // Placeholders are filled in the argument text. In the expected error text only OUT/ is
    // filled, since no expected error names the input.
    for (const auto& c : cases) {
        std::string arguments = c.arguments;
        for (std::size_t at; (at = arguments.find("OUT/")) != std::string::npos;)
            arguments.replace(at, 4, Path(""));
        for (std::size_t at; (at = arguments.find("IN")) != std::string::npos;)
            arguments.replace(at, 2, Quote(input));
        SCOPED_TRACE(arguments);
        const Result result = Run(arguments, c.stdinFromInput ? input : "/dev/null");
        EXPECT_EQ(result.status, c.status) << result.err;
        std::string err = c.err;
        if (const auto at = err.find("OUT/"); at != std::string::npos) err.replace(at, 4, Path(""));
        EXPECT_NE(result.out.find(c.out), std::string::npos) << result.out;
        EXPECT_NE(result.err.find(err), std::string::npos) << result.err;
        // An expected output must load with width 3 and is then removed, so the loop below sees
        // only in.bmp.
        if (*c.written) {
            TLoadOptions options;
            options.readRes = TLoadResolution::lColorTrue;
            EXPECT_EQ(LoadImageFile(Path(c.written), options)->Width(), 3);
            fs::remove(Path(c.written));
        }
        for (const std::string& name : Entries())
            EXPECT_TRUE(name == "in.bmp") << name << " written";
    }
}

// With "-" as OUTPUT the picture, and only it, goes to standard output: the same bytes as the file
// the command writes, whether the picture came from a file or from standard input.
TEST_F(PixmergeCommand, WritesThePictureAloneToStandardOutput) {
    // The PNG copy of the input lets one case feed a picture that is not a BMP on standard input.
    const std::string bmp = WriteInput(), png = Path("in.png");
    ASSERT_EQ(Run("apply " + Quote(bmp) + " " + Quote(png)).status, 0);
    const struct {
        std::string toFile, toStdout;
        std::string input;  // read by IN, and on standard input
    } cases[] = {
        {"apply IN OUT invert --to png", "apply IN - invert --to png", bmp},
        {"apply IN OUT flip:h --to bmp", "apply - - --to=BMP flip:h", bmp},
        {"apply IN OUT grayscale --to pcx", "apply - - grayscale --to pcx", png},
        {"blend IN OUT --invert --to tif", "blend - - --invert --to tif", bmp},
        {"sample OUT 8 6 --to tga", "sample - 8 6 --to tga", bmp},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.toStdout);
        const auto filled = [&](std::string arguments) {
            for (std::size_t at; (at = arguments.find("OUT")) != std::string::npos;)
                arguments.replace(at, 3, Quote(Path("file.out")));
            for (std::size_t at; (at = arguments.find("IN")) != std::string::npos;)
                arguments.replace(at, 2, Quote(c.input));
            return arguments;
        };
        ASSERT_EQ(Run(filled(c.toFile)).status, 0);
        // The piped run gets the case's input on standard input, used wherever "-" is the input.
        // Its standard error must be empty and its output must equal the file written by the first
        // run.
        const Result piped = Run(filled(c.toStdout), c.input);
        ASSERT_EQ(piped.status, 0) << piped.err;
        EXPECT_EQ(piped.err, "");
        EXPECT_EQ(piped.out, FileBytes(Path("file.out")));
    }
}

// Printable names, including UTF-8 and single quotes, come back as they are. Names holding control
// characters, C1 controls, direction overrides or invalid or cut-off UTF-8 come back in $'...'
// form with escapes.
TEST(ShellQuoted, QuotesNamesThatWouldMisleadATerminal) {
    const struct {
        std::string name, printed;
    } cases[] = {
        {"plain.png", "plain.png"},
        {"My Photo's copy.png", "My Photo's copy.png"},
        {"caf\xc3\xa9.png", "caf\xc3\xa9.png"},
        {"a\nb.png", "$'a\\nb.png'"},
        {"\x1b]0;owned\a.png", "$'\\E]0;owned\\a.png'"},
        {"it's\t\\", "$'it\\'s\\t\\\\'"},
        {"del\x7f", "$'del\\x7f'"},
        {"bad\xff.png", "$'bad\\xff.png'"},
        {"csi\xc2\x9b"
         "2J",
         "$'csi\\xc2\\x9b2J'"},                                        // the C1 control CSI
        {"evil\xe2\x80\xaegnp.exe", "$'evil\\xe2\\x80\\xaegnp.exe'"},  // right-to-left override
        {"cut\xe2\x80", "$'cut\\xe2\\x80'"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cli::ShellQuoted(c.name), c.printed) << c.printed;
    // WithNamesQuoted replaces each listed name in a message, dropping the double quotes around
    // it. The shorter name x, which lies inside the longer one, is not quoted on its own, and the
    // stray escape byte becomes ?.
    EXPECT_EQ(
        cli::WithNamesQuoted("Cannot read \"x/a\nb.png\": gone; x/a\nb.png\x1b[2J", {"x/a\nb.png", "x"}),
        "Cannot read $'x/a\\nb.png': gone; $'x/a\\nb.png'?[2J");
}

// A name that holds a newline cannot fake a line of the report, nor an escape sequence reach the terminal.
TEST_F(PixmergeCommand, PrintsNamesWithControlCharactersQuoted) {
    const std::string input = WriteInput();
    const std::string name = "a\nConverted x\x1b]0;t\a";
    fs::copy_file(input, Path(name + ".bmp"));
    const Result result = Run("convert " + Quote(Path(name + ".bmp")) + " --to png");
    ASSERT_EQ(result.status, 0) << result.err;
    // The names are quoted, so standard output is exactly two lines: the file line and the
    // summary.
    EXPECT_EQ(result.out, "Converted $'" + Path("") + "a\\nConverted x\\E]0;t\\a.bmp' to $'" + Path("") +
                              "a\\nConverted x\\E]0;t\\a.png'\nConverted 1 file, 0 failed.\n");
    fs::remove(Path(name + ".png"));
    std::ofstream(Path(name + ".tga")) << "not a picture";
    const Result failed = Run("apply " + Quote(Path(name + ".tga")) + " " + Quote(Path("o.png")));
    EXPECT_EQ(failed.status, 2);
    EXPECT_NE(failed.err.find("$'" + Path("") + "a\\nConverted x\\E]0;t\\a.tga'"), std::string::npos)
        << failed.err;
    // The failing apply also names the file quoted, so its one error line stays one line.
    EXPECT_EQ(std::count(failed.err.begin(), failed.err.end(), '\n'), 1) << failed.err;
}

TEST_F(PixmergeCommand, ConvertReadsMoreInputsFromAList) {
    const std::string input = WriteInput();
    const std::string odd = Path("odd\nname.bmp");
    fs::copy_file(input, Path("b.bmp"));
    fs::copy_file(input, odd);
    // list.txt holds an empty line, which must be skipped, so two files are converted. list.nul
    // separates names with NUL bytes, so the name holding a newline stays whole.
    std::ofstream(Path("list.txt")) << input << "\n\n" << Path("b.bmp") << "\n";
    std::ofstream(Path("list.nul"), std::ios::binary) << odd << '\0' << Path("b.bmp") << '\0';
    // The last case uses -0 as the short form of --null and also names one input on the command
    // line, so three files are converted.
    const struct {
        std::string arguments, stdinFile;
        std::vector<const char*> written;
    } cases[] = {
        {"--files-from " + Quote(Path("list.txt")) + " --to png", "/dev/null", {"in.png", "b.png"}},
        {"--files-from=- -j1 --to png", Path("list.txt"), {"in.png", "b.png"}},
        {"--files-from - --null --to png", Path("list.nul"), {"odd\nname.png", "b.png"}},
        {"-0 --files-from " + Quote(Path("list.nul")) + " --to png " + Quote(input),
         "/dev/null",
         {"odd\nname.png", "b.png", "in.png"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        const Result result = Run("convert " + c.arguments, c.stdinFile);
        EXPECT_EQ(result.status, 0) << result.err;
        for (const char* name : c.written) {
            EXPECT_TRUE(fs::exists(Path(name))) << name;
            fs::remove(Path(name));
        }
        EXPECT_NE(result.out.find("Converted " + std::to_string(c.written.size()) + " files, 0 failed."),
                  std::string::npos)
            << result.out;
    }
    // A list file that cannot be read is bad usage, so the run exits with 2.
    EXPECT_EQ(Run("convert --files-from " + Quote(Path("missing.txt")) + " --to png").status, 2);
}

// A stopped run started again keeps what it wrote and writes the rest; a file cut short is written anew.
TEST_F(PixmergeCommand, ConvertSkipsOutputsThatAreWholePictures) {
    const std::string input = WriteInput();
    fs::copy_file(input, Path("b.bmp"));
    fs::copy_file(input, Path("c.bmp"));
    // in.png is a whole picture of another size, so --skip-existing keeps it. b.png, cut to half
    // its bytes, counts as incomplete and is written again from b.bmp with width 3.
    ASSERT_EQ(Run("sample " + Quote(Path("in.png")) + " 5 4").status, 0);  // another picture: kept
    ASSERT_EQ(Run("sample " + Quote(Path("b.png")) + " 50 40").status, 0);
    const std::string kept = FileBytes(Path("in.png")), whole = FileBytes(Path("b.png"));
    std::ofstream(Path("b.png"), std::ios::binary) << whole.substr(0, whole.size() / 2);
    const Result result = Run("convert " + Quote(input) + " " + Quote(Path("b.bmp")) + " " +
                              Quote(Path("c.bmp")) + " --to png --skip-existing -j2");
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(FileBytes(Path("in.png")), kept);
    TLoadOptions options;
    EXPECT_EQ(LoadImageFile(Path("b.png"), options)->Width(), 3);
    EXPECT_TRUE(fs::exists(Path("c.png")));
    EXPECT_NE(result.out.find("Skipped " + input + ", since " + Path("in.png") + " exists\n"),
              std::string::npos)
        << result.out;
    // The summary counts the skipped file apart from the two converted ones.
    EXPECT_NE(result.out.find("Converted 2 files, 1 skipped, 0 failed.\n"), std::string::npos) << result.out;
}

// -j's default is the processors the process may run on, not the machine's.
TEST_F(PixmergeCommand, DefaultJobsFollowTheProcessorsAllowed) {
    const std::string out = Path("help.txt");
    ASSERT_EQ(
        std::system(("taskset -c 0 " + std::string(PIXMERGE_CLI) + " convert --help >" + Quote(out)).c_str()),
        0);
    // taskset -c 0 limits the process to one processor, and the help text must then give the
    // default as ", here 1)".
    EXPECT_NE(FileBytes(out).find(", here 1)"), std::string::npos) << FileBytes(out);
}

}  // namespace
}  // namespace pixmerge
