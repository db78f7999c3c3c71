/*
 * Checks the BMP reader and writer, ReadBmp and WriteBmp, by moving bytes through string streams
 * or files into a TBitmap and comparing its rows of blue, green and red bytes. Files listed in the
 * corpus manifest must read as the manifest says: the outcome of questionable and bad files is
 * pinned in kSnapshot, and pixels are compared with PNG references decoded by Pillow. Pictures
 * made at each depth must survive a save and a load, two small pictures must save to exact bytes,
 * and hand-built hostile files must raise EInvalidGraphic naming the fault. Streams that cannot
 * seek, that throw, or that take no bytes are exercised as well. Whether Pillow is available, and
 * the decoded references, are each computed once and cached in function statics.
 */
#include "engine/bmp_file.h"

#include "engine/bitmap.h"
#include "engine/errors.h"
#include "tests/support/manifest.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/test_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace pixmerge {
namespace {

namespace fs = std::filesystem;

using testing_support::kTestData;
using testing_support::ManifestRow;

// Throws instead of returning no bytes, so a missing corpus file fails loudly rather than reading
// as an empty file.
std::string ReadFileBytes(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) throw std::runtime_error("cannot open " + path.string());
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The reader and writer see ordinary in-memory string streams.
void Load(const std::string& bytes, TBitmap& bitmap) {
    std::istringstream in(bytes);
    ReadBmp(in, bitmap);
}

std::string Save(const TBitmap& bitmap) {
    std::ostringstream out;
    WriteBmp(out, bitmap);
    return out.str();
}

// The error message of reading the stream, or "" when it reads.
std::string ReadError(std::istream& stream, TBitmap& bitmap) {
    try {
        ReadBmp(stream, bitmap);
    } catch (const EInvalidGraphic& error) {
        return error.what();
    }
    return "";
}

// Reads into a fresh bitmap and discards it, for cases where only the message matters.
std::string ReadError(const std::string& bytes) {
    std::istringstream in(bytes);
    TBitmap bitmap;
    return ReadError(in, bitmap);
}

// Compares the first 3 × width bytes of each row, three bytes per pixel, so any difference in row
// padding does not count.
bool SamePixels(const TBitmap& a, const TBitmap& b) {
    if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
    for (int y = 0; y < a.Height(); ++y)
        if (!std::equal(a.ScanLine(y), a.ScanLine(y) + 3 * a.Width(), b.ScanLine(y))) return false;
    return true;
}

// ---- Pillow as an independent decoder --------------------------------------

struct RgbaPicture {
    // rgba holds Pillow's RGBA bytes, four per pixel with the top row first; mode is Pillow's mode
    // before the conversion to RGBA.
    int width = 0;
    int height = 0;
    std::string mode;
    std::vector<std::uint8_t> rgba;
};

bool PillowAvailable() {
    // Computed once per process: python3 must exist and importing PIL must succeed.
    static const bool available = fs::exists("/usr/bin/python3") &&
                                  std::system("/usr/bin/python3 -c 'import PIL' >/dev/null 2>&1") == 0;
    return available;
}

// Decodes picture files with /usr/bin/python3 and Pillow, in one run; nullopt when that fails.
std::optional<std::vector<RgbaPicture>> DecodeWithPillow(const std::vector<std::string>& paths) {
    if (!PillowAvailable()) return std::nullopt;
    // Every path is wrapped in single quotes on the command line, so a path containing one is
    // refused instead of breaking the quoting.
    for (const std::string& path : paths)
        if (path.find('\'') != std::string::npos) return std::nullopt;  // quoted for the shell below
    const test::ScratchFolder folder;
    // For the i-th path, the script writes i.raw in the scratch folder: a line "width height
    // mode", then the RGBA bytes. The script uses only double quotes, so it can sit inside single
    // quotes.
    const char* script =
        "import sys\n"
        "from PIL import Image\n"
        "for i, path in enumerate(sys.argv[2:]):\n"
        "    image = Image.open(path)\n"
        "    with open(\"%s/%d.raw\" % (sys.argv[1], i), \"wb\") as out:\n"
        "        out.write((\"%d %d %s\\n\" % (image.size[0], image.size[1], image.mode)).encode())\n"
        "        out.write(image.convert(\"RGBA\").tobytes())\n";
    // The folder path becomes the script's argv[1], and the pictures follow from argv[2].
    std::string command = "/usr/bin/python3 -c '" + std::string(script) + "' '" + folder.Path() + "'";
    for (const std::string& path : paths)
        command += " '" + path + "'";
    std::optional<std::vector<RgbaPicture>> result;
    // A failing exit status from the shell or the script yields nullopt.
    if (std::system(command.c_str()) == 0) {
        result.emplace();
        // The loop stops as soon as one file fails to read, because result is then empty.
        for (std::size_t i = 0; i < paths.size() && result; ++i) {
            std::ifstream file(folder.File(std::to_string(i) + ".raw"), std::ios::binary);
            RgbaPicture picture;
            file >> picture.width >> picture.height >> picture.mode;
            // Skips the newline after the mode so that the pixel bytes are read from the right
            // place.
            file.get();
            picture.rgba.resize(4 * std::size_t(picture.width) * std::size_t(picture.height));
            file.read(reinterpret_cast<char*>(picture.rgba.data()), std::streamsize(picture.rgba.size()));
            // A short read of any file discards every result, so callers get either all pictures
            // in path order or none.
            if (file)
                result->push_back(std::move(picture));
            else
                result.reset();
        }
    }
    return result;
}

// Largest channel difference over the reference's opaque pixels; -1 when the sizes differ.
int MaxDifference(const TBitmap& bitmap, const RgbaPicture& reference) {
    if (bitmap.Width() != reference.width || bitmap.Height() != reference.height) return -1;
    int worst = 0;
    for (int y = 0; y < bitmap.Height(); ++y) {
        const std::uint8_t* p = bitmap.ScanLine(y);
        const std::uint8_t* q = reference.rgba.data() + 4 * std::size_t(y) * std::size_t(reference.width);
        for (int x = 0; x < bitmap.Width(); ++x, p += 3, q += 4) {
            // Reference pixels that are not fully opaque are skipped.
            if (q[3] != 255) continue;
            // The bitmap stores blue, green, red while the reference stores red, green, blue,
            // alpha, hence the crossed indices; bitmap bytes 10, 20, 30 against reference 31, 20,
            // 10, 255 give 1.
            worst = std::max({worst, std::abs(p[2] - q[0]), std::abs(p[1] - q[1]), std::abs(p[0] - q[2])});
        }
    }
    return worst;
}

// ---- The test corpus -------------------------------------------------------

std::vector<ManifestRow> BmpManifestRows() {
    return testing_support::ReadManifest("bmp");
}

// What the reader does with the corpus's questionable and bad files, so that a change is noticed.
enum class Result {
    kError,         // EInvalidGraphic whose message contains `fault`
    kPicture,       // the manifest's size, and the pixels of a reference where it names one
    kOtherColours,  // the manifest's size, but unlike every reference (colour profiles are not applied)
};

// fault is the text the error message must contain; it is empty for outcomes that are not errors.
struct Outcome {
    const char* path;
    Result result;
    const char* fault = "";
};

// Every manifest row not marked "good" needs an entry here. Pinning each result, and each error's
// message text, means a change in the reader's outcome or wording shows up as a failure.
constexpr Outcome kSnapshot[] = {
    {"bmp/q/pal1huffmsb.bmp", Result::kError, "Huffman"},
    {"bmp/q/pal1p1.bmp", Result::kPicture},
    {"bmp/q/pal2.bmp", Result::kPicture},
    {"bmp/q/pal2color.bmp", Result::kPicture},
    {"bmp/q/pal4rletrns.bmp", Result::kPicture},
    {"bmp/q/pal8offs.bmp", Result::kPicture},
    {"bmp/q/pal8os2-hs.bmp", Result::kPicture},
    {"bmp/q/pal8os2-sz.bmp", Result::kPicture},
    {"bmp/q/pal8os2sp.bmp", Result::kPicture},
    {"bmp/q/pal8os2v2-40sz.bmp", Result::kPicture},
    {"bmp/q/pal8os2v2-sz.bmp", Result::kPicture},
    {"bmp/q/pal8os2v2.bmp", Result::kPicture},
    {"bmp/q/pal8oversizepal.bmp", Result::kPicture},
    {"bmp/q/pal8rlecut.bmp", Result::kPicture},
    {"bmp/q/rgb16-231.bmp", Result::kPicture},
    {"bmp/q/rgb16-3103.bmp", Result::kPicture},
    {"bmp/q/rgb16faketrns.bmp", Result::kPicture},
    {"bmp/q/rgb24jpeg.bmp", Result::kError, "JPEG"},
    {"bmp/q/rgb24largepal.bmp", Result::kPicture},
    {"bmp/q/rgb24png.bmp", Result::kError, "PNG"},
    {"bmp/q/rgb24prof.bmp", Result::kPicture},
    {"bmp/q/rgb24prof2.bmp", Result::kOtherColours},
    {"bmp/q/rgb24rle24.bmp", Result::kPicture},
    {"bmp/q/rgb32-111110.bmp", Result::kPicture},
    {"bmp/q/rgb32-xbgr.bmp", Result::kPicture},
    {"bmp/q/rgb32fakealpha.bmp", Result::kPicture},
    {"bmp/q/rgb32h52.bmp", Result::kPicture},
    {"bmp/q/rgba16-1924.bmp", Result::kPicture},
    {"bmp/q/rgba16-4444.bmp", Result::kPicture},
    {"bmp/q/rgba32-1.bmp", Result::kPicture},
    {"bmp/q/rgba32-1010102.bmp", Result::kPicture},
    {"bmp/q/rgba32-2.bmp", Result::kPicture},
    {"bmp/q/rgba32-61754.bmp", Result::kPicture},
    {"bmp/q/rgba32-81284.bmp", Result::kPicture},
    {"bmp/q/rgba32h56.bmp", Result::kPicture},
    {"bmp/q/rgba64.bmp", Result::kError, "64 bits per pixel"},
    {"bmp/x/ba-bm.bmp", Result::kPicture},
    // Bad files. Those that decode are header faults that do not touch the pixels, which
    // the corpus's notes allow as a best-effort picture of the header's size.
    {"bmp/b/badbitcount.bmp", Result::kError, "30000 bits per pixel"},
    {"bmp/b/badbitssize.bmp", Result::kPicture},
    {"bmp/b/baddens1.bmp", Result::kPicture},
    {"bmp/b/badfilesize.bmp", Result::kPicture},
    {"bmp/b/badheadersize.bmp", Result::kError, "header size 66"},
    {"bmp/b/badpalettesize.bmp", Result::kError, "colour table of 305402420 entries does not fit"},
    {"bmp/b/badplanes.bmp", Result::kError, "planes"},
    {"bmp/b/badrle.bmp", Result::kError, "RLE data runs past the end of row 0"},
    {"bmp/b/badrle4bis.bmp", Result::kError, "RLE data moves outside"},
    {"bmp/b/badrle4ter.bmp", Result::kError, "RLE data moves outside"},
    {"bmp/b/badrlebis.bmp", Result::kError, "RLE data moves outside"},
    {"bmp/b/badrleter.bmp", Result::kError, "RLE data moves outside"},
    {"bmp/b/badwidth.bmp", Result::kError, "width of -127"},
    {"bmp/b/reallybig.bmp", Result::kError, "3000000 x 2000000"},
    {"bmp/b/rgb16-880.bmp", Result::kError, "mask for blue is empty"},
    {"bmp/b/rletopdown.bmp", Result::kError, "top-down"},
    {"bmp/b/shortfile.bmp", Result::kError, "from a 273-byte file"},
};

// A linear search by exact path; returns nullptr when the path has no entry.
const Outcome* SnapshotOf(const std::string& path) {
    for (const Outcome& outcome : kSnapshot)
        if (path == outcome.path) return &outcome;
    return nullptr;
}

// Every reference picture of the corpus, decoded once; nullptr without Pillow.
const std::map<std::string, RgbaPicture>* References() {
    static const std::optional<std::map<std::string, RgbaPicture>> references =
        []() -> std::optional<std::map<std::string, RgbaPicture>> {
        // Collects each .png reference once, in first-seen order, so a single Pillow run decodes
        // them all and the results line up with paths by index.
        std::vector<std::string> paths;
        for (const ManifestRow& row : BmpManifestRows())
            for (const std::string& ref : row.References())
                if (ref.ends_with(".png") && std::find(paths.begin(), paths.end(), ref) == paths.end())
                    paths.push_back(ref);
        std::vector<std::string> full;
        full.reserve(paths.size());
        for (const std::string& path : paths)
            full.push_back((kTestData / path).string());
        const auto pictures = DecodeWithPillow(full);
        if (!pictures) return std::nullopt;
        std::map<std::string, RgbaPicture> byPath;
        for (std::size_t i = 0; i < paths.size(); ++i)
            byPath[paths[i]] = (*pictures)[i];
        return byPath;
    }();
    // A failed decode is cached as well, so Pillow is not tried again in the same run.
    return references ? &*references : nullptr;
}

TEST(BmpCorpus, ManifestAndSnapshotAgree) {
    SKIP_WITHOUT_TEST_DATA();
    const std::vector<ManifestRow> rows = BmpManifestRows();
    // Fewer than 70 BMP rows fails the test.
    ASSERT_GE(rows.size(), 70u) << "BMP rows of " << (kTestData / "MANIFEST.tsv");
    // Each snapshot entry must name a manifest row, so entries for files no longer listed are
    // caught.
    for (const Outcome& outcome : kSnapshot)
        EXPECT_TRUE(std::any_of(rows.begin(), rows.end(),
                                [&](const ManifestRow& row) { return row.path == outcome.path; }))
            << outcome.path << " is in the snapshot but not in the manifest";
}

class BmpCorpusTest : public testing::TestWithParam<ManifestRow> {};

TEST_P(BmpCorpusTest, ReadsAsTheManifestSays) {
    SKIP_WITHOUT_TEST_DATA();
    const ManifestRow& row = GetParam();
    const Outcome* snapshot = SnapshotOf(row.path);
    // Rows not marked "good" must have a recorded outcome; the ASSERT also keeps the dereference
    // below from reaching nullptr.
    if (row.expected != "good") {
        ASSERT_NE(snapshot, nullptr) << "record the outcome of " << row.path << " in kSnapshot";
    }
    const Result expected = row.expected == "good" ? Result::kPicture : snapshot->result;

    TBitmap bitmap;
    std::string error;
    try {
        // ASSERT_TRUE returns from the test body when the file does not open; opening sits inside
        // the try so that a throwing read still fills error.
        std::ifstream file(kTestData / row.path, std::ios::binary);
        ASSERT_TRUE(file) << row.path;
        ReadBmp(file, bitmap);
    } catch (const EInvalidGraphic& e) {
        error = e.what();
    }
    if (expected == Result::kError) {
        EXPECT_NE(error, "") << row.path << " was expected to fail with \"" << snapshot->fault << "\"";
        EXPECT_NE(error.find(snapshot->fault), std::string::npos) << error;
        // A failed read must leave the bitmap empty.
        EXPECT_TRUE(bitmap.Empty());
        return;
    }
    ASSERT_EQ(error, "");
    EXPECT_EQ(bitmap.Width(), row.width);
    EXPECT_EQ(bitmap.Height(), row.height);
    // At palette depths each stored pixel must equal some table entry, comparing table Blue, Green
    // and Red with the scanline's byte order.
    if (bitmap.IsPaletteDepth()) {
        const std::vector<TRGBQuad>& table = bitmap.ColorTable();
        for (int y = 0; y < bitmap.Height(); ++y)
            for (int x = 0; x < bitmap.Width(); ++x) {
                const std::uint8_t* p = bitmap.ScanLine(y) + 3 * x;
                ASSERT_TRUE(std::any_of(
                    table.begin(), table.end(),
                    [&](const TRGBQuad& q) { return q.Blue == p[0] && q.Green == p[1] && q.Red == p[2]; }))
                    << "pixel (" << x << ", " << y << ") is not in the colour table";
            }
    }

    std::vector<std::string> pngs;
    for (const std::string& ref : row.References())
        if (ref.ends_with(".png")) pngs.push_back(ref);
    // Rows without PNG references are checked only for size and table membership.
    if (pngs.empty()) return;
    const auto* references = References();
    if (!references) GTEST_SKIP() << "no reference comparison: /usr/bin/python3 with Pillow is not available";
    // Channels stored with other than 8 bits may widen to 8 bits with a different rounding.
    const TPixelFormat format = bitmap.PixelFormat();
    // Palette, 24-bit and 32-bit pictures must match a reference exactly; narrower channels get a
    // tolerance of 1.
    const bool exact =
        bitmap.IsPaletteDepth() || format == TPixelFormat::pf24bit || format == TPixelFormat::pf32bit;
    const int tolerance = exact ? 0 : 1;
    std::string differences;
    bool matches = false;
    for (const std::string& ref : pngs) {
        const int difference = MaxDifference(bitmap, references->at(ref));
        // One reference within tolerance is enough, but every difference is still listed for the
        // failure message.
        matches = matches || (difference >= 0 && difference <= tolerance);
        differences += " " + ref + ": " + (difference < 0 ? "other size" : std::to_string(difference));
    }
    // kOtherColours expects no reference to match, so matching one also fails and calls for
    // updating the snapshot.
    EXPECT_EQ(matches, expected == Result::kPicture)
        << "largest channel differences (tolerance " << tolerance << "):" << differences;
}

INSTANTIATE_TEST_SUITE_P(Manifest, BmpCorpusTest, testing::ValuesIn(BmpManifestRows()),
                         [](const testing::TestParamInfo<ManifestRow>& info) {
                             // substr(4) drops the leading "bmp/", and non-alphanumerics become
                             // '_', so "bmp/q/pal8os2-sz.bmp" is named q_pal8os2_sz_bmp.
                             std::string name = info.param.path.substr(4);
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });
// Keeps gtest from reporting an error when the manifest yields no rows and the suite has no
// instances.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(BmpCorpusTest);

// Loading, saving and loading again keeps format, colour table and pixels.
TEST(BmpCorpus, LoadSaveLoadKeepsThePicture) {
    SKIP_WITHOUT_TEST_DATA();
    for (const char* path :
         {"bmp/g/pal1wb.bmp", "bmp/g/pal4.bmp", "bmp/g/pal8-0.bmp", "bmp/g/pal8gs.bmp", "bmp/q/pal8os2sp.bmp",
          "bmp/g/rgb16.bmp", "bmp/g/rgb16-565.bmp", "bmp/g/rgb24.bmp", "bmp/g/rgb32.bmp"}) {
        SCOPED_TRACE(path);
        TBitmap first, second;
        Load(ReadFileBytes(kTestData / path), first);
        // The second load is compared with the first, not with the file, so it checks what the
        // writer keeps rather than what the reader makes of the corpus.
        Load(Save(first), second);
        EXPECT_EQ(second.PixelFormat(), first.PixelFormat());
        EXPECT_EQ(second.ColorTable(), first.ColorTable());
        EXPECT_TRUE(SamePixels(second, first));
    }
}

// ---- Round trips -----------------------------------------------------------

struct RoundTripCase {
    const char* name;
    TPixelFormat format;
    int customBits;  // for pfCustom
    // readFormat and readBits are what the reader reports for the written file, which can differ
    // from format.
    TPixelFormat readFormat;
    int readBits;
};

// gtest prints a parameter by its name alone.
void PrintTo(const RoundTripCase& c, std::ostream* os) {
    *os << c.name;
}

// A 7 x 5 picture at the case's depth: at palette depths a table of its own (no default
// colours) and pixels from it; at other depths distinct colours reduced to what they store.
void MakePicture(const RoundTripCase& c, TBitmap& bitmap) {
    if (c.format == TPixelFormat::pfCustom)
        bitmap.SetCustomFormat(c.customBits);
    else
        bitmap.SetPixelFormat(c.format);
    bitmap.SetSize(7, 5);
    // At palette depths the table matches the bitmap's own size, 2 to the bit count; at other
    // depths it is empty and pixels are set directly.
    std::vector<TRGBQuad> table(bitmap.ColorTable().size());
    for (std::size_t i = 0; i < table.size(); ++i)
        table[i] = {std::uint8_t(i * 37), std::uint8_t(255 - i), std::uint8_t(i * 91 + 7), 0};
    if (!table.empty()) bitmap.SetColorTable(table.data(), int(table.size()));
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x) {
            std::uint8_t* p = bitmap.ScanLine(y) + 3 * x;
            if (table.empty()) {
                // These values wrap too: pixel (6, 4) gets blue 276 − 256 = 20, green 75 and red
                // 246.
                p[0] = std::uint8_t(40 * x + 9 * y);
                p[1] = std::uint8_t(255 - 30 * x);
                p[2] = std::uint8_t(60 * y + x);
            } else {
                // Pixel (x, y) takes entry (3x + 5y) modulo the table size; with 2 entries, pixel
                // (1, 0) takes entry 1.
                const TRGBQuad& q = table[std::size_t(3 * x + 5 * y) % table.size()];
                p[0] = q.Blue;
                p[1] = q.Green;
                p[2] = q.Red;
            }
        }
    // Covers the whole 7 × 5 picture.
    bitmap.ReduceToDepth(Rect(0, 0, 7, 5));
}

class BmpRoundTripTest : public testing::TestWithParam<RoundTripCase> {};

TEST_P(BmpRoundTripTest, ReadsBackWhatWasWritten) {
    const RoundTripCase& c = GetParam();
    TBitmap source, read;
    MakePicture(c, source);
    Load(Save(source), read);
    EXPECT_EQ(read.PixelFormat(), c.readFormat);
    EXPECT_EQ(read.BitCount(), c.readBits);
    // The read table must be the full-size default for the read depth with the source's entries
    // over its start: Custom2As4 takes 4 source entries, then default entries 4 to 15.
    std::vector<TRGBQuad> table = DefaultColorTable(c.readBits);
    std::copy(source.ColorTable().begin(), source.ColorTable().end(), table.begin());
    EXPECT_EQ(read.ColorTable(), table);
    EXPECT_TRUE(SamePixels(read, source));
}

// Bits15 reads back as pf15bit but with a BitCount of 16; pfDevice is written as 24 bits, custom 2
// bits widens to 4, and custom 16 reads back as pf15bit.
constexpr RoundTripCase kRoundTrips[] = {
    {"Bits1", TPixelFormat::pf1bit, 0, TPixelFormat::pf1bit, 1},
    {"Bits4", TPixelFormat::pf4bit, 0, TPixelFormat::pf4bit, 4},
    {"Bits8", TPixelFormat::pf8bit, 0, TPixelFormat::pf8bit, 8},
    {"Bits15", TPixelFormat::pf15bit, 0, TPixelFormat::pf15bit, 16},
    {"Bits16", TPixelFormat::pf16bit, 0, TPixelFormat::pf16bit, 16},
    {"Bits24", TPixelFormat::pf24bit, 0, TPixelFormat::pf24bit, 24},
    {"Bits32", TPixelFormat::pf32bit, 0, TPixelFormat::pf32bit, 32},
    {"DeviceAs24", TPixelFormat::pfDevice, 0, TPixelFormat::pf24bit, 24},
    {"Custom2As4", TPixelFormat::pfCustom, 2, TPixelFormat::pf4bit, 4},
    {"Custom16As15", TPixelFormat::pfCustom, 16, TPixelFormat::pf15bit, 16},
};

INSTANTIATE_TEST_SUITE_P(Depths, BmpRoundTripTest, testing::ValuesIn(kRoundTrips),
                         [](const testing::TestParamInfo<RoundTripCase>& info) { return info.param.name; });

// Pillow reads what we write, with the same pixels.
TEST(BmpWriter, IndependentReaderAgrees) {
    if (!PillowAvailable()) GTEST_SKIP() << "/usr/bin/python3 with Pillow is not available";
    struct Written {
        const RoundTripCase* source;
        const char* mode;  // Pillow's mode, where it is certain
        int tolerance;     // Pillow widens 5- and 6-bit channels with another rounding
    };
    // Entries point into kRoundTrips by position, so reordering that array changes which cases
    // reach Pillow; the mode of the 1-bit file is left unchecked.
    const Written written[] = {{&kRoundTrips[0], "", 0},    {&kRoundTrips[1], "P", 0},
                               {&kRoundTrips[2], "P", 0},   {&kRoundTrips[3], "RGB", 1},
                               {&kRoundTrips[4], "RGB", 1}, {&kRoundTrips[5], "RGB", 0},
                               {&kRoundTrips[6], "RGB", 0}};
    const test::ScratchFolder folder;
    std::vector<std::string> paths;
    // Each bitmap is kept so its pixels can be compared after Pillow has decoded all the files in
    // one run.
    std::vector<std::unique_ptr<TBitmap>> pictures;
    for (const Written& w : written) {
        pictures.push_back(std::make_unique<TBitmap>());
        MakePicture(*w.source, *pictures.back());
        paths.push_back(folder.File(std::string(w.source->name) + ".bmp"));
        // The temporary stream closes at the end of the statement, before Pillow reads the file.
        std::ofstream(paths.back(), std::ios::binary) << Save(*pictures.back());
    }
    const auto decoded = DecodeWithPillow(paths);
    ASSERT_TRUE(decoded) << "Pillow could not read the files";
    for (std::size_t i = 0; i < paths.size(); ++i) {
        SCOPED_TRACE(written[i].source->name);
        if (*written[i].mode) {
            EXPECT_EQ((*decoded)[i].mode, written[i].mode);
        }
        const int difference = MaxDifference(*pictures[i], (*decoded)[i]);
        // -1 from MaxDifference means the sizes differ.
        EXPECT_GE(difference, 0) << "size differs";
        EXPECT_LE(difference, written[i].tolerance);
    }
}

// ---- Exact bytes -----------------------------------------------------------

void Put16(std::string& out, std::uint32_t value) {
    // Little-endian order: Put32 of 0x12345678 appends 78 56 34 12.
    out += char(value & 0xFF);
    out += char((value >> 8) & 0xFF);
}

void Put32(std::string& out, std::uint32_t value) {
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

struct FixtureCase {
    const char* name;
    TPixelFormat format;
    std::string expected;
};

void PrintTo(const FixtureCase& c, std::ostream* os) {
    *os << c.name;
}

// A 5 x 3 "F", red on blue: rows top to bottom are RRR.., RR..., R.....
bool InF(int x, int y) {
    // Row 0 is red for x < 3, row 1 for x < 2, and row 2 for x < 1.
    return x < 3 - y;
}

FixtureCase FCase24() {
    std::string b = "BM";
    // Total file size 54 + 48 = 102: 54 header bytes, then three rows of 16.
    Put32(b, 54 + 3 * 16);  // 5 pixels of 3 bytes, padded to 16
    Put32(b, 0);
    // Pixels start right after the 14-byte file header and the 40-byte info header.
    Put32(b, 54);
    // Info header size 40, width 5, height 3; a positive height stores rows bottom up.
    for (std::uint32_t v : {40u, 5u, 3u})
        Put32(b, v);
    // One plane, 24 bits per pixel.
    Put16(b, 1);
    Put16(b, 24);
    // No compression, 48 bytes of pixels, 2835 pixels per metre on both axes, and 0 for the used
    // and important colour counts.
    for (std::uint32_t v : {0u, 48u, 2835u, 2835u, 0u, 0u})
        Put32(b, v);
    // Bottom up, so the file's first row is y 2.
    for (int y = 2; y >= 0; --y) {
        for (int x = 0; x < 5; ++x)
            b += InF(x, y) ? std::string("\x00\x00\xFF", 3) : std::string("\xFF\x00\x00", 3);
        // One padding byte takes each row from 15 bytes to 16.
        b += '\0';
    }
    return {"F24", TPixelFormat::pf24bit, b};
}

FixtureCase FCase1() {
    std::string b = "BM";
    // 62 is 14 + 40 + two 4-byte table entries; each row needs one byte for its 5 bits and is
    // padded to 4 bytes.
    Put32(b, 62 + 3 * 4);  // 5 bits per row, padded to 4 bytes
    Put32(b, 0);
    Put32(b, 62);
    for (std::uint32_t v : {40u, 5u, 3u})
        Put32(b, v);
    Put16(b, 1);
    Put16(b, 1);
    // 12 bytes of pixels and 2 colours used.
    for (std::uint32_t v : {0u, 12u, 2835u, 2835u, 2u, 0u})
        Put32(b, v);
    // Entries are blue, green, red, zero, so index 0 is blue and index 1 is red.
    b += std::string("\xFF\x00\x00\x00\x00\x00\xFF\x00", 8);  // blue, red
    // Bottom row first, with the leftmost pixel in the top bit: row y 2 has one red pixel (0x80),
    // y 1 has two (0xC0), and y 0 has three (0xE0).
    for (const char row : {'\x80', '\xC0', '\xE0'})
        b += std::string(1, row) + std::string(3, '\0');
    return {"F1", TPixelFormat::pf1bit, b};
}

class BmpFixtureTest : public testing::TestWithParam<FixtureCase> {};

TEST_P(BmpFixtureTest, WritesExactBytes) {
    const FixtureCase& c = GetParam();
    TBitmap bitmap;
    bitmap.SetPixelFormat(c.format);
    // Blue at index 0 and red at index 1, in the order FCase1 writes them; the 24-bit case
    // receives the same calls.
    const TRGBQuad blueRed[2] = {{255, 0, 0, 0}, {0, 0, 255, 0}};
    bitmap.SetColorTable(blueRed, 2);
    bitmap.SetSize(5, 3);
    bitmap.Canvas().SetBrushColor(clBlue);
    bitmap.Canvas().FillRect(Rect(0, 0, 5, 3));
    bitmap.Canvas().SetBrushColor(clRed);
    // Each FillRect paints row y from x 0 up to, but excluding, 3 − y, which draws the same F as
    // InF.
    for (int y = 0; y < 3; ++y)
        bitmap.Canvas().FillRect(Rect(0, y, 3 - y, y + 1));
    const std::string bytes = Save(bitmap);
    // Sizes are compared first, so a length mismatch fails once instead of at every byte.
    ASSERT_EQ(bytes.size(), c.expected.size());
    for (std::size_t i = 0; i < bytes.size(); ++i)
        EXPECT_EQ(std::uint8_t(bytes[i]), std::uint8_t(c.expected[i])) << "byte " << i;
    TBitmap read;
    // Reading the expected bytes must give back the drawn pixels.
    Load(c.expected, read);
    EXPECT_TRUE(SamePixels(read, bitmap));
}

INSTANTIATE_TEST_SUITE_P(F, BmpFixtureTest, testing::Values(FCase24(), FCase1()),
                         [](const testing::TestParamInfo<FixtureCase>& info) { return info.param.name; });

// ---- Hostile files ---------------------------------------------------------

// A small file with a BITMAPINFOHEADER; by default a 4 x 2 8-bit picture with two colours.
struct Fields {
    std::int32_t width = 4;
    std::int32_t height = 2;
    std::uint16_t planes = 1;
    std::uint16_t bitCount = 8;
    std::uint32_t compression = 0;
    std::uint32_t headerSize = 40;
    std::uint32_t colorsUsed = 2;
    std::string masks;                    // after the header
    std::optional<std::uint32_t> offset;  // default: after the colour table
    // Eight bytes of index 1: two rows of four 8-bit pixels need no padding.
    std::string pixels = std::string(8, '\1');
};

std::string MakeBmp(const Fields& f) {
    // At most 16 table entries are written, so a huge colorsUsed, as in TableTooLarge, still gives
    // a small file; entries are written only at 8 bits or fewer.
    const std::uint32_t tableBytes = f.bitCount <= 8 ? 4 * std::min(f.colorsUsed, 16u) : 0;
    const std::uint32_t offset =
        f.offset.value_or(14 + f.headerSize + std::uint32_t(f.masks.size()) + tableBytes);
    std::string b = "BM";
    Put32(b, offset + std::uint32_t(f.pixels.size()));
    Put32(b, 0);
    Put32(b, offset);
    Put32(b, f.headerSize);
    Put32(b, std::uint32_t(f.width));
    Put32(b, std::uint32_t(f.height));
    Put16(b, f.planes);
    Put16(b, f.bitCount);
    // Compression, pixel byte count, both resolutions, colours used, and important colours.
    for (std::uint32_t v : {f.compression, std::uint32_t(f.pixels.size()), 2835u, 2835u, f.colorsUsed, 0u})
        Put32(b, v);
    // Pads the header with zeros up to headerSize, so headerSize 66 yields a 66-byte info header.
    b.resize(14 + f.headerSize, '\0');
    b += f.masks;
    for (std::uint32_t i = 0; i < tableBytes / 4; ++i)
        Put32(b, i == 0 ? 0x000000FFu : 0x00FF0000u);
    // Pads with zeros up to a larger explicit offset; a smaller one, such as 20, cuts nothing, and
    // only the offset field changes.
    b.resize(std::max<std::size_t>(b.size(), offset), '\0');
    return b + f.pixels;
}

// Red, green and blue masks in that order, as 32-bit values following the header when compression
// is 3.
std::string Masks(std::uint32_t red, std::uint32_t green, std::uint32_t blue) {
    std::string m;
    for (std::uint32_t v : {red, green, blue})
        Put32(m, v);
    return m;
}

// An RLE8 4 x 2 picture with the given codes.
std::string Rle8(const std::string& codes) {
    // Compression 1 is RLE8; the 4 × 2 8-bit defaults and the two-colour table are kept.
    Fields f;
    f.compression = 1;
    f.pixels = codes;
    return MakeBmp(f);
}

// Starts from the defaults and lets each case change only the fields it concerns.
std::string With(const std::function<void(Fields&)>& change) {
    Fields f;
    change(f);
    return MakeBmp(f);
}

struct HostileCase {
    const char* name;
    std::string bytes;
    const char* fault;  // a part of the message
};

void PrintTo(const HostileCase& c, std::ostream* os) {
    *os << c.name;
}

// Each case's bytes must raise EInvalidGraphic with fault inside the message. TruncatedPixels
// keeps 14 + 40 + 8 + 5 = 67 bytes, and OffsetPastEnd overwrites the offset field at bytes 10 to
// 13. RleRunPastRow asks for a run of 5 in a 4-pixel row, while RleAbsolutePastRow puts two 3-byte
// absolute runs, 6 pixels, into row 0. RleDeltaOutside moves 5 right from x 0, RleTooManyRows ends
// three rows of a 2-row picture, and LargestSizes' height of −INT32_MAX is top-down and reported
// as a positive size.
const HostileCase kHostile[] = {
    {"Empty", "", "empty"},
    {"NotBmp", std::string("GIF89a\1\0\1\0\0\0\0", 13), "not a BMP"},
    {"TruncatedFileHeader", MakeBmp({}).substr(0, 10), "ends inside the file header"},
    {"TruncatedInfoHeader", MakeBmp({}).substr(0, 30), "ends inside the info header"},
    {"UnknownHeaderSize", With([](Fields& f) { f.headerSize = 66; }), "header size 66"},
    {"ZeroWidth", With([](Fields& f) { f.width = 0; }), "width of 0"},
    {"NegativeWidth", With([](Fields& f) { f.width = -4; }), "width of -4"},
    {"ZeroHeight", With([](Fields& f) { f.height = 0; }), "height of 0"},
    {"LowestHeight", With([](Fields& f) { f.height = INT32_MIN; }), "height of -2147483648"},
    {"TwoPlanes", With([](Fields& f) { f.planes = 2; }), "2 colour planes"},
    {"SevenBits", With([](Fields& f) { f.bitCount = 7; }), "7 bits per pixel"},
    {"UnknownCompression", With([](Fields& f) { f.compression = 9; }), "compression type 9"},
    {"EmbeddedJpeg", With([](Fields& f) { f.compression = 4; }), "JPEG"},
    {"Rle8At4Bits", With([](Fields& f) { f.compression = 1, f.bitCount = 4; }), "RLE8 compression needs 8"},
    {"HugeFromTinyFile", With([](Fields& f) { f.width = 3000000, f.height = 2000000, f.bitCount = 24; }),
     "claims a 3000000 x 2000000 picture"},
    // 2^30 pixels of 4 bytes: a row of 2^32 bytes, zero in 32-bit arithmetic.
    {"RowSizeWraps32Bits", With([](Fields& f) { f.width = 1 << 30, f.height = 4, f.bitCount = 32; }),
     "claims a 1073741824 x 4 picture"},
    {"LargestSizes", With([](Fields& f) { f.width = INT32_MAX, f.height = -INT32_MAX, f.bitCount = 32; }),
     "claims a 2147483647 x 2147483647 picture"},
    {"TruncatedPixels", MakeBmp({}).substr(0, 14 + 40 + 8 + 5), "from a 67-byte file"},
    {"OffsetPastEnd", MakeBmp({}).replace(10, 4, "\xA0\x86\x01\x00", 4), "offset 100000 lies past the end"},
    {"OffsetInsideHeader", With([](Fields& f) { f.offset = 20; }), "offset 20 points into the header"},
    {"TableTooLarge", With([](Fields& f) { f.colorsUsed = 0x12341234, f.offset = 62; }),
     "colour table of 305402420"},
    {"NoColourTable", With([](Fields& f) { f.colorsUsed = 0, f.offset = 54; }), "no colour table"},
    {"MaskWithGap",
     With([](Fields& f) { f.bitCount = 16, f.compression = 3, f.masks = Masks(0xF000, 0x0F0, 0x00D); }),
     "blue is not one run of bits"},
    {"MasksOverlap",
     With([](Fields& f) { f.bitCount = 16, f.compression = 3, f.masks = Masks(0xFF00, 0x0FF0, 0x000F); }),
     "overlap"},
    {"RleTopDown",
     With([](Fields& f) { f.compression = 1, f.height = -2, f.pixels = std::string("\0\1", 2); }),
     "top-down"},
    {"RleRunPastRow", Rle8(std::string("\5\1\0\1", 4)), "past the end of row 0"},
    {"RleAbsolutePastRow", Rle8(std::string("\0\3\1\1\1\0\0\3\1\1\1\0", 12)), "past the end of row 0"},
    {"RleDeltaOutside", Rle8(std::string("\0\2\5\0\0\1", 6)), "moves outside"},
    {"RleTooManyRows", Rle8(std::string("\0\0\0\0\0\0\0\1", 8)), "more rows"},
    {"RleWithoutEnd", Rle8(std::string("\4\1", 2)), "before its end-of-bitmap code"},
    {"RleBomb", With([](Fields& f) {
         // The only code is end-of-bitmap, so 4000 × 3000 = 12 million pixels would come from 2
         // bytes.
         f.compression = 1, f.width = 4000, f.height = 3000, f.pixels = std::string("\0\1", 2);
     }),
     "from only 2 bytes of RLE data"},
};

class BmpHostileTest : public testing::TestWithParam<HostileCase> {};

TEST_P(BmpHostileTest, RaisesInvalidGraphicNamingTheFault) {
    // ReadError gives "" on success, which contains none of these non-empty faults, so a file that
    // reads also fails.
    const std::string error = ReadError(GetParam().bytes);
    EXPECT_NE(error.find(GetParam().fault), std::string::npos) << "message: \"" << error << "\"";
}

INSTANTIATE_TEST_SUITE_P(Files, BmpHostileTest, testing::ValuesIn(kHostile),
                         [](const testing::TestParamInfo<HostileCase>& info) { return info.param.name; });

// Pixels that the file leaves open: indices beyond a short table and pixels that RLE
// skips take colour table entry 0; the rest of the table is the depth's default.
TEST(BmpReader, GivesOpenPixelsColourTableEntryZero) {
    // Octal \310 is 200; each row's indices 1, 5, 0, 200 against a 2-entry table read as red,
    // blue, blue, blue, since 5 and 200 fall past the table.
    const std::string plain = With([](Fields& f) { f.pixels = std::string("\1\5\0\310\1\5\0\310", 8); });
    // In RLE8, 2 1 paints two red pixels at the start of the bottom row, 0 2 1 1 moves 1 right and
    // 1 up to x 3 of the top row, 1 1 paints that pixel red, and 0 1 ends; skipped pixels read as
    // blue.
    const std::string rle = Rle8(std::string("\2\1\0\2\1\1\1\1\0\1", 10));
    const char* const expectedRows[2][2] = {{"RBBB", "RBBB"}, {"BBBR", "RRBB"}};  // top row first
    int c = 0;
    for (const std::string& bytes : {plain, rle}) {
        SCOPED_TRACE(c == 0 ? "plain" : "RLE8");
        TBitmap bitmap;
        Load(bytes, bitmap);
        // The rest of the table is the 8-bit default, with the file's two entries over its start.
        std::vector<TRGBQuad> table = DefaultColorTable(8);
        table[0] = {255, 0, 0, 0};  // blue
        table[1] = {0, 0, 255, 0};  // red
        EXPECT_EQ(bitmap.ColorTable(), table);
        for (int y = 0; y < 2; ++y) {
            std::string row;
            for (int x = 0; x < 4; ++x)
                row += bitmap.ScanLine(y)[3 * x] == 255 ? 'B' : 'R';
            EXPECT_EQ(row, expectedRows[c][y]) << "row " << y;
        }
        ++c;
    }
}

// A stream buffer that cannot seek, as a pipe.
class OneWayBuffer : public std::streambuf {
public:
    // Only the get area is set, and std::streambuf's default seekoff and seekpos report failure,
    // so any seek by the reader fails as it would on a pipe.
    explicit OneWayBuffer(std::string bytes) : bytes_(std::move(bytes)) {
        setg(bytes_.data(), bytes_.data(), bytes_.data() + bytes_.size());
    }

private:
    // The buffer owns its bytes, so the get-area pointers stay valid as long as the buffer lives.
    std::string bytes_;
};

// Pipes cannot seek, and some callers ask the stream to throw on failure.
TEST(BmpReader, ReadsStreamsThatCannotSeekOrThatThrow) {
    SKIP_WITHOUT_TEST_DATA();
    for (const char* path : {"bmp/g/pal8v5.bmp", "bmp/g/pal8rle.bmp", "bmp/g/rgb24.bmp"}) {
        SCOPED_TRACE(path);
        const std::string bytes = ReadFileBytes(kTestData / path);
        TBitmap expected, oneWay, throwing;
        Load(bytes, expected);
        OneWayBuffer buffer(bytes);
        std::istream oneWayStream(&buffer);
        ReadBmp(oneWayStream, oneWay);
        EXPECT_TRUE(SamePixels(oneWay, expected));
        std::istringstream throwingStream(bytes);
        // The reader must still succeed on a stream that throws on failbit or badbit.
        throwingStream.exceptions(std::ios::failbit | std::ios::badbit);
        ReadBmp(throwingStream, throwing);
        EXPECT_TRUE(SamePixels(throwing, expected));
        // The reader must leave the stream's exception mask as it found it.
        EXPECT_EQ(throwingStream.exceptions(), std::ios::failbit | std::ios::badbit);
    }
    const std::string bytes = ReadFileBytes(kTestData / "bmp/g/rgb24.bmp");
    // The last 200 bytes are dropped from a stream that also cannot seek.
    OneWayBuffer cut(bytes.substr(0, bytes.size() - 200));
    std::istream cutStream(&cut);
    TBitmap bitmap;
    const std::string error = ReadError(cutStream, bitmap);
    EXPECT_NE(error.find("ends inside the pixel data"), std::string::npos) << "message: \"" << error << "\"";
    // A failed read must leave the bitmap empty.
    EXPECT_TRUE(bitmap.Empty());
}

// A stream buffer that takes nothing, as a full disk.
class FullBuffer : public std::streambuf {
protected:
    // Every write fails: overflow reports eof and xsputn accepts nothing, so the stream sets
    // badbit.
    int_type overflow(int_type) override { return traits_type::eof(); }
    std::streamsize xsputn(const char*, std::streamsize) override { return 0; }
};

TEST(BmpWriter, ReportsWriteFailures) {
    TBitmap bitmap;
    bitmap.SetSize(3, 2);
    FullBuffer full;
    std::ostream quiet(&full);
    // A stream without exceptions only sets its state, and WriteBmp must still notice the failure
    // and raise.
    EXPECT_THROW(WriteBmp(quiet, bitmap), EInvalidGraphic);
    std::ostream throwing(&full);
    // A stream that throws its own failure must still come out as EInvalidGraphic.
    throwing.exceptions(std::ios::badbit | std::ios::failbit);
    EXPECT_THROW(WriteBmp(throwing, bitmap), EInvalidGraphic);
    std::ostringstream out;
    // An empty bitmap cannot be written.
    EXPECT_THROW(WriteBmp(out, TBitmap()), EInvalidGraphic);
}

}  // namespace
}  // namespace pixmerge
