// The pixmerge command, run as a user runs it.

#include "engine/fc_bitmap.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace pixmerge {
namespace {

namespace fs = std::filesystem;

struct Result {
    int status = -1;
    std::string err;
};

std::string Quote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

class PixmergeCommand : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("pixmerge-cli-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string Path(const std::string& name) const { return (dir_ / name).string(); }

    Result Run(const std::string& arguments) const {
        const std::string err = Path("stderr.txt");
        const std::string command =
            std::string(PIXMERGE_CLI) + " " + arguments + " >/dev/null 2>" + Quote(err);
        const int raw = std::system(command.c_str());
        std::ifstream in(err);
        return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, std::string(std::istreambuf_iterator<char>(in), {})};
    }

    // A 3 x 2 picture with distinct pixels, saved as a 24-bit BMP.
    std::string WriteInput() const {
        TfcBitmap bitmap;
        bitmap.SetSize(3, 2);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                bitmap.ScanLine(y)[x] = MakePixel(std::uint8_t(10 * x), std::uint8_t(50 * y), 7);
        const std::string path = Path("in.bmp");
        bitmap.SaveToFile(path);
        return path;
    }

    fs::path dir_;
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
    EXPECT_EQ(out.ScanLine(0)[1], MakePixel(0, 0, 7));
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
    EXPECT_EQ(mask.ScanLine(0)[1], MakePixel(0, 0, 0));
    EXPECT_EQ(mask.ScanLine(0)[0], MakePixel(255, 255, 255));
}

TEST_F(PixmergeCommand, ErrorsExitWithStatus2AndLeaveOutputAlone) {
    const std::string input = WriteInput();
    const std::string output = Path("out.bmp");
    {
        std::ofstream existing(output);
        existing << "old";
    }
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
        {"unreadable input", "apply " + Quote(Path("missing.bmp")) + " " + Quote(output) + " resize:2,2"},
        {"not a bitmap", "apply " + Quote(output) + " " + Quote(output) + " resize:2,2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        const Result result = Run(c.arguments);
        EXPECT_EQ(result.status, 2);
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
    for (const char* word : {"apply", "resize:W,H", "mask:R,G,B", "keycolor:"})
        EXPECT_NE(help.find(word), std::string::npos) << word;
}

}  // namespace
}  // namespace pixmerge
