#pragma once
// Standard streams and bytes in memory: reading a file's bytes as a stream
// without copying them, and writing bytes made in memory to a stream.

#include <cstdint>
#include <istream>
#include <ostream>
#include <span>
#include <streambuf>

namespace pixmerge::codecs {

class ByteInputBuffer : public std::streambuf {
public:
    explicit ByteInputBuffer(std::span<const std::uint8_t> bytes) {
        char* begin = const_cast<char*>(reinterpret_cast<const char*>(bytes.data()));
        setg(begin, begin, begin + bytes.size());
    }

protected:
    pos_type seekoff(off_type offset, std::ios_base::seekdir dir, std::ios_base::openmode) override {
        const off_type base = dir == std::ios_base::beg   ? 0
                              : dir == std::ios_base::cur ? gptr() - eback()
                                                          : egptr() - eback();
        return seekpos(pos_type(base + offset), std::ios_base::in);
    }
    pos_type seekpos(pos_type position, std::ios_base::openmode) override {
        if (position < 0 || position > egptr() - eback()) return pos_type(off_type(-1));
        setg(eback(), eback() + off_type(position), egptr());
        return position;
    }
};

class ByteInputStream : private ByteInputBuffer, public std::istream {
public:
    explicit ByteInputStream(std::span<const std::uint8_t> bytes)
        : ByteInputBuffer(bytes), std::istream(static_cast<ByteInputBuffer*>(this)) {}
};

// Writes bytes made in memory (a header, a row) to a stream; the stream keeps any failure.
inline void PutBytes(std::ostream& out, std::span<const std::uint8_t> bytes) {
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

}  // namespace pixmerge::codecs
