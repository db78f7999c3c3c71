// EPS (Encapsulated PostScript) pictures: read by rendering with Ghostscript,
// written by hand as one PostScript image.
//
// Reading copies the file's PostScript (a DOS EPS file's PostScript section) to
// a temporary file (so that no name of the user's reaches Ghostscript, which
// could take it for an option or a device) and runs Ghostscript on it as a
// child process:
//   gs -dSAFER -dBATCH -dNOPAUSE -dQUIET -r72 -g<W>x<H> -sDEVICE=ppmraw
//      -sOutputFile=<temporary .ppm> -c "<-left> <-bottom> translate" -f <copy> -c showpage
// one pixel a point, on a page the size of the bounding box that FindBoundingBox
// reads (which follows "(atend)", unlike Ghostscript's -dEPSCrop). The showpage
// after the file renders EPS files that have none of their own; for the others
// it adds a blank second page, and the first page is the picture. Without
// Ghostscript, a DOS EPS file with a TIFF preview shows its preview.
//
// For tests, two environment variables change how Ghostscript is run:
//   PIXMERGE_GHOSTSCRIPT          the program to run instead of "gs";
//   PIXMERGE_GHOSTSCRIPT_TIMEOUT  the seconds it may take before it is killed (30, the most allowed).

#include "child_process.h"
#include "eps_header.h"
#include "image_codec.h"

#include "engine/errors.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string_view>

#include <unistd.h>

namespace pixmerge::codecs {

namespace {

constexpr double kDefaultSecondsAllowed = 30;
constexpr std::size_t kMessageBytesKept = 4096;

bool IsEps(Bytes head) {
    constexpr std::string_view kPostScriptMark = "%!PS-Adobe";
    return HasDosEpsHeader(head) ||
           (head.size() >= kPostScriptMark.size() &&
            std::memcmp(head.data(), kPostScriptMark.data(), kPostScriptMark.size()) == 0);
}

std::string GhostscriptProgram() {
    const char* program = std::getenv("PIXMERGE_GHOSTSCRIPT");
    return program && *program ? program : "gs";
}

double SecondsAllowed() {
    const char* text = std::getenv("PIXMERGE_GHOSTSCRIPT_TIMEOUT");
    double seconds = 0;
    if (!text || std::from_chars(text, text + std::strlen(text), seconds).ec != std::errc() ||
        !(seconds > 0) || seconds > kDefaultSecondsAllowed)
        return kDefaultSecondsAllowed;
    return seconds;
}

// A new empty file in the temporary folder, removed with this object.
class TemporaryFile {
public:
    explicit TemporaryFile(const std::string& suffix) {
        path_ = (std::filesystem::temp_directory_path() / ("pixmerge-eps-XXXXXX" + suffix)).string();
        const int fd = mkstemps(path_.data(), int(suffix.size()));
        if (fd < 0)
            throw EInvalidGraphic("Cannot make a temporary file in " +
                                  std::filesystem::temp_directory_path().string() + ": " +
                                  std::strerror(errno));
        close(fd);
    }
    ~TemporaryFile() { unlink(path_.c_str()); }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    const std::string& Path() const { return path_; }

    void Write(Bytes bytes) const {
        std::ofstream file(path_, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        if (!file.flush()) throw EInvalidGraphic("Cannot write the temporary file " + path_ + ".");
    }

    std::vector<std::uint8_t> Read() const {
        std::ifstream file(path_, std::ios::binary);
        return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    }

private:
    std::string path_;
};

// The first line of Ghostscript's messages that says something.
std::string FirstLineOf(const std::string& output) {
    std::size_t start = 0;
    while (start < output.size()) {
        const std::size_t end = std::min(output.find('\n', start), output.size());
        const std::string line = output.substr(start, end - start);
        if (line.find_first_not_of(" \t\r") != std::string::npos) return line;
        start = end + 1;
    }
    return "no message";
}

// The first picture of a binary PPM file: "P6", width, height and 255 apart by
// white space and "#" comments, one white-space byte, then rows of R, G, B.
void ReadPpm(Bytes file, TBitmap& picture) {
    std::size_t position = 2;
    const auto number = [&] {
        while (position < file.size() && (std::isspace(file[position]) || file[position] == '#')) {
            if (file[position] == '#')
                while (position < file.size() && file[position] != '\n')
                    ++position;
            else
                ++position;
        }
        std::int64_t value = 0;
        std::size_t digits = 0;
        for (; position < file.size() && std::isdigit(file[position]) && digits < 9; ++position, ++digits)
            value = 10 * value + (file[position] - '0');
        if (digits == 0) throw EInvalidGraphic("Ghostscript's picture has a broken PPM header.");
        return value;
    };
    if (file.size() < 2 || file[0] != 'P' || file[1] != '6')
        throw EInvalidGraphic("Ghostscript's picture is not a binary PPM file.");
    const std::int64_t width = number(), height = number(), maximum = number();
    if (maximum != 255 || position >= file.size() || !std::isspace(file[position]))
        throw EInvalidGraphic("Ghostscript's picture has a broken PPM header.");
    ++position;
    CheckPictureSize(width, height);
    if (std::int64_t(file.size() - position) / 3 / width < height)
        throw EInvalidGraphic("Ghostscript's picture ends early.");
    StartTrueColorPicture(picture, width, height);
    const std::uint8_t* in = file.data() + position;
    for (int y = 0; y < picture.Height(); ++y) {
        std::uint8_t* out = picture.ScanLine(y);
        for (int x = 0; x < picture.Width(); ++x, in += 3, out += 3) {
            out[0] = in[2];
            out[1] = in[1];
            out[2] = in[0];
        }
    }
}

void ReadEpsFile(Bytes file, const ReadRequest&, TBitmap& picture) {
    const EpsSections sections = SplitEpsFile(file);
    const std::optional<EpsBoundingBox> box = FindBoundingBox(sections.postScript);
    if (!box) throw EInvalidGraphic("The file has no %%BoundingBox of some size.");
    const std::int64_t width = box->right - box->left, height = box->top - box->bottom;
    CheckPictureSize(width, height);

    const TemporaryFile postScript(".eps"), rendered(".ppm");
    postScript.Write(sections.postScript);
    const std::string program = GhostscriptProgram();
    const double seconds = SecondsAllowed();
    const ChildProcessResult result =
        RunChildProcess({program, "-dSAFER", "-dBATCH", "-dNOPAUSE", "-dQUIET", "-r72",
                         "-g" + std::to_string(width) + "x" + std::to_string(height), "-sDEVICE=ppmraw",
                         "-sOutputFile=" + rendered.Path(), "-c",
                         std::to_string(-box->left) + " " + std::to_string(-box->bottom) + " translate", "-f",
                         postScript.Path(), "-c", "showpage"},
                        std::chrono::milliseconds(std::llround(seconds * 1000)), kMessageBytesKept);
    if (result.startError != 0) {
        if (!sections.tiffPreview.empty()) return TiffCodec().read(sections.tiffPreview, {}, picture);
        throw EInvalidGraphic("Ghostscript (" + program +
                              ") is needed to show EPS files, and it could not be run: " +
                              std::strerror(result.startError) + ".");
    }
    if (result.timedOut) {
        char shown[32];
        std::snprintf(shown, sizeof shown, "%g", seconds);
        throw EInvalidGraphic(std::string("Ghostscript was stopped after ") + shown +
                              " s without finishing.");
    }
    const std::vector<std::uint8_t> ppm = rendered.Read();
    if (result.exitStatus != 0 || ppm.empty())
        throw EInvalidGraphic("Ghostscript could not render the file: " + FirstLineOf(result.output));
    ReadPpm(ppm, picture);
}

// Hex data in lines of 64 bytes (128 characters; EPS lines may hold 255),
// gathered in a buffer that is written to the stream each time it fills.
class HexWriter {
public:
    explicit HexWriter(std::ostream& out) : out_(out) {}

    void Put(std::uint8_t byte) {
        static constexpr char kDigits[] = "0123456789abcdef";
        if (used_ + 3 > kBufferBytes) Flush();
        buffer_[used_++] = kDigits[byte >> 4];
        buffer_[used_++] = kDigits[byte & 15];
        if (++onLine_ == 64) {
            buffer_[used_++] = '\n';
            onLine_ = 0;
        }
    }

    // Ends the last line and writes what is left.
    void Finish() {
        if (onLine_ > 0) {
            if (used_ == kBufferBytes) Flush();
            buffer_[used_++] = '\n';
        }
        onLine_ = 0;
        Flush();
    }

private:
    static constexpr std::size_t kBufferBytes = 64 << 10;

    void Flush() {
        out_.write(buffer_.get(), std::streamsize(used_));
        used_ = 0;
    }

    std::ostream& out_;
    std::unique_ptr<char[]> buffer_ = std::make_unique<char[]>(kBufferBytes);
    std::size_t used_ = 0;
    int onLine_ = 0;
};

bool AllGray(const std::vector<TRGBQuad>& table) {
    return std::all_of(table.begin(), table.end(),
                       [](const TRGBQuad& c) { return c.Red == c.Green && c.Green == c.Blue; });
}

// One pixel a point; rows from the top. Colour pictures are written as 8-bit
// RGB (colorimage), pictures of a grey colour table as 8-bit grey or, at 1 bit,
// black and white (image).
void WriteEpsFile(const TBitmap& picture, const WriteRequest& request, std::iostream& out) {
    const std::string width = std::to_string(picture.Width()), height = std::to_string(picture.Height());
    const bool gray = request.depth.storedBits <= 8 && AllGray(picture.ColorTable());
    const int bits = gray && request.depth.storedBits == 1 ? 1 : 8;
    const int rowBytes = gray ? (picture.Width() * bits + 7) / 8 : 3 * picture.Width();
    const std::string size = width + " " + height;
    out << "%!PS-Adobe-3.0 EPSF-3.0\n"
        << "%%Creator: QEV Pixmerge\n"
        << "%%BoundingBox: 0 0 " << size << "\n"
        << "%%HiResBoundingBox: 0 0 " << size << "\n"
        << "%%Pages: 1\n"
        << "%%EndComments\n"
        << "%%Page: 1 1\n"
        << "gsave\n"
        << "1 dict begin\n"
        << "/row " << std::to_string(rowBytes) << " string def\n"
        << size << " scale\n"
        << size << " " << std::to_string(bits) << " [" << width << " 0 0 -" << height << " 0 " << height
        << "]\n"
        << "{currentfile row readhexstring pop}" << (gray ? " image\n" : " false 3 colorimage\n");
    HexWriter hex(out);
    for (int y = 0; y < picture.Height(); ++y) {
        const std::uint8_t* in = picture.ScanLine(y);
        if (!gray) {
            for (int x = 0; x < picture.Width(); ++x, in += 3) {
                hex.Put(in[2]);
                hex.Put(in[1]);
                hex.Put(in[0]);
            }
        } else if (bits == 8) {
            for (int x = 0; x < picture.Width(); ++x, in += 3)
                hex.Put(in[0]);
        } else {
            // Bit 1 is white; rows start on a whole byte.
            for (int x = 0; x < picture.Width(); x += 8) {
                std::uint8_t byte = 0;
                for (int bit = 0; bit < 8 && x + bit < picture.Width(); ++bit)
                    if (in[3 * (x + bit)] >= 128) byte |= std::uint8_t(0x80 >> bit);
                hex.Put(byte);
            }
        }
    }
    hex.Finish();
    out << "end\n"
           "grestore\n"
           "showpage\n"
           "%%Trailer\n"
           "%%EOF\n";
}

}  // namespace

const ImageCodec& EpsCodec() {
    static const ImageCodec codec{TImageFileFormat::Eps, "EPS", {".eps"}, IsEps, ReadEpsFile, WriteEpsFile};
    return codec;
}

}  // namespace pixmerge::codecs
