#pragma once
// For the tests of the hand-written codecs: the picture a save should keep, and
// Pillow and ImageMagick as independent readers.

#include "codec_test_support.h"

#include "codecs/color_depth.h"
#include "codecs/image_file.h"
#include "engine/errors.h"

#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace pixmerge::codec_test {

inline TLoadOptions TrueColorLoad() {
    TLoadOptions options;
    options.readRes = TLoadResolution::lColorTrue;
    return options;
}

inline std::vector<std::uint8_t> Concatenated(std::vector<std::uint8_t> first,
                                              const std::vector<std::uint8_t>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// A hand-made file that a reader must refuse, and a part of the message it must give.
struct HostileCase {
    const char* name;
    std::vector<std::uint8_t> file;
    const char* fault;
};

inline void PrintTo(const HostileCase& c, std::ostream* os) {
    *os << c.name;
}

// Whether loading the file raises EInvalidGraphic with the fault in its message.
inline ::testing::AssertionResult RefusedWithFault(const std::string& path, const std::string& fault,
                                                   const TLoadOptions& options = TrueColorLoad()) {
    try {
        LoadImageFile(path, options);
    } catch (const EInvalidGraphic& error) {
        if (std::string(error.what()).find(fault) != std::string::npos) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the message is: " << error.what();
    }
    return ::testing::AssertionFailure() << "the file was read";
}

// The test picture 150 wide with its first rows in one colour, so that rows
// hold runs longer than a run-length packet holds (PCX 63 bytes, TGA 128 pixels).
inline std::unique_ptr<TBitmap> PictureWithLongRuns() {
    auto picture = TestPicture(150, 23);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < picture->Width(); ++x)
            SetPixel(*picture, x, y, 0x3060C0);
    return picture;
}

// Saves the picture in the folder in the format at the resolution; returns its path.
inline std::string SavedPicture(const TBitmap& picture, TImageFileFormat format, TSaveResolution resolution,
                                const ScratchFolder& folder) {
    std::string path = folder.File("picture" + std::string(ExtensionOf(format)));
    TSaveOptions options;
    options.writeRes = resolution;
    SaveImageFile(path, format, picture, options);
    return path;
}

// Whether a reader refuses the hostile file, written with the extension, as it should.
inline ::testing::AssertionResult HostileFileRefused(const HostileCase& hostile,
                                                     const std::string& extension) {
    const ScratchFolder folder;
    const std::string path = folder.File("hostile" + extension);
    WriteBytes(path, hostile.file);
    return RefusedWithFault(path, hostile.fault);
}

// The picture as a save in the format at the resolution must keep it: reduced
// to the save depth, without dithering.
inline std::unique_ptr<TBitmap> ReducedForSave(const TBitmap& picture, TImageFileFormat format,
                                               TSaveResolution resolution) {
    auto reduced = std::make_unique<TBitmap>();
    codecs::ReduceColors(picture, codecs::SaveDepthFor(format, resolution).colors, false, *reduced);
    return reduced;
}

struct PillowDecode {
    std::string description;           // "PCX P 37 23": format, mode, width, height
    std::unique_ptr<TBitmap> picture;  // RGB; with flattenOnWhite, alpha laid over white
};

// Decodes path with Pillow, using folder for the BMP it writes; the picture is
// empty when Pillow fails (its message is then the description).
inline PillowDecode DecodeWithPillow(const std::string& path, const ScratchFolder& folder,
                                     bool flattenOnWhite = false) {
    static const char* kScript =
        "import sys\n"
        "from PIL import Image\n"
        "image = Image.open(sys.argv[1])\n"
        "print(image.format, image.mode, image.size[0], image.size[1])\n"
        "if sys.argv[3] == 'white':\n"
        "    image = image.convert('RGBA')\n"
        "    image = Image.alpha_composite(Image.new('RGBA', image.size, (255, 255, 255, 255)), image)\n"
        "image.convert('RGB').save(sys.argv[2], 'BMP')\n";
    const std::string bmp = folder.File("pillow-decode.bmp");
    const ProgramResult result =
        RunProgram({kPillowPython, "-c", kScript, path, bmp, flattenOnWhite ? "white" : "as-is"});
    PillowDecode decode;
    decode.description = result.output.substr(0, result.output.find('\n'));
    if (result.exitStatus != 0) {
        decode.description = result.output;
        return decode;
    }
    decode.picture = LoadImageFile(bmp, TrueColorLoad());
    return decode;
}

// Decodes path with ImageMagick, using folder for the BMP it writes; nothing
// when ImageMagick fails.
inline std::unique_ptr<TBitmap> DecodeWithImageMagick(const std::string& path, const ScratchFolder& folder) {
    const std::string bmp = folder.File("imagemagick-decode.bmp");
    if (RunProgram({"convert", path + "[0]", "-type", "TrueColor", "BMP3:" + bmp}).exitStatus != 0)
        return nullptr;
    return LoadImageFile(bmp, TrueColorLoad());
}

}  // namespace pixmerge::codec_test
