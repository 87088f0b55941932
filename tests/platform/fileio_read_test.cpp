/*
 * Checks FileIO_Read, which returns 0 or an errno value and puts the bytes into the caller's
 * vector. Ranges, size limits, paths that are not regular files and a lack of memory are tried in
 * turn. The vector starts as {9} throughout, so a failed read must leave it untouched and a good
 * one must replace its content.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "platform/fileio/read.h"
#include "platform/fileio/save.h"
#include "support/data_limit.h"
#include "support/fifo.h"
#include "support/peak_memory.h"
#include "support/temp_dir.h"

using Bytes = std::vector<uint8_t>;

TEST(FileIORead, PartsOfARegularFile)
{
    TempDir dir;
    const Bytes five = {1, 2, 3, 4, 5};
    ASSERT_TRUE(FileIO_SaveAtomic(dir / "f", five.data(), five.size()));
    struct Case {
        // A length of -1 reads to the end, and maxBytes limits what is left after the offset: from
        // 0 the five bytes exceed 4, from 1 the remaining four fit. An offset equal to the size
        // gives an empty result, one beyond it EINVAL.
        int64_t offset, length, maxBytes;
        int err;
        Bytes want;
    } cases[] = {
        {0, -1, INT32_MAX, 0, five},
        {1, 2, INT32_MAX, 0, {2, 3}},
        {3, 100, INT32_MAX, 0, {4, 5}},  // up to the end
        {5, -1, INT32_MAX, 0, {}},
        {6, -1, INT32_MAX, EINVAL, {9}},
        {-1, -1, INT32_MAX, EINVAL, {9}},
        {0, -1, 4, EFBIG, {9}},
        {1, -1, 4, 0, {2, 3, 4, 5}},
    };
    for (const Case& c : cases) {
        Bytes out = {9};
        EXPECT_EQ(FileIO_Read(dir / "f", out, c.offset, c.length, c.maxBytes), c.err) << c.offset << "," << c.length;
        EXPECT_EQ(out, c.want) << c.offset << "," << c.length;
    }
}

TEST(FileIORead, OnlyRegularFilesAreRead)
{
    TempDir dir;
    ASSERT_TRUE(MakeFifo(dir / "pipe.gi"));
    std::filesystem::create_directory(dir / "folder.gi");
    struct Case {
        std::string path;
        int err;
    } cases[] = {
        {dir / "missing.gi", ENOENT},
        {"", ENOENT},
        {dir / "folder.gi", EISDIR},
        {dir / "pipe.gi", EINVAL},
        {"/dev/null", EINVAL},
    };
    for (const Case& c : cases) {
        Bytes out = {9};
        int err = -1;
        // Opening a pipe for reading normally waits for a writer, so the call must return without
        // one.
        EXPECT_TRUE(ReturnsAtOnce(dir / "pipe.gi", [&] { err = FileIO_Read(c.path, out); })) << c.path;
        EXPECT_EQ(err, c.err) << c.path;
        EXPECT_EQ(out, Bytes{9}) << c.path;
    }
}

TEST(FileIORead, AFileLargerThanTheMemoryLeftIsENOMEM)
{
#ifdef TARNWICK_ASAN
    GTEST_SKIP() << "the sanitizer's allocator ends the program where the allocation fails";
#endif
    TempDir dir;
    ASSERT_TRUE(FileIO_SaveAtomic(dir / "f", nullptr, 0));
    // Growing the file this way leaves a hole of 1 GiB that takes almost no disk space.
    ASSERT_EQ(::truncate((dir / "f").c_str(), int64_t{1} << 30), 0);
    EXPECT_TRUE(PassedUnderDataLimit(300000, [&] {
        Bytes out = {9};
        return FileIO_Read(dir / "f", out) == ENOMEM && out == Bytes{9};
    }));
}
