#include "file_io.h"

#include "errors.h"
#include "stop_cleanup.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <new>
#include <optional>
#include <random>
#include <system_error>

namespace pixmerge {

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kBufferBytes = std::size_t(1) << 20;

std::string Quoted(const std::string& path) {
    return "\"" + path + "\"";
}

// "a FIFO", "a folder", ... for a file that is not a regular file.
std::string KindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a plain file";
}

std::string NotRegular(mode_t mode) {
    return "it is " + KindOf(mode) + ", not a regular file.";
}

std::optional<std::pair<std::uint64_t, std::uint64_t>> FileIdentity(const std::string& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) return std::nullopt;
    return std::pair<std::uint64_t, std::uint64_t>{status.st_dev, status.st_ino};
}

}  // namespace

// ---- TFileSet -----------------------------------------------------------------

TFileSet::TFileSet(const std::vector<std::string>& paths) {
    for (const std::string& path : paths)
        if (const auto identity = FileIdentity(path)) files_.insert(*identity);
}

bool TFileSet::Contains(const std::string& path) const {
    const auto identity = FileIdentity(path);
    return identity && files_.contains(*identity);
}

// ---- TFileDescriptor ----------------------------------------------------------

TFileDescriptor::~TFileDescriptor() {
    Close();
}

TFileDescriptor& TFileDescriptor::operator=(TFileDescriptor&& other) noexcept {
    if (this != &other) {
        Close();
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

int TFileDescriptor::Close() {
    if (fd_ < 0) return 0;
    const int result = ::close(fd_);
    fd_ = -1;
    // After EINTR Linux has closed the descriptor all the same.
    return result == 0 || errno == EINTR ? 0 : errno;
}

// ---- Reading ------------------------------------------------------------------

TInputFile OpenInputFile(const std::string& path) {
    // O_NONBLOCK: opening a FIFO for reading would wait for a writer.
    TFileDescriptor descriptor(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!descriptor) {
        const int error = errno;
        struct stat info {};
        // A socket cannot be opened at all (ENXIO): say what it is instead.
        if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode))
            throw EInvalidGraphic("Cannot read " + Quoted(path) + ": " + NotRegular(info.st_mode));
        throw EInvalidGraphic("Cannot open file " + Quoted(path) + ": " + std::strerror(error));
    }
    struct stat info {};
    if (::fstat(descriptor.Get(), &info) != 0)
        throw EInvalidGraphic("Cannot read file " + Quoted(path) + ": " + std::strerror(errno));
    if (!S_ISREG(info.st_mode))
        throw EInvalidGraphic("Cannot read " + Quoted(path) + ": " + NotRegular(info.st_mode));
    // A regular file never blocks; reads go back to the ordinary mode all the same.
    const int flags = ::fcntl(descriptor.Get(), F_GETFL);
    if (flags >= 0) ::fcntl(descriptor.Get(), F_SETFL, flags & ~O_NONBLOCK);
    return {std::move(descriptor), std::uint64_t(info.st_size)};
}

// ---- TFileBuffer ----------------------------------------------------------------

TFileBuffer::TFileBuffer(int fd) : fd_(fd), buffer_(new char[kBufferBytes]) {}

TFileBuffer::~TFileBuffer() {
    WritePending();
}

bool TFileBuffer::Failed() {
    if (error_ == 0) error_ = errno != 0 ? errno : EIO;
    return false;
}

bool TFileBuffer::WriteAll(const char* bytes, std::size_t count) {
    while (count > 0) {
        const ssize_t written = ::write(fd_, bytes, count);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return Failed();
        bytes += written;
        count -= std::size_t(written);
    }
    return true;
}

bool TFileBuffer::WritePending() {
    if (!pbase()) return true;
    const bool written = WriteAll(pbase(), std::size_t(pptr() - pbase()));
    setp(nullptr, nullptr);
    return written;
}

bool TFileBuffer::DropReadAhead() {
    const off_t unread = egptr() - gptr();
    setg(nullptr, nullptr, nullptr);
    return unread == 0 || ::lseek(fd_, -unread, SEEK_CUR) >= 0 || Failed();
}

TFileBuffer::int_type TFileBuffer::underflow() {
    if (!WritePending()) return traits_type::eof();
    ssize_t count;
    do
        count = ::read(fd_, buffer_.get(), kBufferBytes);
    while (count < 0 && errno == EINTR);
    if (count < 0) Failed();
    if (count <= 0) {
        setg(nullptr, nullptr, nullptr);
        return traits_type::eof();
    }
    setg(buffer_.get(), buffer_.get(), buffer_.get() + count);
    return traits_type::to_int_type(*gptr());
}

TFileBuffer::int_type TFileBuffer::overflow(int_type c) {
    if (!DropReadAhead() || !WritePending()) return traits_type::eof();
    setp(buffer_.get(), buffer_.get() + kBufferBytes);
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
    }
    return traits_type::not_eof(c);
}

std::streamsize TFileBuffer::xsputn(const char* bytes, std::streamsize count) {
    // What fits goes into the buffer; more than a buffer's worth goes straight to the file.
    if (pbase() && count <= epptr() - pptr()) {
        std::memcpy(pptr(), bytes, std::size_t(count));
        pbump(int(count));
        return count;
    }
    if (std::size_t(count) < kBufferBytes) return std::streambuf::xsputn(bytes, count);
    if (!DropReadAhead() || !WritePending() || !WriteAll(bytes, std::size_t(count))) return 0;
    return count;
}

TFileBuffer::pos_type TFileBuffer::seekoff(off_type offset, std::ios_base::seekdir dir,
                                           std::ios_base::openmode) {
    const off_type unread = egptr() - gptr(), unwritten = pbase() ? pptr() - pbase() : 0;
    if (dir == std::ios_base::cur && offset == 0) {  // where we are: nothing moves
        const off_t at = ::lseek(fd_, 0, SEEK_CUR);
        if (at < 0) return Failed(), pos_type(off_type(-1));
        return pos_type(at - unread + unwritten);
    }
    if (!WritePending()) return pos_type(off_type(-1));
    setg(nullptr, nullptr, nullptr);
    off_t at;
    if (dir == std::ios_base::cur) {
        // The descriptor stands past what was read ahead.
        at = ::lseek(fd_, offset - unread, SEEK_CUR);
    } else {
        at = ::lseek(fd_, offset, dir == std::ios_base::beg ? SEEK_SET : SEEK_END);
    }
    if (at < 0) return Failed(), pos_type(off_type(-1));
    return pos_type(at);
}

TFileBuffer::pos_type TFileBuffer::seekpos(pos_type position, std::ios_base::openmode mode) {
    return seekoff(off_type(position), std::ios_base::beg, mode);
}

int TFileBuffer::sync() {
    return WritePending() ? 0 : -1;
}

// ---- Writing ------------------------------------------------------------------

namespace {

[[noreturn]] void Reason(int error) {
    throw EInvalidGraphic(std::strerror(error));
}

// A link that the kernel's protected_symlinks would not follow for an ordinary
// open: one in a sticky folder that everyone may write (as /tmp), owned neither
// by this user nor by the folder's owner. Another user may have planted it there
// to have our file written over one of ours.
void RefuseLinkPlantedByAnotherUser(const fs::path& link, const struct stat& linkInfo) {
    const fs::path parent = link.has_parent_path() ? link.parent_path() : fs::path(".");
    struct stat folder {};
    if (::stat(parent.c_str(), &folder) != 0) Reason(errno);
    const bool shared = (folder.st_mode & S_ISVTX) && (folder.st_mode & S_IWOTH);
    if (shared && linkInfo.st_uid != ::geteuid() && linkInfo.st_uid != folder.st_uid)
        throw EInvalidGraphic("the symbolic link " + Quoted(link.string()) +
                              " belongs to another user in the shared folder " + Quoted(parent.string()) +
                              ", so it is not followed.");
}

// The path with symbolic links followed, link after link, to what they name
// (which need not exist). A relative link is relative to its own folder.
fs::path FollowLinks(const fs::path& path) {
    fs::path current = path;
    for (int hop = 0; hop < 40; ++hop) {
        struct stat info {};
        if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return current;
        RefuseLinkPlantedByAnotherUser(current, info);
        std::error_code error;
        const fs::path target = fs::read_symlink(current, error);
        if (error) throw EInvalidGraphic(error.message());
        current = target.is_absolute() ? target : current.parent_path() / target;
    }
    throw EInvalidGraphic(std::strerror(ELOOP));
}

// Six random letters or digits.
std::string RandomSuffix() {
    static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device random;
    std::string suffix;
    for (int i = 0; i < 6; ++i)
        suffix += kLetters[random() % (sizeof kLetters - 1)];
    return suffix;
}

// A new hidden file ".pixmerge-XXXXXX" beside target, registered for removal on
// a stop before it exists, so that no moment of its life is left uncovered. Its
// name is short whatever the target's, so it fits wherever the target's name does.
struct NewFile {
    std::string path;
    TFileDescriptor descriptor;
    std::optional<RemovedWhenStopped> removedWhenStopped;
};

void CreateBeside(const fs::path& target, mode_t mode, NewFile& file) {
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    const std::string prefix = (folder / ".pixmerge-").string();
    for (int attempt = 0;; ++attempt) {
        file.path = prefix + RandomSuffix();
        file.removedWhenStopped.emplace(file.path);
        file.descriptor =
            TFileDescriptor(::open(file.path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode));
        if (file.descriptor) return;
        const int error = errno;
        file.removedWhenStopped.reset();
        if (error != EEXIST || attempt == 99) throw EInvalidGraphic(std::strerror(error));
    }
}

// Syncs a folder's entries (a rename in it) to the disk; a failure changes nothing the user can mend.
void SyncFolder(const fs::path& folder) {
    const TFileDescriptor descriptor(
        ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (descriptor) ::fsync(descriptor.Get());
}

}  // namespace

void WriteFileReplacing(const std::string& path, const std::function<void(std::iostream&)>& write,
                        std::string_view kind) {
    const std::string failure =
        "Cannot write file " + Quoted(path) + (kind.empty() ? "" : " as " + std::string(kind)) + ": ";
    NewFile file;
    try {
        const fs::path target = FollowLinks(path);
        struct stat old {};
        const bool replacing = ::lstat(target.c_str(), &old) == 0;
        if (!replacing && errno != ENOENT) Reason(errno);
        if (replacing) {
            if (!S_ISREG(old.st_mode)) throw EInvalidGraphic(NotRegular(old.st_mode));
            if (::access(target.c_str(), W_OK) != 0) Reason(errno);
            // root may write anything; a file without any write bit is meant to stay.
            if ((old.st_mode & 0222) == 0) throw EInvalidGraphic("the file is read-only.");
        }
        // A new file gets the usual permissions, the umask applied by the system itself;
        // a replacing one stays private until it has the old file's.
        CreateBeside(target, replacing ? 0600 : 0666, file);
        const int fd = file.descriptor.Get();
        if (replacing) {
            (void)!::fchown(fd, old.st_uid, old.st_gid);  // only root may give a file away
            if (::fchmod(fd, old.st_mode & 0777) != 0) Reason(errno);
        }
        {
            TFileStream stream(fd);
            try {
                write(stream);
            } catch (const std::exception&) {
                // A writer that gave up because the file could not be written: the system's reason.
                if (stream.Error()) Reason(stream.Error());
                throw;
            }
            stream.flush();
            if (!stream)
                throw EInvalidGraphic(stream.Error() ? std::strerror(stream.Error())
                                                     : "the file could not be written completely.");
        }
        if (::fsync(fd) != 0) Reason(errno);
        if (const int error = file.descriptor.Close()) Reason(error);
        if (::rename(file.path.c_str(), target.c_str()) != 0) Reason(errno);
        file.removedWhenStopped.reset();
        SyncFolder(target.parent_path());
    } catch (...) {
        if (file.removedWhenStopped) {
            file.descriptor.Close();
            ::unlink(file.path.c_str());
            file.removedWhenStopped.reset();
        }
        try {
            throw;
        } catch (const EOutOfResources& error) {
            throw EOutOfResources(failure + error.what());
        } catch (const std::bad_alloc&) {
            throw EOutOfResources(failure + "there is not enough memory.");
        } catch (const std::exception& error) {
            throw EInvalidGraphic(failure + error.what());
        }
    }
}

}  // namespace pixmerge
