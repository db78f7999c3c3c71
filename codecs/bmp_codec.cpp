// BMP through the engine's reader and writer.

#include "byte_streams.h"
#include "image_codec.h"

#include "engine/bmp_file.h"

namespace pixmerge::codecs {

namespace {

bool IsBmp(Bytes head) {
    // "BM", or an OS/2 bitmap array "BA".
    return head.size() >= 2 && head[0] == 'B' && (head[1] == 'M' || head[1] == 'A');
}

// The engine's reader and writer count rows; the span turns them into percentages.
BmpRowsDone RowsDoneOf(const ProgressSpan& progress) {
    return [progress](int done, int rows) { progress.Step(done, rows); };
}

void ReadBmpFile(Bytes file, const ReadRequest& request, TBitmap& picture) {
    ByteInputStream stream(file);
    ReadBmp(stream, picture, RowsDoneOf(request.progress));
}

void WriteBmpFile(const TBitmap& picture, const WriteRequest& request, std::iostream& out) {
    WriteBmp(out, picture, RowsDoneOf(request.progress));
}

}  // namespace

const ImageCodec& BmpCodec() {
    static const ImageCodec codec{{TImageFileFormat::Bmp, "BMP", {".bmp"}}, IsBmp, ReadBmpFile, WriteBmpFile};
    return codec;
}

}  // namespace pixmerge::codecs
