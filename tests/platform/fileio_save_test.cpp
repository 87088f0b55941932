/*
 * Tests saving through FileIO_SaveAtomic, FileIO_SaveAt and FileIO_Replacement: what a save
 * replaces, what it refuses and what remains after a failure. Most checks look at the old bytes,
 * at errno and at the number of folder entries, which would reveal a leftover temporary file. The
 * fsync defined here stands in front of the C library's and shares two globals with the tests, one
 * counting flushes and one making folder flushes fail. Cases that may end the process run in a
 * forked child, whose wait status the parent examines.
 */
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>

#include "platform/fileio/read.h"
#include "platform/fileio/save.h"
#include "support/fifo.h"
#include "support/special_files.h"
#include "support/temp_dir.h"
#define TARNWICK_DISK_SEAM
#include "support/small_disk.h"

namespace fs = std::filesystem;

namespace {

// Saves in other tests count too, so a test must set this to 0 before it relies on it.
int g_fsyncs = 0;
// Has to be set back to false, or the folder flushes of later tests fail as well.
bool g_failFolderSync = false;

using Bytes = std::vector<uint8_t>;

bool Save(const std::string& path, const Bytes& bytes) { return FileIO_SaveAtomic(path, bytes.data(), bytes.size()); }

// The error is dropped, so an unreadable file looks empty; comparisons must therefore expect at
// least one byte to prove anything.
Bytes Read(const std::string& path)
{
    Bytes out;
    FileIO_Read(path, out);
    return out;
}

size_t Entries(const std::string& folder)
{
    // Counts direct entries of whatever kind, without going into subfolders.
    return static_cast<size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

} // namespace

// Counts the saver's flushes; the real call still runs, unless a folder's flush is to fail.
extern "C" int fsync(int fd)
{
    // Counted before the forced failure, so a flush that fails is included.
    ++g_fsyncs;
    struct stat st;
    if (g_failFolderSync && ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        errno = EIO;
        return -1;
    }
    // RTLD_NEXT finds the next definition after this one; calling fsync by name here would recurse
    // without end. The static keeps the address after the first lookup.
    static auto real = reinterpret_cast<int (*)(int)>(::dlsym(RTLD_NEXT, "fsync"));
    return real(fd);
}

TEST(FileIOSave, OnlyReplacingAFileWaitsForTheDisk)
{
    TempDir dir;
    g_fsyncs = 0;
    ASSERT_TRUE(Save(dir / "new", {1}));
    EXPECT_EQ(g_fsyncs, 0) << "a new file needs no flush";
    ASSERT_TRUE(Save(dir / "new", {2}));
    // The counter was not reset in between, so both flushes belong to the second save.
    EXPECT_EQ(g_fsyncs, 2) << "the file and its folder";
    EXPECT_EQ(Read(dir / "new"), Bytes{2});
}

TEST(FileIOSave, LinksKeepPointingAtTheReplacedTarget)
{
    TempDir dir;
    fs::create_directories(dir / "dotfiles/sub");
    ASSERT_TRUE(Save(dir / "dotfiles/sub/target", {1}));
    fs::create_symlink("dotfiles/sub/target", dir / "relative");   // beside the link
    fs::create_symlink(dir / "relative", dir / "chain");              // a link to a link
    fs::create_symlink("missing", dir / "dotfiles/dangling");         // made where it points
    struct Case {
        std::string link, target;
    } cases[] = {
        {dir / "relative", dir / "dotfiles/sub/target"},
        {dir / "chain", dir / "dotfiles/sub/target"},
        {dir / "dotfiles/dangling", dir / "dotfiles/missing"},
    };
    // The first two links share a target, so a new value for each save (10, 11, 12) shows that
    // this save wrote it.
    uint8_t n = 10;
    for (const Case& c : cases) {
        ASSERT_TRUE(Save(c.link, {n})) << c.link;
        EXPECT_TRUE(fs::is_symlink(c.link)) << c.link;
        // symlink_status does not follow links, so the target must itself be a file.
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(c.target))) << c.target;
        EXPECT_EQ(Read(c.target), Bytes{n}) << c.link;
        ++n;
    }
    // Nothing is left beside the links or the targets.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 3);
    // The top folder holds dotfiles, relative and chain; dotfiles holds sub, dangling and missing,
    // the last one created by the third case.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "dotfiles"), fs::directory_iterator()), 3);
}

TEST(FileIOSave, LinkLoopsAreRefused)
{
    TempDir dir;
    fs::create_symlink("b", dir / "a");
    fs::create_symlink("a", dir / "b");
    // Cleared first, so that ELOOP must come from the save and not from an earlier call.
    errno = 0;
    EXPECT_FALSE(Save(dir / "a", {1}));
    EXPECT_EQ(errno, ELOOP);
    EXPECT_TRUE(fs::is_symlink(dir / "a"));
}

TEST(FileIOSave, ReadOnlyFilesAreRefusedAndKept)
{
    TempDir dir;
    ASSERT_TRUE(Save(dir / "ro", {1, 2}));
    ::chmod((dir / "ro").c_str(), 0444);
    fs::create_symlink("ro", dir / "link");
    for (const std::string& path : {dir / "ro", dir / "link"}) {
        errno = 0;
        // A rename asks for write permission on the folder and not on the file, so the refusal has
        // to come from a look at the file's own mode.
        EXPECT_FALSE(Save(path, {3})) << path;
        EXPECT_EQ(errno, EACCES) << path;
    }
    EXPECT_EQ(Read(dir / "ro"), (Bytes{1, 2}));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2);
}

TEST(FileIOSave, OnlyRegularFilesAreReplaced)
{
    for (SpecialFile kind : {SpecialFile::Fifo, SpecialFile::Socket, SpecialFile::Device}) {
        SCOPED_TRACE(SpecialFileName(kind));
        TempDir dir;
        if (!MakeSpecialFile(dir / "node", kind)) {
            // A device is the one kind that may fail to be made, and just for a user other than
            // root; a failure with another kind fails the test.
            ASSERT_EQ(kind, SpecialFile::Device) << "only a device node needs root";
            ASSERT_NE(::geteuid(), 0u);
            continue;
        }
        fs::create_symlink("node", dir / "link");
        // FileIO_SaveAt takes names relative to this open folder.
        const int folder = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY);
        // Nothing waits on a pipe without a reader: the name is never opened.
        EXPECT_TRUE(ReturnsAtOnce(dir / "node", [&] {
            for (const std::string& path : {dir / "node", dir / "link"}) {
                errno = 0;
                EXPECT_FALSE(Save(path, {1, 2})) << path;
                EXPECT_EQ(errno, EACCES) << path;
            }
            errno = 0;
            // The temporary Bytes lives until the end of the full expression, so its data stays
            // valid during the call.
            EXPECT_FALSE(FileIO_SaveAt(folder, "node", Bytes{3}.data(), 1));
            EXPECT_EQ(errno, EACCES);
        }));
        EXPECT_TRUE(IsSpecialFile(dir / "node", kind));
        EXPECT_TRUE(fs::is_symlink(dir / "link"));
        EXPECT_EQ(Entries(dir.path()), 2u) << "no temporary file left";
        // A name inside a folder being filled is replaced itself: the link, never what it leads to.
        EXPECT_TRUE(FileIO_SaveAt(folder, "link", Bytes{4}.data(), 1));
        ::close(folder);
        // The save through the folder put a file in place of the link; the node behind it is
        // unchanged.
        EXPECT_TRUE(IsSpecialFile(dir / "node", kind));
        EXPECT_EQ(Read(dir / "link"), Bytes{4});
        EXPECT_FALSE(fs::is_symlink(dir / "link"));
    }
}

TEST(FileIOSave, AReplacedFileKeepsItsPermissionsOwnerAndGroup)
{
    const bool root = ::geteuid() == 0;
    struct Case {
        uid_t uid;
        gid_t gid;
        mode_t mode;
        // Equals mode & 0777: 04755 becomes 0755 and 03777 becomes 0777.
        mode_t kept;  // the set-id and sticky bits never pass to the new bytes
    } cases[] = {
        {::geteuid(), ::getegid(), 0640, 0640},
        {1234, 5678, 0604, 0604},
        {1234, 5678, 04755, 0755},
        {0, 0, 04755, 0755},
        {::geteuid(), ::getegid(), 06711, 0711},
        {1234, 5678, 03777, 0777},
        {0, 0, 0600, 0600},
    };
    for (const Case& c : cases) {
        // Giving a file to another owner needs root, so other users run just the cases with their
        // own ids.
        if (!root && (c.uid != ::geteuid() || c.gid != ::getegid()))
            continue;
        SCOPED_TRACE(std::to_string(c.uid) + ":" + std::to_string(c.gid));
        TempDir dir;
        ASSERT_TRUE(Save(dir / "f", {1}));
        ASSERT_EQ(::chown((dir / "f").c_str(), c.uid, c.gid), 0);
        // Set after chown, because a change of owner can clear the set-id bits.
        ASSERT_EQ(::chmod((dir / "f").c_str(), c.mode), 0);
        ASSERT_TRUE(Save(dir / "f", {2, 3}));
        struct stat st;
        ASSERT_EQ(::stat((dir / "f").c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, c.uid);
        EXPECT_EQ(st.st_gid, c.gid);
        // The mask drops the file type but keeps the set-id and sticky bits, so one that survived
        // would show.
        EXPECT_EQ(st.st_mode & 07777, c.kept);
        EXPECT_EQ(Read(dir / "f"), (Bytes{2, 3}));
    }
}

TEST(FileIOSave, AHardLinkedFileIsReplacedByANewOne)
{
    TempDir dir;
    ASSERT_TRUE(Save(dir / "a", {1}));
    fs::create_hard_link(dir / "a", dir / "b");
    ASSERT_TRUE(Save(dir / "a", {2}));
    EXPECT_EQ(Read(dir / "a"), Bytes{2});
    EXPECT_EQ(Read(dir / "b"), Bytes{1}) << "the other name keeps the old bytes";
    // Both counts are 1 because the save put a new file under this name instead of writing into
    // the shared one.
    EXPECT_EQ(fs::hard_link_count(dir / "a"), 1u);
    EXPECT_EQ(fs::hard_link_count(dir / "b"), 1u);
}

TEST(FileIOSave, AFullDiskKeepsTheOldFile)
{
    // The disk has 64 KiB: the old 1000 bytes fit, the 200 KiB below cannot.
    SmallDisk disk(64 << 10);
    const Bytes old(1000, 7);
    ASSERT_TRUE(Save(disk / "f", old));
    const int folder = ::open(disk.path().c_str(), O_RDONLY | O_DIRECTORY);
    const Bytes big(200 << 10, 8);
    errno = 0;
    EXPECT_FALSE(Save(disk / "f", big));
    EXPECT_EQ(errno, ENOSPC);
    EXPECT_FALSE(FileIO_SaveAt(folder, "f", big.data(), big.size()));
    EXPECT_FALSE(Save(disk / "new", big));
    EXPECT_FALSE(FileIO_SaveAt(folder, "new", big.data(), big.size())) << "a new name, written in place";
    ::close(folder);
    EXPECT_EQ(Read(disk / "f"), old);
    // Just f is left, so the partly written "new" was removed too.
    EXPECT_EQ(Entries(disk.path()), 1u) << "no temporary file left";
}

// What the program does at its start, in a child whose files may grow to 64 KiB.
int SaveUnderSizeLimit(const std::string& path, bool ignoreSignal)
{
    // The size limit and the ignored signal stay with a process, so they are set in a child and
    // not in the test program.
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Exceeding the limit raises SIGXFSZ, which ends a process by default; once it is ignored,
        // the write fails with EFBIG instead.
        if (ignoreSignal)
            FileIO_IgnoreSizeLimitSignal();
        const rlimit limit{64 << 10, 64 << 10};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        const Bytes big(200 << 10, 8);
        // The exit code carries the result: 0 for a failure with EFBIG, 1 for a save that went
        // through, 2 for another error.
        const bool saved = Save(path, big);
        ::_exit(saved ? 1 : errno == EFBIG ? 0 : 2);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // The raw status is returned, since the caller must tell an end by signal from an ordinary
    // exit.
    return status;
}

TEST(FileIOSave, AFileSizeLimitFailsTheSaveInsteadOfEndingTheProgram)
{
    // The control run has its own folder, because a child killed in mid-write may leave a
    // temporary file that would spoil the entry count.
    TempDir dir, control;
    const Bytes old(1000, 7);
    ASSERT_TRUE(Save(dir / "f", old));
    ASSERT_TRUE(Save(control / "f", old));
    const int killed = SaveUnderSizeLimit(control / "f", false);
    EXPECT_TRUE(WIFSIGNALED(killed) && WTERMSIG(killed) == SIGXFSZ) << "the limit ends a program that does not ignore it";
    const int status = SaveUnderSizeLimit(dir / "f", true);
    // WEXITSTATUS has a meaning only for a child that exited normally.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the save fails with EFBIG";
    EXPECT_EQ(Read(dir / "f"), old);
    EXPECT_EQ(Entries(dir.path()), 1u) << "no temporary file left";
}

TEST(FileIOSave, AFolderThatCannotBeFlushedFailsNothingOnceTheFileIsInPlace)
{
    TempDir dir;
    ASSERT_TRUE(Save(dir / "f", {1}));
    const int folder = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY);
    // From here folder flushes fail with EIO while file flushes still work. By then the new bytes
    // are under their name, so both ways of saving must report success.
    g_failFolderSync = true;
    EXPECT_TRUE(Save(dir / "f", {2}));
    EXPECT_TRUE(FileIO_SaveAt(folder, "f", Bytes{3}.data(), 1));
    g_failFolderSync = false;
    ::close(folder);
    EXPECT_EQ(Read(dir / "f"), Bytes{3});
}

// A child that is in the middle of three writes (a file being replaced, a new file beside it,
// a new name of an unpack written in place) and has finished a fourth, when it ends at once:
// its status as the parent's waitpid gives it.
int ExitWhileWriting(const std::string& folder, bool removing)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        // As the program has it while it watches the signal.
        std::signal(SIGTERM, [](int) {});
        const Bytes part(5000, 9);
        FileIO_Replacement replaced, beside, inPlace, done;
        const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
        // The chain stops at the first Begin that fails; the loop then exits with 2 before it
        // writes through a descriptor that was not opened.
        const bool begun = replaced.Begin(folder + "/old") && beside.Begin(folder + "/new") &&
                           inPlace.BeginAt(dir, "unpacked") && done.Begin(folder + "/done");
        for (const FileIO_Replacement* file : {&replaced, &beside, &inPlace, &done})
            if (!begun || ::write(file->fd(), part.data(), part.size()) != static_cast<ssize_t>(part.size()))
                ::_exit(2);
        // Only this one is committed, so its bytes must survive either kind of exit.
        if (!done.Commit())
            ::_exit(3);
        // If this call returned, the child would go on to the plain exit below and the parent
        // would see no signal.
        if (removing)
            FileIO_ExitBySignal(SIGTERM);
        // _Exit runs no destructors, so the unfinished writes get no cleanup from their objects.
        // 143 is 128 + 15, the shell's code for an end by SIGTERM.
        std::_Exit(143);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return status;
}

TEST(FileIOSave, AnExitInTheMiddleOfWritesRemovesWhatTheyWrote)
{
    // The plain exit is the control: it shows that the files really are there when nothing removes
    // them.
    for (const bool removing : {false, true}) {
        SCOPED_TRACE(removing ? "FileIO_ExitBySignal" : "a plain exit");
        TempDir dir;
        ASSERT_TRUE(Save(dir / "old", {1, 2, 3}));
        const int status = ExitWhileWriting(dir.path(), removing);
        if (removing) {
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM)
                << "ended by the signal itself, its handler set aside: " << status;
        } else {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 143);
        }
        EXPECT_EQ(Read(dir / "old"), (Bytes{1, 2, 3}));
        EXPECT_EQ(Read(dir / "done"), Bytes(5000, 9)) << "a finished write stays";
        // After removal old and done remain. The plain exit also leaves the temporary files for
        // old and new and the name unpacked, which makes 5.
        EXPECT_EQ(Entries(dir.path()), removing ? 2u : 5u) << "the two temporary files and the unpacked one";
    }
}
