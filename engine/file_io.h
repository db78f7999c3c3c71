#pragma once
// The picture files the program reads and writes, opened one way everywhere.
//
// Reading: OpenInputFile opens a file without blocking and takes only a regular
// file. A FIFO would otherwise hang the program in its open or its first read,
// a device could be read for ever, and a folder has no bytes to read; each of
// them gets a message naming the file instead. Every reader opens its file here.
//
// Writing: WriteFileReplacing writes a new file beside the target and renames it
// over the target once it is complete (see there).
//
// Telling files apart: TFileSet knows a file under any of its names.
//
// Failures raise EInvalidGraphic (EOutOfResources when memory runs out) with a
// message that names the file as the caller gave it.

#include <cstdint>
#include <functional>
#include <iostream>
#include <locale>
#include <memory>
#include <set>
#include <streambuf>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pixmerge {

// An open file descriptor, closed with this object.
class TFileDescriptor {
public:
    TFileDescriptor() = default;
    explicit TFileDescriptor(int fd) : fd_(fd) {}
    ~TFileDescriptor();
    TFileDescriptor(TFileDescriptor&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    TFileDescriptor& operator=(TFileDescriptor&& other) noexcept;
    TFileDescriptor(const TFileDescriptor&) = delete;
    TFileDescriptor& operator=(const TFileDescriptor&) = delete;

    int Get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    // Closes now; 0, or the errno of a failed close (which can report a failed write).
    int Close();

private:
    int fd_ = -1;
};

// A regular file open for reading, and its size when it was opened.
struct TInputFile {
    TFileDescriptor descriptor;
    std::uint64_t size = 0;
};

// Opens a regular file for reading. Anything else (a FIFO, a device, a socket, a
// folder) raises EInvalidGraphic "Cannot read "<path>": it is a FIFO, not a
// regular file." without waiting for anything.
TInputFile OpenInputFile(const std::string& path);

// A buffered stream over an open descriptor (not owned) that reads, writes and
// seeks; reading and writing share one position, as in the file itself. A failed
// call sets the stream's badbit, and Error() keeps its errno (0 when none failed).
class TFileBuffer : public std::streambuf {
public:
    explicit TFileBuffer(int fd);
    ~TFileBuffer() override;
    TFileBuffer(const TFileBuffer&) = delete;
    TFileBuffer& operator=(const TFileBuffer&) = delete;

    int Error() const { return error_; }

protected:
    int_type underflow() override;
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* bytes, std::streamsize count) override;
    pos_type seekoff(off_type offset, std::ios_base::seekdir dir, std::ios_base::openmode) override;
    pos_type seekpos(pos_type position, std::ios_base::openmode mode) override;
    int sync() override;

private:
    bool WriteAll(const char* bytes, std::size_t count);
    bool WritePending();   // writes out the put area and leaves none
    bool DropReadAhead();  // moves the descriptor back to the reading position and leaves no get area
    bool Failed();         // keeps the first errno; false

    int fd_;
    std::unique_ptr<char[]> buffer_;
    int error_ = 0;
};

// The buffer lives in a base of its own, so that it is made before the stream that uses it.
struct TFileBufferHolder {
    explicit TFileBufferHolder(int fd) : buffer(fd) {}
    TFileBuffer buffer;
};

class TFileStream : private TFileBufferHolder, public std::iostream {
public:
    // Numbers are written in the classic form whatever the program's locale.
    explicit TFileStream(int fd) : TFileBufferHolder(fd), std::iostream(&buffer) {
        imbue(std::locale::classic());
    }
    int Error() const { return buffer.Error(); }
};

// The files some paths name, as the system tells files apart (its device and
// inode, which std::filesystem::equivalent compares): a path finds a file of
// the set under another spelling, through a symbolic link or a linked folder,
// or by another hard link. Symbolic links are followed. A path that names no
// file (not yet written, or unreadable) is left out and is never found.
class TFileSet {
public:
    explicit TFileSet(const std::vector<std::string>& paths);
    bool Contains(const std::string& path) const;

private:
    std::set<std::pair<std::uint64_t, std::uint64_t>> files_;
};

// Writes the file at path through a new file beside it, renamed over it once
// write has succeeded, so that a failed or interrupted write leaves the old file
// as it was:
// - a symbolic link is followed (link after link) and the file it names is
//   replaced; the link stays. A link that the kernel's protected_symlinks would
//   not follow (in a sticky folder everyone may write, owned by another user than
//   this one and the folder's owner) is refused;
// - the file is replaced by another one: its other hard links keep the old content;
// - only a regular file is replaced, and only one the user may write: a device,
//   a FIFO, a folder, a file without write permission or without any write bit
//   (which root could otherwise write) is refused;
// - the new file keeps the old one's permission bits and, where it may, its
//   owner and group; a new file gets the usual permissions (0666 less the umask);
// - the new file is synced to the disk before the rename, and the folder after it;
// - while it exists, the new file is removed if the program is stopped by a signal.
// write gets the new file open for reading and writing at its start; what it
// throws is raised again as EInvalidGraphic "Cannot write file "<path>"[ as
// <kind>]: <its message>" (EOutOfResources when memory ran out).
void WriteFileReplacing(const std::string& path, const std::function<void(std::iostream&)>& write,
                        std::string_view kind = {});

}  // namespace pixmerge
