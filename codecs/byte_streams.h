#pragma once
// Standard streams over bytes in memory, for code that reads or writes streams:
// reading from a file's bytes without copying them, writing onto a byte vector.

#include <cstdint>
#include <istream>
#include <ostream>
#include <span>
#include <streambuf>
#include <vector>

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

class ByteOutputBuffer : public std::streambuf {
public:
    explicit ByteOutputBuffer(std::vector<std::uint8_t>& out) : out_(out) {}

protected:
    int_type overflow(int_type c) override {
        if (c != traits_type::eof()) out_.push_back(std::uint8_t(c));
        return traits_type::not_eof(c);
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        out_.insert(out_.end(), reinterpret_cast<const std::uint8_t*>(s),
                    reinterpret_cast<const std::uint8_t*>(s) + n);
        return n;
    }

private:
    std::vector<std::uint8_t>& out_;
};

class ByteOutputStream : private ByteOutputBuffer, public std::ostream {
public:
    explicit ByteOutputStream(std::vector<std::uint8_t>& out)
        : ByteOutputBuffer(out), std::ostream(static_cast<ByteOutputBuffer*>(this)) {}
};

}  // namespace pixmerge::codecs
