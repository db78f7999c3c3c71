#pragma once
// Shared by the codec tests: temporary folders, pictures to write, pixel reads,
// running the independent programs that check what we write, the peak memory,
// and test names made from file names.

#include "codecs/child_process.h"
#include "codecs/image_file.h"
#include "engine/bitmap.h"
#include "tests/support/pictures.h"
#include "tests/support/scratch_folder.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

namespace pixmerge::codec_test {

using test::ScratchFolder;

// 0xRRGGBB of a pixel.
inline std::uint32_t PixelAt(const TBitmap& picture, int x, int y) {
    const std::uint8_t* p = picture.ScanLine(y) + 3 * x;
    return std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0];
}

inline void SetPixel(TBitmap& picture, int x, int y, std::uint32_t rgb) {
    std::uint8_t* p = picture.ScanLine(y) + 3 * x;
    p[0] = std::uint8_t(rgb);
    p[1] = std::uint8_t(rgb >> 8);
    p[2] = std::uint8_t(rgb >> 16);
}

// A 24-bit picture with no symmetry (flips and swapped channels show), an odd
// width (row padding shows) and many colours: smooth ramps with a dark "F".
inline std::unique_ptr<TBitmap> TestPicture(int width = 37, int height = 23) {
    return test::PaintedPicture(width, height, [width, height](int x, int y) {
        const bool f = x >= width / 4 && x < width / 4 + 3 && y >= 2 && y < height - 2;
        const bool bars = (y >= 2 && y < 5 && x >= width / 4 && x < width / 2) ||
                          (y >= height / 2 && y < height / 2 + 2 && x >= width / 4 && x < width / 3 + 2);
        return f || bars
                   ? 0x102040u
                   : std::uint32_t(255 * x / (width - 1)) << 16 | std::uint32_t(255 * y / (height - 1)) << 8 |
                         std::uint32_t(128 + 100 * ((x + 2 * y) % 3) / 2);
    });
}

// Whether two pictures have the same size and pixels.
inline ::testing::AssertionResult SamePixels(const TBitmap& expected, const TBitmap& actual) {
    if (expected.Width() != actual.Width() || expected.Height() != actual.Height())
        return ::testing::AssertionFailure()
               << "size " << actual.Width() << " x " << actual.Height() << ", expected " << expected.Width()
               << " x " << expected.Height();
    for (int y = 0; y < expected.Height(); ++y)
        for (int x = 0; x < expected.Width(); ++x)
            if (PixelAt(expected, x, y) != PixelAt(actual, x, y))
                return ::testing::AssertionFailure()
                       << std::hex << "pixel (" << std::dec << x << ", " << y << std::hex << ") is "
                       << PixelAt(actual, x, y) << ", expected " << PixelAt(expected, x, y);
    return ::testing::AssertionSuccess();
}

// The largest difference of any channel of any pixel (pictures of one size).
inline int LargestDifference(const TBitmap& a, const TBitmap& b) {
    int largest = 0;
    for (int y = 0; y < a.Height(); ++y)
        for (int i = 0; i < 3 * a.Width(); ++i)
            largest = std::max(largest, std::abs(int(a.ScanLine(y)[i]) - int(b.ScanLine(y)[i])));
    return largest;
}

inline std::vector<std::uint8_t> ReadBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

struct ProgramResult {
    int exitStatus = -1;  // -1: could not run
    std::string output;   // standard output and standard error
};

// Runs a program (found on PATH) with the arguments, without a shell.
inline ProgramResult RunProgram(const std::vector<std::string>& arguments) {
    const codecs::ChildProcessResult result =
        codecs::RunChildProcess(arguments, std::chrono::minutes(2), std::size_t(16) << 20);
    return {result.exitStatus, result.output};
}

inline bool HaveProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "/usr/bin:/bin";
    for (std::size_t start = 0; start <= folders.size();) {
        const std::size_t colon = std::min(folders.find(':', start), folders.size());
        if (access((folders.substr(start, colon - start) + "/" + name).c_str(), X_OK) == 0) return true;
        start = colon + 1;
    }
    return false;
}

// Debian's Python with Pillow, which reads what we write independently.
inline const char* kPillowPython = "/usr/bin/python3";

// The most memory this test process has held so far.
inline long PeakMemoryMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

// A file's path as a test name: each character other than a letter or digit made '_'.
inline std::string AsTestName(std::string path) {
    for (char& c : path)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return path;
}

}  // namespace pixmerge::codec_test

#define SKIP_WITHOUT_PROGRAM(name)                                                                     \
    do {                                                                                               \
        if (!::pixmerge::codec_test::HaveProgram(name)) GTEST_SKIP() << (name) << " is not installed"; \
    } while (false)
