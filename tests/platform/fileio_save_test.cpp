#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "platform/fileio/read.h"
#include "platform/fileio/save.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

int g_fsyncs = 0;

using Bytes = std::vector<uint8_t>;

bool Save(const std::string& path, const Bytes& bytes) { return FileIO_SaveAtomic(path, bytes.data(), bytes.size()); }

Bytes Read(const std::string& path)
{
    Bytes out;
    FileIO_Read(path, out);
    return out;
}

} // namespace

// Counts the saver's flushes; the real call still runs.
extern "C" int fsync(int fd)
{
    ++g_fsyncs;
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
    uint8_t n = 10;
    for (const Case& c : cases) {
        ASSERT_TRUE(Save(c.link, {n})) << c.link;
        EXPECT_TRUE(fs::is_symlink(c.link)) << c.link;
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(c.target))) << c.target;
        EXPECT_EQ(Read(c.target), Bytes{n}) << c.link;
        ++n;
    }
    // Nothing is left beside the links or the targets.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 3);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "dotfiles"), fs::directory_iterator()), 3);
}

TEST(FileIOSave, LinkLoopsAreRefused)
{
    TempDir dir;
    fs::create_symlink("b", dir / "a");
    fs::create_symlink("a", dir / "b");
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
        EXPECT_FALSE(Save(path, {3})) << path;
        EXPECT_EQ(errno, EACCES) << path;
    }
    EXPECT_EQ(Read(dir / "ro"), (Bytes{1, 2}));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2);
}
