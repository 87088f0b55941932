// Files larger than the memory left, opened for the preview under a data limit: each is told,
// and the program goes on.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <functional>

#include "formats/plugins.h"
#include "support/data_limit.h"
#include "support/file_bytes.h"
#include "support/gi_stream.h"
#include "support/peak_memory.h"
#include "support/picture_files.h"
#include "support/temp_dir.h"

namespace {

// ulimit -d of the start-up VmData plus this many kB.
constexpr long long kLimitKB = 300000;
// About 3.5 times the limit of 300000 kB, which is roughly 293 MiB, so a file of this size cannot
// be held whole.
constexpr int64_t kGiB = int64_t{1} << 30;
const char* const kNoMemory = "Not enough memory: the file does not fit in the memory left.";

// A file of these first bytes, made as long as told without taking the disk (sparse).
std::string Sparse(const TempDir& dir, const std::string& name, const Bytes& head, int64_t size)
{
    // The head must be saved first: truncate then lengthens the file, and the added bytes read as
    // zeros.
    SaveBytes(dir / name, head);
    EXPECT_EQ(::truncate((dir / name).c_str(), size), 0);
    return dir / name;
}

// Least significant byte first, so a signature written as a number lands in file order: 0x474E5089
// gives 89 50 4E 47, the start of a PNG.
Bytes Le32(uint32_t v)
{
    Bytes b;
    PutLE(b, v, 4);
    return b;
}

// The header of a HAI of n frames of w x h indexes and a palette of 1024 bytes.
Bytes HaiHead(int32_t w, int32_t h, int32_t n)
{
    // Fields that are not set below stay zero.
    Bytes head(52, 0);
    // Pairs of byte offset and value, each value written as four little-endian bytes. The one at
    // 20 is the size of a single frame, one byte per index plus the palette: 1024 x 1024 gives
    // 1048576 + 1024 = 1049600.
    for (auto [at, v] : {std::pair{0, 0x04210420}, {4, w}, {8, h}, {16, n}, {20, w * h + 1024}, {48, 1024}})
        for (int i = 0; i < 4; ++i)
            head[static_cast<size_t>(at + i)] = static_cast<uint8_t>(v >> (8 * i));
    return head;
}

// One file to open and what the record must hold afterwards. The frame range allows for a file
// that is shown in part.
struct Case {
    const char* what;
    std::function<std::string(const TempDir&)> make;  // the file to open
    std::string error;   // what the record says ("" nothing); a text ending in "..." is a prefix
    int32_t minCount;    // at least this many frames shown
    int32_t maxCount;
};

// Lets a case leave out the tail of a message that depends on how much memory is left. An expected
// text of "" matches an empty error and nothing else.
bool Says(const std::string& error, const std::string& expected)
{
    // The three dots are cut off before comparing, so "need 256 MB, ..." asks for a start of "need
    // 256 MB, " with its space.
    if (expected.ends_with("..."))
        return error.starts_with(expected.substr(0, expected.size() - 3));
    return error == expected;
}

TEST(MemoryLimit, AFileTooLargeForTheMemoryLeftIsToldAndTheProgramGoesOn)
{
    // The first nine cases hold four real bytes and then zeros up to 1 GiB, so the size alone has
    // to bring the refusal. Later cases use small files that declare large pictures, where the
    // refusal has to come from the memory for the frames.
    const std::vector<Case> cases = {
        {"GI", [](const TempDir& d) { return Sparse(d, "a.gi", Le32(26983), kGiB); }, kNoMemory, 0, 0},
        {"GAI", [](const TempDir& d) { return Sparse(d, "a.gai", Le32(0x696167), kGiB); }, kNoMemory, 0, 0},
        {"HAI", [](const TempDir& d) { return Sparse(d, "a.hai", Le32(0x04210420), kGiB); }, kNoMemory, 0, 0},
        {"AFT", [](const TempDir& d) { return Sparse(d, "a.aft", Le32(0x746661), kGiB); }, kNoMemory, 0, 0},
        {"PNG", [](const TempDir& d) { return Sparse(d, "a.png", Le32(0x474E5089), kGiB); }, kNoMemory, 0, 0},
        {"JPEG", [](const TempDir& d) { return Sparse(d, "a.jpg", Le32(0xE0FFD8FF), kGiB); }, kNoMemory, 0, 0},
        {"BMP", [](const TempDir& d) { return Sparse(d, "a.bmp", Le32(0x4D42), kGiB); }, kNoMemory, 0, 0},
        {"PSD", [](const TempDir& d) { return Sparse(d, "a.psd", Le32(0x53504238), kGiB); }, kNoMemory, 0, 0},
        {"DDS", [](const TempDir& d) { return Sparse(d, "a.dds", Le32(0x20534444), kGiB); }, kNoMemory, 0, 0},
        {"past the read limit",
         [](const TempDir& d) { return Sparse(d, "b.gi", Le32(26983), 5 * kGiB / 2); },
         "The file is too large (over 2 GB).", 0, 0},
        {"a small GAI beside a large background",
         [](const TempDir& d) {
             // The background has the base name of the GAI and is the part that does not fit. The
             // 4 x 4 frame is still shown, hence a count of exactly 1 together with an error.
             Sparse(d, "bg.gi", Le32(26983), kGiB);
             SaveBytes(d / "bg.gai", gi_test::Gai(0, 0, 4, 4, true, {gi_test::Gi(0, 0, 0, 4, 4, {})}));
             return d / "bg.gai";
         },
         kNoMemory, 1, 1},
        {"a small GAI beside a background of 8192 x 8192",
         [](const TempDir& d) {
             // Here the background is refused for its pixels: 8192 x 8192 at 4 bytes each are 256
             // MiB, the figure in the expected message.
             SaveBytes(d / "wide.gi", gi_test::Gi(0, 0, 0, 8192, 8192, {}));
             SaveBytes(d / "wide.gai", gi_test::Gai(0, 0, 4, 4, true, {gi_test::Gi(0, 0, 0, 4, 4, {})}));
             return d / "wide.gai";
         },
         "Not enough memory: the frames need 256 MB, ...", 1, 1},
        {"a PNG declaring 8192 x 8192",
         [](const TempDir& d) {
             // The size is taken from what the picture declares, and no frame is shown.
             SaveBytes(d / "big.png", PngDeclaring(8192, 8192));
             return d / "big.png";
         },
         "Not enough memory: the frames need 256 MB, ...", 0, 0},
        {"a GAI of 8192 x 8192",
         [](const TempDir& d) {
             SaveBytes(d / "wide.gai", gi_test::Gai(0, 0, 8192, 8192, false, {gi_test::Gi(0, 0, 0, 8192, 8192, {})}));
             return d / "wide.gai";
         },
         "Not enough memory: the frames need 256 MB, ...", 0, 0},
        {"a HAI frame of 16384 x 4096",
         [](const TempDir& d) { return Sparse(d, "wide.hai", HaiHead(16384, 4096, 1), 52 + 16384 * 4096 + 1024); },
         "Not enough memory: the frames need 256 MB, ...", 0, 0},
        {"200 HAI frames of 1024 x 1024",
         [](const TempDir& d) {
             // At 4 bytes a pixel a frame takes 4 MiB, so all 200 would need 800 MiB. Stopping
             // after some of them is no error: the text stays empty and the count lies between 1
             // and 199.
             return Sparse(d, "many.hai", HaiHead(1024, 1024, 200), 52 + int64_t{200} * (1024 * 1024 + 1024));
         },
         "", 1, 199},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        // The file is made before the limit applies, so that building it does not use up the
        // allowance being tested.
        const std::string path = c.make(dir);
        const bool passed = PassedUnderDataLimit(kLimitKB, [&] {
            PluginData rec = Plugin_OpenFile(path);
            const bool ok = Says(rec.Error, c.error) && rec.Count >= c.minCount && rec.Count <= c.maxCount;
            // The caller gets a bool and nothing more, so what was really found is printed here.
            if (!ok)
                std::fprintf(stderr, "error \"%s\", %d frames\n", rec.Error.c_str(), rec.Count);
            // Comes after the comparison, which still reads the record's error and count.
            Plugin_Free(rec);
            return ok;
        });
        EXPECT_TRUE(passed);
    }
}

// A stored entry of an archive as large: read from where it lies, it is refused before it is read.
TEST(MemoryLimit, ALargeArchiveEntryIsToldAndTheProgramGoesOn)
{
    TempDir dir;
    const std::string path = dir / "a.pkg";
    int32_t handle = PKG_Create(path);
    ASSERT_NE(handle, 0);
    // Where the record starts: past the 4 bytes at the head of the file, the block's header and
    // its single entry.
    constexpr int32_t kAt = 4 + kPkgBlockHeader + kPkgEntryBytes;
    PKG_Item item;
    item.Name = "big.gi";
    item.Type = PKG_Stored;
    item.Offset = kAt;
    item.Size = static_cast<int32_t>(kGiB);
    // The packed size counts the 4-byte length in front of the content. 2^30 + 4 still fits 32
    // bits.
    item.PackedSize = item.Size + 4;
    ByteBuf record;
    int32_t p = 0;
    // The record begins with its length, then come the first four bytes of a GI.
    Buf_AddLong(record, p, item.Size);
    Buf_AddLong(record, p, 26983);
    PKG_ItemList list;
    list.Items.push_back(item);
    ASSERT_TRUE(PKG_WriteBytes(handle, kAt, record) && PKG_WriteDir(handle, 4, list));
    PKG_Close(handle);
    // The file ends exactly where the record does, so the entry lies wholly inside it and is
    // listed.
    ASSERT_EQ(::truncate(path.c_str(), kAt + 4 + kGiB), 0);
    const bool passed = PassedUnderDataLimit(kLimitKB, [&] {
        int32_t pkg = PKG_Open(path, true);
        const PKG_ItemList read = PKG_ReadDir(pkg, 4);
        // Without the entry there is nothing to open, and the case fails here instead of indexing
        // an empty list.
        if (read.Count() != 1)
            return false;
        ByteBuf buf;
        PluginData rec = Plugin_OpenEntry(pkg, read.Items[0], buf);
        std::fprintf(stderr, "error \"%s\"\n", rec.Error.c_str());
        const bool ok = rec.Error == kNoMemory && rec.Count == 0;
        PKG_Close(pkg);
        return ok;
    });
    EXPECT_TRUE(passed);
}

// With no limit: a GAI and its background, each a file of 96 MiB, are read one after the other.
TEST(MemoryLimit, AGaiAndItsBackgroundAreNeverHeldAtOnce)
{
#ifdef TARNWICK_ASAN
    GTEST_SKIP() << "the sanitizer keeps freed memory resident for a while";
#endif
    constexpr int64_t kFile = 96 << 20;
    TempDir dir;
    const ByteBuf gi = gi_test::Gi(0, 0, 0, 4, 4, {});
    SaveBytes(dir / "a.gi", gi);
    SaveBytes(dir / "a.gai", gi_test::Gai(0, 0, 4, 4, true, {gi}));
    // Both files are valid at their start and zeros after that, so each loads as a small picture
    // while costing 96 MiB to read.
    for (const char* name : {"a.gi", "a.gai"})
        ASSERT_EQ(::truncate((dir / name).c_str(), kFile), 0);
    // Taken after the files are made, so that making them does not count.
    PeakMemory peak;
    PluginData rec = Plugin_OpenFile(dir / "a.gai");
    EXPECT_EQ(rec.Count, 1);
    EXPECT_EQ(rec.Error, "");
    // 150 lies between the 96 MiB of one file and the 192 MiB of both.
    EXPECT_LT(peak.GrowthMiB(), 150) << "the two files' bytes, 192 MiB, held at once";
    Plugin_Free(rec);
}

}  // namespace
