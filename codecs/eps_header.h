#pragma once
// The parts of an EPS file that are read from its bytes alone, without
// rendering: the DOS binary header that wraps the PostScript and a TIFF
// preview, the bounding box of the DSC comments, and the preview's picture.
// Each takes any bytes and raises EInvalidGraphic for what it cannot use.

#include "image_codec.h"

#include <cstdint>
#include <optional>

namespace pixmerge::codecs {

// Whether the bytes start with the DOS EPS mark C5 D0 D3 C6.
bool HasDosEpsHeader(Bytes file);

struct EpsSections {
    Bytes postScript;
    Bytes tiffPreview;  // empty when the file has none
};

// A DOS EPS file's sections, each checked to lie inside the file; any other
// file is PostScript only.
EpsSections SplitEpsFile(Bytes file);

// A bounding box in whole points: left, bottom, right and top edges.
struct EpsBoundingBox {
    std::int64_t left = 0;
    std::int64_t bottom = 0;
    std::int64_t right = 0;
    std::int64_t top = 0;
};

// The box of the header's %%BoundingBox comment, or with "(atend)" of the last
// one after the last %%Trailer, or failing those the %%HiResBoundingBox, each
// widened to whole points; nothing when none of them gives a box of some area.
std::optional<EpsBoundingBox> FindBoundingBox(Bytes postScript);

// The TIFF preview of a DOS EPS file, decoded.
void ReadTiffPreview(Bytes file, TBitmap& picture);

}  // namespace pixmerge::codecs
