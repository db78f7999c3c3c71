#include "eps_header.h"

#include "engine/errors.h"
#include "engine/little_endian.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

namespace pixmerge::codecs {

namespace {

// Mark, then offset and length of the PostScript, a WMF preview and a TIFF preview, then a checksum.
constexpr std::size_t kDosHeaderSize = 30;
constexpr std::size_t kPostScriptField = 4;
constexpr std::size_t kTiffPreviewField = 20;

// Edges beyond this many points (about 3.5 km) are not believed.
constexpr double kFarthestEdge = 1e7;

// The part of the file that the offset and length fields at field name; empty for length 0.
Bytes Section(Bytes file, std::size_t field, const std::string& name) {
    const std::uint32_t offset = Get32LE(file.data() + field), length = Get32LE(file.data() + field + 4);
    if (length == 0) return {};
    if (offset > file.size() || length > file.size() - offset)
        throw EInvalidGraphic("The DOS EPS header places the " + name + " (" + std::to_string(length) +
                              " bytes at offset " + std::to_string(offset) + ") outside the file of " +
                              std::to_string(file.size()) + " bytes.");
    return file.subspan(offset, length);
}

// Lines of text ending in CR, LF or CR LF.
class LineReader {
public:
    explicit LineReader(Bytes text) : text_(reinterpret_cast<const char*>(text.data()), text.size()) {}

    bool Next(std::string_view& line) {
        if (position_ >= text_.size()) return false;
        const std::size_t end = std::min(text_.find_first_of("\r\n", position_), text_.size());
        line = text_.substr(position_, end - position_);
        position_ = end;
        if (position_ < text_.size() && text_[position_] == '\r') ++position_;
        if (position_ < text_.size() && text_[position_] == '\n') ++position_;
        return true;
    }

private:
    std::string_view text_;
    std::size_t position_ = 0;
};

// Header comments are lines "%X", X printable and not a space.
bool IsHeaderComment(std::string_view line) {
    return line.size() >= 2 && line[0] == '%' && line[1] > ' ' && line[1] < 127;
}

// The value of the comment "name value" that the line holds, without surrounding blanks.
std::optional<std::string_view> CommentValue(std::string_view line, std::string_view name) {
    if (!line.starts_with(name)) return std::nullopt;
    std::string_view value = line.substr(name.size());
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
        value.remove_prefix(1);
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t'))
        value.remove_suffix(1);
    return value;
}

// Four numbers, widened to whole points; nothing unless they make a box of some area.
std::optional<EpsBoundingBox> ParseBox(std::string_view value) {
    double edges[4];
    const char* p = value.data();
    const char* end = p + value.size();
    for (double& edge : edges) {
        while (p < end && (*p == ' ' || *p == '\t'))
            ++p;
        const auto [next, error] = std::from_chars(p, end, edge);
        if (error != std::errc() || !std::isfinite(edge) || std::abs(edge) > kFarthestEdge)
            return std::nullopt;
        p = next;
    }
    const EpsBoundingBox box{std::int64_t(std::floor(edges[0])), std::int64_t(std::floor(edges[1])),
                             std::int64_t(std::ceil(edges[2])), std::int64_t(std::ceil(edges[3]))};
    if (box.right <= box.left || box.top <= box.bottom) return std::nullopt;
    return box;
}

constexpr std::string_view kBoundingBox = "%%BoundingBox:";
constexpr std::string_view kHiResBoundingBox = "%%HiResBoundingBox:";
constexpr std::string_view kAtEnd = "(atend)";

}  // namespace

bool HasDosEpsHeader(Bytes file) {
    return file.size() >= 4 && file[0] == 0xC5 && file[1] == 0xD0 && file[2] == 0xD3 && file[3] == 0xC6;
}

EpsSections SplitEpsFile(Bytes file) {
    if (!HasDosEpsHeader(file)) return {file, {}};
    if (file.size() < kDosHeaderSize) throw EInvalidGraphic("The file is shorter than a DOS EPS header.");
    const Bytes postScript = Section(file, kPostScriptField, "PostScript");
    if (postScript.empty()) throw EInvalidGraphic("The DOS EPS file holds no PostScript.");
    return {postScript, Section(file, kTiffPreviewField, "TIFF preview")};
}

std::optional<EpsBoundingBox> FindBoundingBox(Bytes postScript) {
    std::optional<std::string_view> box, hiResBox;
    LineReader lines(postScript);
    std::string_view line;
    while (lines.Next(line) && IsHeaderComment(line) && !line.starts_with("%%EndComments")) {
        if (!box) box = CommentValue(line, kBoundingBox);
        if (!hiResBox) hiResBox = CommentValue(line, kHiResBoundingBox);
    }
    if (box == kAtEnd || hiResBox == kAtEnd) {
        // The comments after the last %%Trailer give them; the last of each counts.
        std::optional<std::string_view> trailerBox, trailerHiResBox;
        bool inTrailer = false;
        while (lines.Next(line)) {
            if (line.starts_with("%%Trailer")) {
                inTrailer = true;
                trailerBox = trailerHiResBox = std::nullopt;
            } else if (inTrailer) {
                if (const auto value = CommentValue(line, kBoundingBox)) trailerBox = value;
                if (const auto value = CommentValue(line, kHiResBoundingBox)) trailerHiResBox = value;
            }
        }
        if (box == kAtEnd) box = trailerBox;
        if (hiResBox == kAtEnd) hiResBox = trailerHiResBox;
    }
    if (box)
        if (const std::optional<EpsBoundingBox> parsed = ParseBox(*box)) return parsed;
    if (hiResBox) return ParseBox(*hiResBox);
    return std::nullopt;
}

void ReadTiffPreview(Bytes file, TBitmap& picture) {
    const Bytes preview = SplitEpsFile(file).tiffPreview;
    if (preview.empty()) throw EInvalidGraphic("The file has no TIFF preview.");
    TiffCodec().read(preview, {}, picture);
}

}  // namespace pixmerge::codecs
