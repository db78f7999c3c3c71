// Opening the files the program reads, and replacing the files it writes: only
// regular files, without blocking, keeping what the old file was.

#include "engine/file_io.h"
#include "engine/errors.h"
#include "engine/fc_bitmap.h"
#include "engine/stop_cleanup.h"

#include "tests/support/scratch_folder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <ostream>
#include <string>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace pixmerge {
namespace {

namespace fs = std::filesystem;
using test::ScratchFolder;

// Reads the whole file as bytes; a file that cannot be opened gives an empty string.
std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void Put(const std::string& path, const std::string& text) {
    // Creates the file or cuts it to nothing before writing, so each call leaves exactly the given
    // text.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// Uses lstat, so for a symbolic link it reports the link's own mode. The mask 07777 drops the
// file-type bits and keeps the permission, set-user, set-group and sticky bits. If lstat fails,
// the expectation fails and the zeroed record gives 0.
mode_t PermissionsOf(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

// The message of the exception the call raises, or "" when it raises none.
template <typename Exception>
std::string MessageOf(const std::function<void()>& call) {
    // Only the named exception type is caught. Any other exception passes on and fails the test,
    // so a wrong exception type cannot pass as "no message".
    try {
        call();
    } catch (const Exception& error) {
        return error.what();
    }
    return "";
}

void WriteText(const std::string& path, const std::string& text) {
    // Goes through the real replacing path with a writer that only puts the text, so each test
    // checks WriteFileReplacing and not its own output code.
    WriteFileReplacing(path, [&](std::ostream& out) { out << text; });
}

// ---- Reading ------------------------------------------------------------------

struct NotRegularCase {
    // Also used as the test's name suffix, by PrintTo and the name generator below.
    const char* name;
    const char* kind;                              // in the message
    std::function<bool(const std::string&)> make;  // false when this machine cannot make one
};

// Lets gtest print a case by its name instead of dumping the struct's bytes.
void PrintTo(const NotRegularCase& c, std::ostream* os) {
    *os << c.name;
}

bool MakeSocket(const std::string& path) {
    // Binding a Unix socket to a path is what creates the socket file there. A socket that failed
    // to open is reported as "cannot make one".
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sun_path needs room for the path and a terminating zero, hence >=. Because address was
    // zeroed, copying only the path's characters leaves it terminated.
    if (fd < 0 || path.size() >= sizeof address.sun_path) return false;
    path.copy(address.sun_path, path.size());
    // The struct's full size is passed. The zero tail after the copied path ends the name.
    const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);  // the socket file stays
    // True only when the file now exists as a socket. False makes the test skip instead of fail.
    return bound;
}

// Each maker returns false when the node could not be made, for example without the privilege
// mknod needs for a device. The test then skips that kind. create_directory also returns false
// when the path already exists.
const NotRegularCase kNotRegular[] = {
    {"fifo", "a FIFO", [](const std::string& path) { return ::mkfifo(path.c_str(), 0644) == 0; }},
    {"folder", "a folder", [](const std::string& path) { return fs::create_directory(path); }},
    {"device", "a character device",
     [](const std::string& path) { return ::mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0; }},
    {"socket", "a socket", MakeSocket},
};

class NotRegularFileTest : public ::testing::TestWithParam<NotRegularCase> {};

// A FIFO without a writer would block the open and the read for ever; the test
// program would hang here rather than fail.
TEST_P(NotRegularFileTest, IsRefusedForReadingWithoutWaiting) {
    const ScratchFolder folder;
    // The .bmp ending checks that a picture-like name does not make a non-regular file acceptable.
    const std::string path = folder.File(std::string(GetParam().name) + ".bmp");
    // The skip comes before any check, so a machine that cannot make the node reports it as
    // skipped, not passed.
    if (!GetParam().make(path)) GTEST_SKIP() << "cannot make a " << GetParam().name << " here";
    const std::string expected =
        "Cannot read \"" + path + "\": it is " + GetParam().kind + ", not a regular file.";
    // Both the plain opener and the bitmap loader must give the same message. Any other exception
    // type escapes MessageOf and fails the test.
    EXPECT_EQ(MessageOf<EInvalidGraphic>([&] { OpenInputFile(path); }), expected);
    TfcBitmap bitmap;
    EXPECT_EQ(MessageOf<EInvalidGraphic>([&] { bitmap.LoadFromFile(path); }), expected);
}

// Whatever stands at the target stays as it was: a device or a FIFO is not
// replaced by a regular file.
TEST_P(NotRegularFileTest, IsNotReplaced) {
    const ScratchFolder folder;
    // The path gets no picture ending here: the refusal depends on the node's kind, not its name.
    const std::string path = folder.File(GetParam().name);
    if (!GetParam().make(path)) GTEST_SKIP() << "cannot make a " << GetParam().name << " here";
    // symlink_status does not follow links, so the kind compared is the node's own.
    const fs::file_type before = fs::symlink_status(path).type();
    EXPECT_EQ(MessageOf<EInvalidGraphic>([&] { WriteText(path, "new"); }),
              "Cannot write file \"" + path + "\": it is " + GetParam().kind + ", not a regular file.");
    EXPECT_EQ(fs::symlink_status(path).type(), before);
    // Exactly one entry means no temporary file was left beside the refused target.
    EXPECT_EQ(folder.Entries().size(), 1u);
}

// Test names end in the case name, such as .../fifo, instead of a number.
INSTANTIATE_TEST_SUITE_P(Kinds, NotRegularFileTest, ::testing::ValuesIn(kNotRegular),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(OpenInputFile, OpensARegularFileWithItsSize) {
    const ScratchFolder folder;
    const std::string path = folder.File("plain.bin");
    Put(path, "twelve bytes");
    // "twelve bytes" is 12 characters, so size must be 12. The size comes with the open, not from
    // reading the stream.
    const TInputFile file = OpenInputFile(path);
    EXPECT_EQ(file.size, 12u);
    // The stream reads through the descriptor the open returned.
    TFileStream stream(file.descriptor.Get());
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(stream), {}), "twelve bytes");
    // A missing file is refused with a message that names it. Only the name is checked, not the
    // wording.
    EXPECT_NE(
        MessageOf<EInvalidGraphic>([&] { OpenInputFile(folder.File("missing.bmp")); }).find("missing.bmp"),
        std::string::npos);
}

// Reading and writing share one position, as in the file.
TEST(TFileStream, ReadsWritesAndSeeksInOneFile) {
    const ScratchFolder folder;
    const std::string path = folder.File("stream.bin");
    Put(path, "");
    // O_RDWR on the emptied file, so one descriptor serves both reading and writing.
    TFileDescriptor descriptor(::open(path.c_str(), O_RDWR));
    ASSERT_TRUE(descriptor);
    TFileStream stream(descriptor.Get());
    stream << "0123456789";
    // After ten characters the shared position is 10.
    EXPECT_EQ(stream.tellp(), 10);
    // Reading from 2 takes "234" and leaves the shared position at 5.
    stream.seekg(2);
    char read[3] = {};
    stream.read(read, 3);
    EXPECT_EQ(std::string(read, 3), "234");
    stream << "xy";  // at 5, where reading stopped
    // Moving to the end before writing "!": "01234xy789" is 10 bytes, so "!" lands at offset 10.
    stream.seekp(0, std::ios::end);
    stream << "!";
    stream.flush();
    EXPECT_TRUE(stream);
    EXPECT_EQ(Contents(path), "01234xy789!");
    // Error() holds the system's error number; 0 means no write failed.
    EXPECT_EQ(stream.Error(), 0);
}

TEST(TFileStream, AFailedWriteKeepsTheSystemsReason) {
    const ScratchFolder folder;
    const std::string path = folder.File("read-only.bin");
    Put(path, "old");
    // Opened read-only, so every write on this descriptor fails with EBADF.
    TFileDescriptor descriptor(::open(path.c_str(), O_RDONLY));
    ASSERT_TRUE(descriptor);
    TFileStream stream(descriptor.Get());
    stream << "new";
    // The write is buffered; only the flush reaches the system and fails, marking the stream bad.
    stream.flush();
    EXPECT_TRUE(stream.bad());
    EXPECT_EQ(stream.Error(), EBADF);
    EXPECT_EQ(Contents(path), "old");
}

// ---- Replacing ----------------------------------------------------------------

struct ReplaceCase {
    const char* name;
    mode_t before;  // the old file's permissions
    // Whether the write is expected to succeed; when false, fault names part of the refusal
    // message.
    bool replaced;
    const char* fault;  // part of the message when refused
};

void PrintTo(const ReplaceCase& c, std::ostream* os) {
    *os << c.name;
}

class ReplaceTest : public ::testing::TestWithParam<ReplaceCase> {};

// Tests run as root, whom access() lets write anything: a file without any
// write bit must be refused all the same.
TEST_P(ReplaceTest, KeepsThePermissionsOrRefusesAReadOnlyFile) {
    const ScratchFolder folder;
    const std::string path = folder.File("picture.bmp");
    Put(path, "old");
    // Put made the file with the umask's mode, so the mode under test is set afterwards.
    ASSERT_EQ(::chmod(path.c_str(), GetParam().before), 0);
    const std::string message = MessageOf<EInvalidGraphic>([&] { WriteText(path, "new"); });
    // Refused cases must name both the reason and the path, and leave the old bytes.
    if (GetParam().replaced) {
        EXPECT_EQ(message, "");
        EXPECT_EQ(Contents(path), "new");
    } else {
        EXPECT_NE(message.find(GetParam().fault), std::string::npos) << message;
        EXPECT_NE(message.find(path), std::string::npos) << message;
        EXPECT_EQ(Contents(path), "old");
    }
    // Checked for both outcomes: a success keeps the old mode and a refusal changes nothing.
    EXPECT_EQ(PermissionsOf(path), GetParam().before);
    // Only the target remains, so no temporary file was left in either outcome.
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"picture.bmp"});
}

// 0200 allows writing but not reading and is still replaced. 0444 and 0000 have no write bit and
// are refused, even for root.
INSTANTIATE_TEST_SUITE_P(Permissions, ReplaceTest,
                         ::testing::Values(ReplaceCase{"private", 0600, true, ""},
                                           ReplaceCase{"group_readable", 0640, true, ""},
                                           ReplaceCase{"shared", 0664, true, ""},
                                           ReplaceCase{"owner_writes_only", 0200, true, ""},
                                           ReplaceCase{"read_only", 0444, false, "read-only"},
                                           ReplaceCase{"nobody_may_touch", 0000, false, "read-only"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A user who may not write the file gets the system's reason.
TEST(WriteFileReplacing, RefusesAFileTheUserMayNotWrite) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    const ScratchFolder folder;
    // The folder is opened to everyone, so the refusal must come from the file's own 0644 mode,
    // not from the folder.
    ASSERT_EQ(::chmod(folder.File("").c_str(), 0777), 0);
    const std::string path = folder.File("roots.bmp");
    Put(path, "old");
    ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The group is dropped before the user, since once the user is no longer root the group
        // can no longer be changed. Exit 3 means the drop failed, 1 a wrong message, 0 the
        // expected one.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) _exit(3);
        const std::string message = MessageOf<EInvalidGraphic>([&] { WriteText(path, "new"); });
        // _exit leaves without running the test framework's exit handlers in the copied process.
        _exit(message == "Cannot write file \"" + path + "\": Permission denied" ? 0 : 1);
    }
    int status = 0;
    // The child's outcome reaches the parent only through its exit code, checked here.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(Contents(path), "old");
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"roots.bmp"});
}

TEST(WriteFileReplacing, ANewFileGetsTheUsualPermissions) {
    const ScratchFolder folder;
    const std::string path = folder.File("new.bmp");
    // umask returns the old mask, which is put back right after the write.
    const mode_t mask = ::umask(027);
    WriteText(path, "new");
    ::umask(mask);
    EXPECT_EQ(Contents(path), "new");
    // A new file gets 0666 less the mask: 0666 & ~027 = 0640.
    EXPECT_EQ(PermissionsOf(path), 0640u);
}

TEST(WriteFileReplacing, KeepsTheOwnerAndGroupWhereItMay) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root may give a file away";
    const ScratchFolder folder;
    const std::string path = folder.File("owned.bmp");
    Put(path, "old");
    // Only root may hand a file to other ids, hence the skip above. After the replace, the new
    // file must carry the same ids.
    ASSERT_EQ(::chown(path.c_str(), 4321, 8765), 0);
    WriteText(path, "new");
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, 4321u);
    EXPECT_EQ(info.st_gid, 8765u);
}

// The file a link names is replaced, through a new file beside it; the link stays.
TEST(WriteFileReplacing, WritesThroughSymbolicLinks) {
    // Two folders, so a temporary file left next to the target or next to the link would each show
    // up in their own listing.
    const ScratchFolder links, files;
    const std::string real = files.File("real.bmp");
    Put(real, "old");
    ASSERT_EQ(::chmod(real.c_str(), 0600), 0);
    fs::create_symlink(real, links.File("absolute.bmp"));
    // The target is relative, so it resolves inside the links folder to absolute.bmp, and from
    // there to real.bmp.
    fs::create_symlink("absolute.bmp", links.File("relative.bmp"));  // a link to a link
    for (const char* name : {"absolute.bmp", "relative.bmp"}) {
        SCOPED_TRACE(name);
        // Each link's name is written as the content, so each pass shows it reached real.bmp.
        WriteText(links.File(name), name);
        EXPECT_EQ(Contents(real), name);
        EXPECT_TRUE(fs::is_symlink(links.File(name)));
        // real.bmp keeps its 0600 through both replacements.
        EXPECT_EQ(PermissionsOf(real), 0600u);
        EXPECT_EQ(files.Entries(), std::vector<std::string>{"real.bmp"});
        EXPECT_EQ(links.Entries(), (std::vector<std::string>{"absolute.bmp", "relative.bmp"}));
    }
    // A link to nothing makes the file it names.
    fs::create_symlink("made.bmp", links.File("dangling.bmp"));
    // The dangling link's relative target resolves in the links folder, so made.bmp appears there.
    WriteText(links.File("dangling.bmp"), "made");
    EXPECT_EQ(Contents(links.File("made.bmp")), "made");
    EXPECT_TRUE(fs::is_symlink(links.File("dangling.bmp")));
    // A loop of links names no file.
    fs::create_symlink("loop-b", links.File("loop-a"));
    // The loop never reaches a file, so the write must be refused with a message about symbolic
    // links.
    fs::create_symlink("loop-a", links.File("loop-b"));
    EXPECT_NE(
        MessageOf<EInvalidGraphic>([&] { WriteText(links.File("loop-a"), "x"); }).find("symbolic links"),
        std::string::npos);
}

TEST(WriteFileReplacing, AFailedWriteLeavesTheOldFileAndNoTemporaryFile) {
    const ScratchFolder folder;
    const std::string path = folder.File("kept.bmp");
    Put(path, "old");
    const std::string message = MessageOf<EInvalidGraphic>([&] {
        // The writer puts some bytes and then throws, so the new file exists half written when the
        // failure comes.
        WriteFileReplacing(
            path,
            [](std::ostream& out) {
                out << "half";
                throw EInvalidGraphic("The encoder gave up.");
            },
            "TIFF");
    });
    // The third argument adds "as TIFF" to the message, and the writer's message follows after the
    // colon.
    EXPECT_EQ(message, "Cannot write file \"" + path + "\" as TIFF: The encoder gave up.");
    EXPECT_EQ(Contents(path), "old");
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"kept.bmp"});
    // Running out of memory is said as such.
    EXPECT_EQ(MessageOf<EOutOfResources>(
                  [&] { WriteFileReplacing(path, [](std::ostream&) { throw std::bad_alloc(); }); }),
              "Cannot write file \"" + path + "\": there is not enough memory.");
}

// A program stopped by a signal while it writes leaves neither the new file nor a
// damaged old one: the child below is stopped in the middle of its write.
TEST(WriteFileReplacing, AStopBySignalRemovesTheNewFile) {
    // Each signal gets its own scratch folder and child, so one pass cannot leave files that
    // affect the next.
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        const ScratchFolder folder;
        const std::string path = folder.File("stopped.bmp");
        Put(path, "old");
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The cleanup must be installed before the write starts so that it covers the new
            // file.
            InstallStopCleanup();
            WriteFileReplacing(path, [&](std::ostream& out) {
                // 3 << 20 is 3145728 bytes, flushed so the new file really holds data when the
                // signal comes.
                out << std::string(3 << 20, 'x');
                out.flush();
                raise(signal);
            });
            // Reached only if the signal did not end the child; the parent then fails on
            // WIFSIGNALED.
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status));
        // The child must end by that same signal after cleaning up, not by a normal exit.
        EXPECT_EQ(WTERMSIG(status), signal);
        EXPECT_EQ(Contents(path), "old");
        EXPECT_EQ(folder.Entries(), std::vector<std::string>{"stopped.bmp"});
    }
}

// The new file's name fits wherever the target's does, however long that is.
TEST(WriteFileReplacing, WritesAFileWhoseNameIsAsLongAsNamesMayBe) {
    const ScratchFolder folder;
    // 251 + 4 = 255 bytes, so a temporary name made longer than the target's could not exist in
    // this folder.
    const std::string path = folder.File(std::string(251, 'n') + ".bmp");  // 255 bytes
    WriteText(path, "new");
    // The second write replaces an existing file, taking the path the first write, which made a
    // new one, did not.
    WriteText(path, "replaced");
    EXPECT_EQ(Contents(path), "replaced");
    EXPECT_EQ(folder.Entries().size(), 1u);
}

// In a sticky folder that everyone may write (as /tmp), a link is followed only
// when this user or the folder's owner made it, as the kernel's protected_symlinks
// has it for an ordinary open: another user's link there may lead to this user's file.
TEST(WriteFileReplacing, RefusesALinkAnotherUserPlantedInASharedFolder) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to make another user's link";
    // Root's own id, and an arbitrary other id given to links and folders by lchown and chown.
    constexpr uid_t kMe = 0, kOther = 4321;
    const struct {
        const char* name;
        mode_t folderMode;
        uid_t folderOwner, linkOwner;
        bool followed;
    } cases[] = {
        {"another user's link in a shared folder", 01777, kMe, kOther, false},
        {"this user's link in another user's shared folder", 01777, kOther, kMe, true},
        {"the shared folder's owner's link", 01777, kOther, kOther, true},
        {"another user's link in a folder that is not sticky", 0777, kMe, kOther, true},
        {"another user's link in a sticky folder only its owner writes", 01755, kMe, kOther, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ScratchFolder files, shared;
        const std::string real = files.File("real.bmp"), link = shared.File("out.bmp");
        Put(real, "old");
        // Only the folder that holds the link gets the mode and owner under test. The real file's
        // folder stays ordinary.
        ASSERT_EQ(::chmod(shared.Path().c_str(), c.folderMode), 0);
        // gid_t(-1) leaves the group unchanged.
        ASSERT_EQ(::chown(shared.Path().c_str(), c.folderOwner, gid_t(-1)), 0);
        fs::create_symlink(real, link);
        // lchown changes the link itself, whose owner is what decides whether it is followed.
        ASSERT_EQ(::lchown(link.c_str(), c.linkOwner, gid_t(-1)), 0);
        const std::string message = MessageOf<EInvalidGraphic>([&] { WriteText(link, "new"); });
        // Only a sticky, world-writable folder with a link owned by neither this user nor the
        // folder's owner is refused.
        if (c.followed) {
            EXPECT_EQ(message, "");
            EXPECT_EQ(Contents(real), "new");
        } else {
            EXPECT_EQ(message, "Cannot write file \"" + link + "\": the symbolic link \"" + link +
                                   "\" belongs to another user in the shared folder \"" + shared.Path() +
                                   "\", so it is not followed.");
            EXPECT_EQ(Contents(real), "old");
        }
        // In every case the link stays a link, and no file is added in either folder.
        EXPECT_TRUE(fs::is_symlink(link));
        EXPECT_EQ(files.Entries(), std::vector<std::string>{"real.bmp"});
        EXPECT_EQ(shared.Entries(), std::vector<std::string>{"out.bmp"});
    }
}

// ---- Telling files apart ---------------------------------------------------------

TEST(TFileSet, FindsAFileOfTheSetUnderAnyOfItsNames) {
    const ScratchFolder folder;
    Put(folder.File("picture.png"), "pixels");
    // The same bytes under a separate file, so the set must tell files apart by identity and not
    // by content.
    Put(folder.File("twin.png"), "pixels");  // the same bytes in another file
    ASSERT_EQ(::link(folder.File("picture.png").c_str(), folder.File("hard.png").c_str()), 0);
    fs::create_symlink("picture.png", folder.File("soft.png"));
    fs::create_directory(folder.File("sub"));
    // sub/up leads back to the scratch folder, so sub/up/picture.png names picture.png.
    fs::create_directory_symlink("..", folder.File("sub/up"));
    fs::create_symlink("gone.png", folder.File("dangling.png"));
    // later.png does not exist yet and dangling.png names nothing, so neither can be in the set
    // even once later.png is made.
    const TFileSet files({folder.File("picture.png"), folder.File("later.png"), folder.File("dangling.png")});
    Put(folder.File("later.png"), "written after the set was made");

    const struct {
        const char* name;
        std::string path;
        bool found;
    } cases[] = {
        {"itself", folder.File("picture.png"), true},
        {"spelt differently", folder.File("sub/.././/picture.png"), true},
        {"through a linked folder", folder.File("sub/up/picture.png"), true},
        {"a hard link", folder.File("hard.png"), true},
        {"a symbolic link", folder.File("soft.png"), true},
        {"another file of the same bytes", folder.File("twin.png"), false},
        {"a file missing when the set was made", folder.File("later.png"), false},
        {"a link to no file", folder.File("dangling.png"), false},
        {"a missing file", folder.File("gone.png"), false},
        {"the folder", folder.File(""), false},
    };
    // Each case prints its name on failure, since the loop runs all of them in one test.
    for (const auto& c : cases)
        EXPECT_EQ(files.Contains(c.path), c.found) << c.name;
}

}  // namespace
}  // namespace pixmerge
