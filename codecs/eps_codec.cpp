// EPS (Encapsulated PostScript) pictures: read by rendering with Ghostscript,
// written by hand as one PostScript image.
//
// Reading renders the first page of the file's PostScript (a DOS EPS file's
// PostScript section) with Ghostscript, run as a child process in a folder of
// its own: a new private (0700) folder in the temporary folder, holding a copy of
// the PostScript (so that no name of the user's reaches Ghostscript, which could
// take it for an option or a device) and the picture Ghostscript writes:
//   gs -dSAFER -dBATCH -dNOPAUSE -dQUIET -dFIXEDMEDIA -sBandListStorage=memory -r72 -g<W>x<H>
//      -sDEVICE=ppmraw -sOutputFile=<folder>/page.ppm
//      -c "<< /BeginPage { 0 gt { //quit } if } >> setpagedevice <-left> <-bottom> translate"
//      -f <folder>/input.eps -c showpage
// one pixel a point, on a page the size of the bounding box that FindBoundingBox
// reads (which follows "(atend)", unlike Ghostscript's -dEPSCrop) and that the
// file cannot change (-dFIXEDMEDIA). The showpage after the file renders EPS
// files that have none of their own. Ghostscript quits as a second page begins,
// so only the first is rendered; -dLastPage=1 would not do: Ghostscript then
// drops the later pages but runs on, for ever with "{showpage} loop".
//
// What the file can reach. Under -dSAFER, PostScript may open, besides
// Ghostscript's own resources, the files that Ghostscript was given and any in
// its temporary folder (TMPDIR), which is the user's unless we say. The child's
// TMPDIR names a folder inside the render folder that is never made (PostScript
// cannot make folders) and Ghostscript keeps its band lists in memory, so the
// file can read its copy and write the picture, and open no other file. Its
// environment holds PATH and TMPDIR alone, so that no GS_OPTIONS (which could
// say -dNOSAFER), GS_LIB or the like of the user's changes what it does.
//
// What it can take. The page's size is checked against the pictures' size limit
// before Ghostscript starts. Its process group is killed at the time limit and with this
// program (child_process.h); the folder is removed after the render, or when the
// program is stopped; a folder left by a program killed outright (whose process
// id its name holds) is removed by the next render. A file Ghostscript writes may reach one page's size, no
// more: a file that replaces the page hook above and draws on ends at a write
// error on its second page. It may take 1 GiB of address space, and processor
// time about a second over the time limit.
//
// A stop asked for by the load options kills Ghostscript's group at once and
// raises EStopped; the folder goes as after any render.
//
// Of Ghostscript's picture no more than one page is read, and a whole first page
// is the picture however Ghostscript ended: by its own quit, at the file size
// limit, with an error on a later page, or at the time limit. Without
// Ghostscript, a DOS EPS file with a TIFF preview shows its preview.
//
// For tests, two environment variables change how Ghostscript is run:
//   PIXMERGE_GHOSTSCRIPT          the program to run instead of "gs";
//   PIXMERGE_GHOSTSCRIPT_TIMEOUT  the seconds it may take before it is killed (30, the most allowed).

#include "child_process.h"
#include "eps_header.h"
#include "image_codec.h"

#include "engine/errors.h"
#include "engine/stop_cleanup.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string_view>
#include <system_error>

#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pixmerge::codecs {

namespace {

constexpr double kDefaultSecondsAllowed = 30;
constexpr std::size_t kMessageBytesKept = 4096;
// Room for the PPM header before a page's pixels (Ghostscript's is about 70 bytes).
constexpr std::uint64_t kPpmHeaderBytes = 1024;
// Ghostscript bands pages in memory: it took 64 MB of address space for a page of
// any size with a few shapes on it, and 240 MB for the largest page there can be
// (26000 x 27000) with 200,000 rectangles, 3,000 lines of text and a 3000 x 3000
// image.
constexpr std::uint64_t kGhostscriptMemoryBytes = std::uint64_t(1) << 30;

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

std::string SearchPath() {
    const char* path = std::getenv("PATH");
    return path && *path ? path : "/usr/bin:/bin";
}

// Render folders are named "pixmerge-eps-<process id>-XXXXXX".
constexpr std::string_view kRenderFolderPrefix = "pixmerge-eps-";

// Removes this user's render folders in parent whose process is gone: a process
// killed too hard to clean up (SIGKILL, the out-of-memory killer) leaves its
// folder, with up to a whole page in it. A process id in use again keeps its
// folder until a later render.
void RemoveAbandonedRenderFolders(const std::filesystem::path& parent) {
    std::error_code error;
    for (std::filesystem::directory_iterator entry(parent, error), last; !error && entry != last;
         entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        if (!name.starts_with(kRenderFolderPrefix)) continue;
        pid_t owner = 0;
        const auto [after, failure] =
            std::from_chars(name.data() + kRenderFolderPrefix.size(), name.data() + name.size(), owner);
        if (failure != std::errc() || owner <= 0 || *after != '-') continue;
        struct stat info {};
        if (lstat(entry->path().c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != geteuid())
            continue;
        if (kill(owner, 0) == 0 || errno != ESRCH) continue;
        std::error_code ignored;
        std::filesystem::remove_all(entry->path(), ignored);
    }
}

// A new private folder in the temporary folder for one render, removed with its
// files when this object goes or the program is stopped (and, after a harder
// end, by the next render's RemoveAbandonedRenderFolders).
class RenderFolder {
public:
    RenderFolder() : path_(MakeFolder()) {
        try {
            removedWhenStopped_.emplace(path_, RemovedWhenStopped::Kind::Folder);
        } catch (const EOutOfResources&) {
            rmdir(path_.c_str());  // a folder a stop could not remove is not kept
            throw;
        }
    }
    ~RenderFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    RenderFolder(const RenderFolder&) = delete;
    RenderFolder& operator=(const RenderFolder&) = delete;

    const std::string& Path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }

private:
    static std::string MakeFolder() {
        const std::filesystem::path parent = std::filesystem::temp_directory_path();
        RemoveAbandonedRenderFolders(parent);
        std::string path =
            (parent / (std::string(kRenderFolderPrefix) + std::to_string(getpid()) + "-XXXXXX")).string();
        if (!mkdtemp(path.data()))  // readable, writable and searchable by the user alone
            throw EInvalidGraphic("Cannot make a temporary folder in " + parent.string() + ": " +
                                  std::strerror(errno));
        return path;
    }

    std::string path_;
    std::optional<RemovedWhenStopped> removedWhenStopped_;
};

void WriteFile(const std::string& path, Bytes bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!file.flush()) throw EInvalidGraphic("Cannot write the temporary file " + path + ".");
}

// The first bytes of the file, no more than the count; none when there is no file.
std::vector<std::uint8_t> ReadStart(const std::string& path, std::uint64_t count) {
    std::error_code error;
    const std::uint64_t size = std::filesystem::file_size(path, error);
    std::ifstream file(path, std::ios::binary);
    if (error || !file) return {};
    std::vector<std::uint8_t> bytes(std::min(size, count));
    file.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()));
    bytes.resize(std::size_t(file.gcount()));
    return bytes;
}

// The first line of Ghostscript's messages that says something.
std::string FirstLineOf(const std::string& output) {
    std::size_t start = 0;
    while (start < output.size()) {
        const std::size_t end = std::min(output.find('\n', start), output.size());
        std::string line = output.substr(start, end - start);
        if (line.find_first_not_of(" \t\r") != std::string::npos) return line;
        start = end + 1;
    }
    return "no message";
}

// The first picture of a binary PPM file: "P6", width, height and 255 apart by
// white space and "#" comments, one white-space byte, then rows of R, G, B.
void ReadPpm(Bytes file, TBitmap& picture, const ProgressSpan& progress) {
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
        progress.Step(y + 1, picture.Height());
    }
}

void ReadEpsFile(Bytes file, const ReadRequest& request, TBitmap& picture) {
    const EpsSections sections = SplitEpsFile(file);
    const std::optional<EpsBoundingBox> box = FindBoundingBox(sections.postScript);
    if (!box) throw EInvalidGraphic("The file has no %%BoundingBox of some size.");
    const std::int64_t width = box->right - box->left, height = box->top - box->bottom;
    CheckPictureSize(width, height);

    const RenderFolder folder;
    const std::string input = folder.File("input.eps"), rendered = folder.File("page.ppm");
    WriteFile(input, sections.postScript);
    const std::string program = GhostscriptProgram();
    const double seconds = SecondsAllowed();
    const std::uint64_t pageBytes = kPpmHeaderBytes + 3 * std::uint64_t(width) * std::uint64_t(height);
    ChildProcessSettings confined;
    confined.workingFolder = folder.Path();
    confined.environment = {"PATH=" + SearchPath(), "TMPDIR=" + folder.File("tmp")};
    confined.fileBytes = pageBytes;
    confined.memoryBytes = kGhostscriptMemoryBytes;
    confined.cpuSeconds = std::uint64_t(std::ceil(seconds)) + 1;
    confined.stop = request.stop;
    // The render is most of the work: its start and its end are reported, then the rows of its picture.
    constexpr int kRenderStart = 5, kRenderEnd = 90;
    request.progress.Step(kRenderStart, 100);
    const ChildProcessResult result = RunChildProcess(
        {program, "-dSAFER", "-dBATCH", "-dNOPAUSE", "-dQUIET", "-dFIXEDMEDIA", "-sBandListStorage=memory",
         "-r72", "-g" + std::to_string(width) + "x" + std::to_string(height), "-sDEVICE=ppmraw",
         "-sOutputFile=" + rendered, "-c",
         "<< /BeginPage { 0 gt { //quit } if } >> setpagedevice " + std::to_string(-box->left) + " " +
             std::to_string(-box->bottom) + " translate",
         "-f", input, "-c", "showpage"},
        std::chrono::milliseconds(std::llround(seconds * 1000)), kMessageBytesKept, confined);
    if (result.stopped) throw EStopped("The reading was stopped.");
    if (result.startError != 0) {
        if (!sections.tiffPreview.empty())
            return TiffCodec().read(sections.tiffPreview, {0, request.progress}, picture);
        throw EInvalidGraphic("Ghostscript (" + program +
                              ") is needed to show EPS files, and it could not be run: " +
                              std::strerror(result.startError) + ".");
    }
    request.progress.Step(kRenderEnd, 100);
    const std::vector<std::uint8_t> ppm = ReadStart(rendered, pageBytes);
    try {
        return ReadPpm(ppm, picture, request.progress.Part(kRenderEnd, 100));
    } catch (const EInvalidGraphic&) {
        // Without a whole page, the broken picture of a run that went well says what went wrong.
        if (!result.timedOut && result.exitStatus == 0 && !ppm.empty()) throw;
    }
    if (result.timedOut) {
        char shown[32];
        std::snprintf(shown, sizeof shown, "%g", seconds);
        throw EInvalidGraphic(std::string("Ghostscript was stopped after ") + shown +
                              " s without finishing.");
    }
    throw EInvalidGraphic("Ghostscript could not render the file: " + FirstLineOf(result.output));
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
        request.progress.Step(y + 1, picture.Height());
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
    static const ImageCodec codec{{TImageFileFormat::Eps, "EPS", {".eps"}}, IsEps, ReadEpsFile, WriteEpsFile};
    return codec;
}

}  // namespace pixmerge::codecs
