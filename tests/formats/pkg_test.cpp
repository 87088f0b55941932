/*
 * Checks the archive format from both sides: archives are written, as trees or as a raw root
 * block, then opened and read back through lists, trees and item data. In the file, 4 bytes come
 * first, the root block follows at offset 4, and a block is a header with fixed-size entries that
 * point to records or further blocks. A stored record is a 4-byte length and the content; a packed
 * one has a run of chunks there, each with its own length. Damaged, cyclic and oversized input is
 * fed in to see that reading ends, stays within its memory and reports failure.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <random>

#include "formats/pkg.h"
#include "formats/zlblock.h"
#include "services/files.h"
#include "support/message_recorder.h"
#include "support/peak_memory.h"
#include "support/pkg_builder.h"
#include "support/temp_dir.h"

namespace {

using Node = PkgNode;

// Every third byte counts up with its position and the others are random from 0 to 3, so the data
// packs well but is not uniform. The same seed gives the same bytes.
ByteBuf Content(size_t n, uint32_t seed)
{
    std::mt19937 rng(seed);
    ByteBuf v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = i % 3 ? static_cast<uint8_t>(rng() % 4) : static_cast<uint8_t>(i);
    return v;
}

// The record form used in the archive, a 4-byte length and then the body: 10 bytes of content make
// 14.
ByteBuf Record(const ByteBuf& body)
{
    ByteBuf rec;
    int32_t p = 0;
    Buf_AddLong(rec, p, ArraySize(body));
    Buf_AddBytes(rec, p, body.data(), body.size());
    return rec;
}

// A failed ASSERT ends this helper and not the test that called it; the test is still marked as
// failed and runs on.
void WriteArchive(const std::string& path, const std::vector<Node>& root)
{
    ASSERT_TRUE(WritePkgArchive(path, root));
}

// An archive whose root block holds the given items as they are.
void WriteRawRoot(const std::string& path, const std::vector<PKG_Item>& items, const ByteBuf& tail = {})
{
    int32_t h = PKG_Create(path);
    ASSERT_NE(h, 0);
    ASSERT_TRUE(PKG_WriteDir(h, 4, PKG_ItemList{items}));
    // The first byte after the entries. Tests work out the same sum to point their items into the
    // tail.
    const int32_t end = 4 + kPkgBlockHeader + kPkgEntryBytes * static_cast<int32_t>(items.size());
    ASSERT_TRUE(tail.empty() || PKG_WriteBytes(h, end, tail));
    PKG_Close(h);
}

// Sizes and offsets are taken as given and not checked against each other, so a test can describe
// a record that does not exist. For a real record, packed includes the 4 bytes of its length.
PKG_Item Item(const std::string& name, int32_t type, int32_t offset = 0, int32_t size = 0, int32_t packed = 0)
{
    PKG_Item item;
    item.Name = item.FullPath = name;
    item.Type = type;
    item.Offset = offset;
    item.Size = size;
    item.PackedSize = packed;
    return item;
}

std::vector<std::string> Paths(const PKG_ItemList& list)
{
    std::vector<std::string> out;
    for (const PKG_Item& item : list.Items)
        out.push_back(item.FullPath);
    return out;
}

// For lists from PKG_ReadDir, where FullPath holds the upper-case name field and not a path.
std::vector<std::string> Names(const PKG_ItemList& list)
{
    std::vector<std::string> out;
    for (const PKG_Item& item : list.Items)
        out.push_back(item.Name);
    return out;
}

// 63 characters is the longest name that a field holds.
const std::string k63(63, 'n');
// One character too many: the X at the end is lost in the archive, and 63 times m comes back.
const std::string k64 = std::string(63, 'm') + "X";

// Gathers the edge cases: an empty file and an empty folder, Cyrillic names, names at and over the
// field's length, and packed contents of 65536 and 65537 bytes, which are one full chunk and one
// chunk with a byte left over.
std::vector<Node> SampleTree()
{
    return {
        {"readme.txt", PKG_Stored, Content(10, 1), {}},
        {"Maps", PKG_Folder, {}, {
            {"big.bin", PKG_Packed, Content(65536, 2), {}},
            {"Sub", PKG_Folder, {}, {}},
            {"деревня.gi", PKG_Stored, Content(300, 3), {}},
        }},
        {"empty.dat", PKG_Stored, {}, {}},
        {"Карта ёж.gi", PKG_Packed, Content(65537, 4), {}},
        {k63, PKG_Stored, Content(1, 5), {}},
        {k64, PKG_Packed, Content(5, 6), {}},
    };
}

} // namespace

TEST(Pkg, TreeRoundTrip)
{
    TempDir dir;
    const auto tree = SampleTree();
    WriteArchive(dir / "a.pkg", tree);
    int32_t h = PKG_Open(dir / "a.pkg", false);
    ASSERT_NE(h, 0);
    EXPECT_EQ(PKG_RootOffset(h), 4);
    const PKG_ItemList list = PkgReadItems(h);
    // The list goes level by level: all items of the root come first, then what lies in Maps.
    EXPECT_EQ(Paths(list), (std::vector<std::string>{"readme.txt", "Maps", "empty.dat", "Карта ёж.gi", k63,
                                                     k64.substr(0, 63), "Maps\\big.bin", "Maps\\Sub",
                                                     "Maps\\деревня.gi"}));
    // In the order of the list above; nullptr marks the two folders, which have no data.
    const ByteBuf* want[] = {&tree[0].data, nullptr, &tree[2].data, &tree[3].data, &tree[4].data,
                             &tree[5].data, &tree[1].kids[0].data, nullptr, &tree[1].kids[2].data};
    for (int i = 0; i < list.Count(); ++i) {
        const PKG_Item& item = list.Items[i];
        ByteBuf data;
        EXPECT_TRUE(PKG_ReadData(h, data, item)) << item.FullPath;
        EXPECT_EQ(data, want[i] ? *want[i] : ByteBuf{}) << item.FullPath;
        EXPECT_EQ(item.Size, ArraySize(data)) << item.FullPath;
    }
    EXPECT_EQ(list.Items[3].Type, PKG_Packed);
    // An empty file has no record at all, not even the 4 bytes of a length.
    EXPECT_EQ(list.Items[2].PackedSize, 0);
    PKG_Close(h);
    // Closing sets the caller's handle to 0.
    EXPECT_EQ(h, 0);
}

TEST(Pkg, NameFieldsAreWindows1251WithTheirUpperCase)
{
    TempDir dir;
    WriteArchive(dir / "a.pkg", {{"ёЖz.gi", PKG_Stored, {}, {}}, {k63, PKG_Stored, {}, {}}});
    ByteBuf file;
    ASSERT_GT(File_LoadBuf(dir / "a.pkg", file), 0);
    // In Windows-1251 Ё is 0xA8, ё is 0xB8 and Ж is 0xC6. Ж is given in upper case already, so its
    // byte is the same in both fields.
    const uint8_t upper[] = {0xA8, 0xC6, 'Z', '.', 'G', 'I', 0};
    const uint8_t given[] = {0xB8, 0xC6, 'z', '.', 'g', 'i', 0};
    // An entry has the upper-case name at 8, the given name at 71, which is 8 + 63, and the type
    // at 134.
    const size_t entry = 4 + kPkgBlockHeader;
    EXPECT_TRUE(std::equal(upper, upper + 7, file.begin() + entry + 8));
    EXPECT_TRUE(std::equal(given, given + 7, file.begin() + entry + 71));
    // 63 characters fill the field without a NUL; the next field starts right after.
    const size_t second = entry + kPkgEntryBytes;
    // The last byte of the name field, at 71 + 62 = 133, right before the type.
    EXPECT_EQ(file[second + 71 + 62], 'n');
    EXPECT_EQ(Buf_ReadLong(file, static_cast<int32_t>(second + 134)), PKG_Stored);

    int32_t h = PKG_Open(dir / "a.pkg", false);
    const PKG_ItemList block = PKG_ReadDir(h, PKG_RootOffset(h));
    ASSERT_EQ(block.Count(), 2);
    // A block read by itself gives the upper-case field as FullPath; real paths come from walking
    // the tree.
    EXPECT_EQ(block.Items[0].FullPath, "ЁЖZ.GI");
    EXPECT_EQ(block.Items[0].Name, "ёЖz.gi");
    EXPECT_EQ(block.Items[1].Name, k63);
    PKG_Close(h);
}

TEST(Pkg, NameOutsideTheCodePageFailsTheBlock)
{
    TempDir dir;
    int32_t h = PKG_Create(dir / "a.pkg");
    uint8_t field[kPkgNameBytes];
    EXPECT_FALSE(PKG_WriteName(field, "日本.gi"));
    EXPECT_FALSE(PKG_WriteName(field, "bad\xFF"));
    // The first name is fine and the second is not. All names must be converted before anything is
    // written, or half a block would be left behind.
    EXPECT_FALSE(PKG_WriteDir(h, 4, PKG_ItemList{{Item("ok", PKG_Stored), Item("日本", PKG_Stored)}}));
    PKG_Close(h);
    ByteBuf file;
    // The 4 bytes are those that PKG_Create writes.
    EXPECT_EQ(File_LoadBuf(dir / "a.pkg", file), 4) << "nothing of the block written";
}

TEST(Pkg, ReadDirDropsOtherTypesAndReadDataLeavesFoldersAlone)
{
    TempDir dir;
    // Types 0 and 4 are dropped. The empty file stays although its offset of 9999 lies past the
    // end, since no byte is read for it.
    WriteRawRoot(dir / "a.pkg", {Item("zero", 0), Item("empty", PKG_Stored, 9999), Item("four", 4),
                                 Item("dir", PKG_Folder, 4)});
    int32_t h = PKG_Open(dir / "a.pkg", true);
    const PKG_ItemList block = PKG_ReadDir(h, 4);
    EXPECT_EQ(Names(block), (std::vector<std::string>{"empty", "dir"}));
    for (const PKG_Item& item : block.Items) {
        // Filled beforehand to show that success on an empty file or a folder leaves the buffer as
        // it was. A caller has to clear it if it wants emptiness.
        ByteBuf buf{1, 2, 3};
        EXPECT_TRUE(PKG_ReadData(h, buf, item));
        EXPECT_EQ(buf, (ByteBuf{1, 2, 3}));
    }
    PKG_Close(h);
}

TEST(Pkg, DisplayOrderAndFolderListings)
{
    TempDir dir;
    WriteArchive(dir / "a.pkg", {{"b.gi", PKG_Stored, {}, {}},
                                 {"A.gi", PKG_Stored, {}, {}},
                                 {"Sub", PKG_Folder, {}, {}},
                                 {"a.gi", PKG_Stored, {}, {}},
                                 {"Maps", PKG_Folder, {}, {{"y", PKG_Stored, {}, {}},
                                                             {"X", PKG_Folder, {}, {}}}}});
    int32_t h = PKG_Open(dir / "a.pkg", false);
    const PKG_Tree tree = PKG_ReadTree(h);
    // The tree holds all that the listings need, so the archive can be closed before they are
    // made.
    PKG_Close(h);
    auto paths = [&](int32_t folder) {
        std::vector<std::string> out;
        for (int32_t node : PKG_ListFolder(tree, folder))
            out.push_back(PKG_TreePath(tree, node));
        return out;
    };
    for (const char* folder : {"", "\\"})
        EXPECT_EQ(PKG_FindFolder(tree, folder), kPkgTreeRoot) << folder;
    // Folders come before files, each group by upper-case name. A.gi and a.gi are equal that way
    // and keep their order in the archive.
    EXPECT_EQ(paths(kPkgTreeRoot), (std::vector<std::string>{"Maps", "Sub", "A.gi", "a.gi", "b.gi"}));
    const int32_t maps = PKG_FindFolder(tree, "Maps");
    // Case does not matter, nor does a backslash at either end.
    for (const char* folder : {"MAPS\\", "maps", "\\Maps"})
        EXPECT_EQ(PKG_FindFolder(tree, folder), maps) << folder;
    EXPECT_EQ(paths(maps), (std::vector<std::string>{"Maps\\X", "Maps\\y"}));
    EXPECT_EQ(PKG_TreePath(tree, PKG_FindFolder(tree, "maps\\x")), "Maps\\X");
    EXPECT_TRUE(paths(PKG_FindFolder(tree, "Sub")).empty());
    // A file is not found as a folder, and Maps is looked for below Sub, not in the root.
    for (const char* none : {"Nothing", "b.gi", "Maps\\y", "Sub\\Maps"})
        EXPECT_EQ(PKG_FindFolder(tree, none), kPkgNoFolder) << none;
    EXPECT_TRUE(paths(kPkgNoFolder).empty());
}

TEST(Pkg, ListingsAreStableByUpperCase)
{
    TempDir dir;
    std::vector<Node> root;
    for (const char* name : {"б", "a2", "Б", "A1", "ё", "Я"})
        root.push_back({name, PKG_Stored, {}, {}});
    WriteArchive(dir / "a.pkg", root);
    int32_t h = PKG_Open(dir / "a.pkg", true);
    const PKG_Tree tree = PKG_ReadTree(h);
    PKG_Close(h);
    std::vector<std::string> names;
    for (int32_t node : PKG_ListFolder(tree, kPkgTreeRoot))
        names.push_back(tree.Nodes[static_cast<size_t>(node)].Item.Name);
    // In upper case б and Б are equal and stay as written. Ё comes before Б both in Windows-1251,
    // 0xA8 against 0xC1, and in Unicode.
    EXPECT_EQ(names, (std::vector<std::string>{"A1", "a2", "ё", "б", "Б", "Я"}));
}

TEST(Pkg, OpenAndCreateFailures)
{
    TempDir dir;
    {
        MessageRecorder rec;
        int32_t error = -1;
        // With true as the second argument a failure is handed back as a number and no message
        // appears; the calls below, with false, show one.
        EXPECT_EQ(PKG_Open(dir / "missing.pkg", true, &error), 0);
        EXPECT_EQ(error, 76);
        EXPECT_TRUE(rec.shown.empty());
        EXPECT_EQ(PKG_Open(dir / "missing.pkg", false), 0);
        EXPECT_EQ(PKG_Open(dir.path(), false), 0);
        EXPECT_EQ(PKG_Create(dir / "no/such/folder.pkg"), 0);
        // Three messages for the three failures after the quiet one, in the order of the calls.
        ASSERT_EQ(rec.shown.size(), 3u);
        EXPECT_EQ(rec.shown[0].text, "Invalid path.");
        EXPECT_EQ(rec.shown[1].text, "File access denied.");
        EXPECT_EQ(rec.shown[2].text, "Invalid path.");
    }
    // Over 2^31 - 1 bytes: refused, with no message of the four.
    const std::string huge = dir / "huge.pkg";
    int fd = ::open(huge.c_str(), O_WRONLY | O_CREAT, 0644);
    // 2^31 bytes, one more than a signed 32-bit offset can reach. Nothing is written, so the disk
    // is hardly used.
    ASSERT_EQ(::ftruncate(fd, int64_t{1} << 31), 0);
    ::close(fd);
    MessageRecorder rec;
    EXPECT_EQ(PKG_Open(huge, false), 0);
    EXPECT_TRUE(rec.shown.empty());
}

TEST(Pkg, APipeNamedLikeAnArchiveOpensEmptyWithoutWaiting)
{
    TempDir dir;
    const std::string fifo = dir / "pipe.pkg";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Opening a pipe for reading normally waits for a writer. There is none here, so a plain open
    // would hang the test.
    int32_t h = PKG_Open(fifo, true);
    EXPECT_EQ(PkgReadItems(h).Count(), 0);
    PKG_Close(h);
}

TEST(Pkg, CreateTruncatesAndWritesStopAt32Bits)
{
    TempDir dir;
    ASSERT_TRUE(File_SaveBuf(dir / "a.pkg", ByteBuf(5000, 7)));
    int32_t h = PKG_Create(dir / "a.pkg");
    ASSERT_NE(h, 0);
    // Four bytes from 2^31 - 4 would end at 2^31, one past the largest 32-bit size.
    EXPECT_FALSE(PKG_WriteBytes(h, INT32_MAX - 3, ByteBuf(4)));
    EXPECT_FALSE(PKG_WriteBytes(h, -1, ByteBuf(1)));
    // The header alone would end exactly at the limit, so it is the entry that does not fit.
    EXPECT_FALSE(PKG_WriteDir(h, INT32_MAX - kPkgBlockHeader, PKG_ItemList{{Item("a", 1)}}));
    PKG_Close(h);
    // The first close has set the handle to 0, and closing 0 does nothing.
    PKG_Close(h);
    ByteBuf file;
    EXPECT_EQ(File_LoadBuf(dir / "a.pkg", file), 4);
    // None of the 5000 old bytes are left, just the root block's offset of 4 in little-endian
    // form.
    EXPECT_EQ(file, (ByteBuf{4, 0, 0, 0}));
}

TEST(Pkg, HandlesAreSmallAndIndependent)
{
    TempDir dir;
    WriteArchive(dir / "a.pkg", SampleTree());
    int32_t a = PKG_Open(dir / "a.pkg", true), b = PKG_Open(dir / "a.pkg", true);
    ASSERT_GT(a, 0);
    ASSERT_GT(b, 0);
    EXPECT_NE(a, b);
    const PKG_ItemList ta = PkgReadItems(a);
    ByteBuf data;
    EXPECT_TRUE(PKG_ReadData(a, data, ta.Items[3]));
    EXPECT_EQ(Paths(PkgReadItems(b)), Paths(ta));
    // Keeps the number, as closing sets the variable to 0. The old number must then read nothing
    // while the other handle goes on working.
    const int32_t closed = a;
    PKG_Close(a);
    EXPECT_EQ(PkgReadItems(closed).Count(), 0);
    EXPECT_FALSE(PKG_ReadData(closed, data, ta.Items[3]));
    PKG_Close(b);
    int32_t zero = 0;
    PKG_Close(zero);
}

TEST(Pkg, CyclesAndSharedBlocksEnd)
{
    TempDir dir;
    // The root lists itself and, twice, one block that lists the root again.
    const int32_t sub = 4 + kPkgBlockHeader + 3 * kPkgEntryBytes;
    int32_t h = PKG_Create(dir / "a.pkg");
    ASSERT_TRUE(PKG_WriteDir(h, 4, PKG_ItemList{{Item("self", PKG_Folder, 4), Item("one", PKG_Folder, sub),
                                                 Item("two", PKG_Folder, sub)}}));
    ASSERT_TRUE(PKG_WriteDir(h, sub, PKG_ItemList{{Item("back", PKG_Folder, 4), Item("f", PKG_Stored)}}));
    PKG_Close(h);
    h = PKG_Open(dir / "a.pkg", true);
    const PKG_Tree tree = PKG_ReadTree(h);
    // A block is walked once. The first entry to point at it wins, so "two" is left out along with
    // both ways back to the root.
    EXPECT_EQ(Paths(PkgTreeItems(tree)), (std::vector<std::string>{"one", "one\\f"}));
    EXPECT_EQ(tree.Skipped, 3) << "self, two and back";
    PKG_Close(h);
}

TEST(Pkg, WalkStopsBelow64Levels)
{
    TempDir dir;
    std::vector<Node> root;
    std::vector<Node>* level = &root;
    for (int i = 0; i < 70; ++i) {
        // Both entries go in before the address of the folder's children is taken: another
        // push_back may move the vector's elements and leave the pointer dangling.
        level->push_back({"d", PKG_Folder, {}, {}});
        level->push_back({"f", PKG_Stored, {}, {}});
        level = &level->front().kids;
    }
    WriteArchive(dir / "a.pkg", root);
    int32_t h = PKG_Open(dir / "a.pkg", true);
    const PKG_Tree tree = PKG_ReadTree(h);
    const PKG_ItemList list = PkgTreeItems(tree);
    PKG_Close(h);
    // 64 folders below the root, and the files of the root and of each of them.
    EXPECT_EQ(list.Count(), 64 + 65);
    EXPECT_EQ(tree.Skipped, 1);
    size_t deepest = 0;
    for (const PKG_Item& item : list.Items)
        deepest = std::max(deepest, static_cast<size_t>(std::count(item.FullPath.begin(), item.FullPath.end(), '\\')));
    EXPECT_EQ(deepest, 64u);
}

TEST(Pkg, RecordsOutsideTheFileAreDropped)
{
    TempDir dir;
    const int32_t end = 4 + kPkgBlockHeader + 6 * kPkgEntryBytes;  // the file ends after the block and 10 bytes
    // The record "ok" ends on the file's last byte, at 4 + 6 = 10. "past" and "packed" reach one
    // byte further with 11, and "huge" has a packed size of 0, so its plain size must be checked
    // as well.
    WriteRawRoot(dir / "a.pkg", {Item("ok", PKG_Stored, end, 6, 10), Item("past", PKG_Stored, end, 7, 11),
                                 Item("negative", PKG_Stored, -4, 1, 5), Item("dir", PKG_Folder, end + 5),
                                 Item("packed", PKG_Packed, end, 100, 11), Item("huge", PKG_Stored, end, INT32_MAX)},
                 ByteBuf{6, 0, 0, 0, 1, 2, 3, 4, 5, 6});
    int32_t h = PKG_Open(dir / "a.pkg", true);
    const PKG_ItemList list = PkgReadItems(h);
    ASSERT_EQ(Names(list), (std::vector<std::string>{"ok"}));
    ByteBuf data;
    EXPECT_TRUE(PKG_ReadData(h, data, list.Items[0]));
    EXPECT_EQ(data, (ByteBuf{1, 2, 3, 4, 5, 6}));
    // Called with an offset and size directly, past the filter of the listing, so the read needs
    // its own bounds check.
    EXPECT_FALSE(PKG_ReadStored(h, data, end, 7));
    EXPECT_FALSE(PKG_ReadStored(h, data, end, INT32_MAX));
    EXPECT_EQ(data.size(), 6u) << "buffer kept on failure";
    PKG_Close(h);
}

TEST(Pkg, PackedRecordsThatDoNotUnpackFail)
{
    TempDir dir;
    // Two chunks, of 65536 and 4464 bytes.
    const ByteBuf content = Content(70000, 9);
    ByteBuf run;
    ZLib_PackChunks(run, content);
    const int32_t end = 4 + kPkgBlockHeader + kPkgEntryBytes;
    // Taken from the intact run, also for the case that cuts it. PKG_ReadPacked is given no packed
    // size and has to go by the record's own length.
    const int32_t packed = ArraySize(run) + 4;
    struct Case {
        const char* what;
        int32_t size;
        std::function<void(ByteBuf&)> damage;
        bool ok;
    } cases[] = {
        {"intact", 70000, [](ByteBuf&) {}, true},
        {"size larger than the content", 70001, [](ByteBuf&) {}, false},
        {"size of 2^31 - 1", INT32_MAX, [](ByteBuf&) {}, false},
        {"size smaller than the content", 69999, [](ByteBuf&) {}, false},
        {"first chunk broken", 70000, [](ByteBuf& r) { r[40] ^= 0xFF; }, false},
        {"chunk length past the run", 70000, [](ByteBuf& r) { Buf_WriteLong(r, 0, ArraySize(r)); }, false},
        {"chunk length below a header", 70000, [](ByteBuf& r) { Buf_WriteLong(r, 0, 7); }, false},
        {"run cut", 70000, [](ByteBuf& r) { r.resize(r.size() - 1); }, false},
    };
    for (const Case& c : cases) {
        ByteBuf damaged = run;
        c.damage(damaged);
        WriteRawRoot(dir / "a.pkg", {Item("p", PKG_Packed, end, c.size, packed)}, Record(damaged));
        int32_t h = PKG_Open(dir / "a.pkg", true);
        ByteBuf data;
        EXPECT_EQ(PKG_ReadPacked(h, data, end, c.size), c.ok) << c.what;
        // Deflate expands to at most about 1032 times its input, so the buffer is bound by the
        // packed bytes and not by a claimed size such as 2^31 - 1.
        EXPECT_LE(data.size(), 1032u * run.size()) << c.what;
        EXPECT_EQ(data == content, c.ok) << c.what;
        PKG_Close(h);
    }
}

TEST(Pkg, CutAndFlippedArchivesEndCleanly)
{
    TempDir dir;
    const Node e{"E", PKG_Folder, {}, {{"c", PKG_Stored, Content(3, 3), {}}}};
    WriteArchive(dir / "a.pkg", {{"a", PKG_Stored, Content(40, 1), {}},
                                 {"D", PKG_Folder, {}, {{"b", PKG_Packed, Content(900, 2), {}}, e}},
                                 {"p", PKG_Packed, Content(2000, 4), {}}});
    ByteBuf whole;
    File_LoadBuf(dir / "a.pkg", whole);
    auto walk = [&](const ByteBuf& bytes) {
        File_SaveBuf(dir / "b.pkg", bytes);
        int32_t h = PKG_Open(dir / "b.pkg", true);
        // Even a file cut to nothing opens; the damage shows when it is read.
        ASSERT_NE(h, 0);
        for (const PKG_Item& item : PkgReadItems(h).Items) {
            ByteBuf data;
            // Folders are left out because a read leaves the buffer empty for them, while a
            // flipped bit may have given them a size.
            if (PKG_ReadData(h, data, item) && item.Type != PKG_Folder) {
                EXPECT_EQ(ArraySize(data), item.Size);
            }
        }
        PKG_Close(h);
    };
    // Cuts the archive at each length from 0 up to one byte short of the whole.
    for (size_t cut = 0; cut < whole.size(); ++cut)
        walk(ByteBuf(whole.begin(), whole.begin() + static_cast<ptrdiff_t>(cut)));
    // A fixed seed, so a failing round can be repeated. Each round flips single bits at up to
    // three places.
    std::mt19937 rng(3);
    for (int i = 0; i < 500; ++i) {
        ByteBuf b = whole;
        for (int k = 0; k < 3; ++k)
            b[rng() % b.size()] ^= static_cast<uint8_t>(1 << (rng() % 8));
        walk(b);
    }
}

TEST(Pkg, LongPathsListWholeInMemoryOfTheArchivesSize)
{
    // 64 folders of 60-character names, 16 000 files at the bottom: 2.5 MB of archive whose
    // paths would take 62 MB. The tree holds each name once.
    TempDir dir;
    WriteArchive(dir / "a.pkg", PkgLongPathTree(16000));
    const auto archive = static_cast<long>(std::filesystem::file_size(dir / "a.pkg"));
    int32_t h = PKG_Open(dir / "a.pkg", true);
    // Comes before the starting point is taken, so that memory freed while building the archive
    // does not hide what the tree needs.
    PeakMemory::ReleaseFreed();
    const PeakMemory peak;
    const PKG_Tree tree = PKG_ReadTree(h);
    const int64_t used = peak.GrowthMiB();
    PKG_Close(h);
    ASSERT_EQ(tree.Count(), 64 + 16000);
    EXPECT_FALSE(tree.Refused);
    EXPECT_EQ(tree.Skipped, 0);
    // Four times the archive plus 4 MiB: about 13 for 2.5 MB, before the factor, and far below the
    // 62 MB that full paths would take.
    EXPECT_LT(used, kPeakFactor * (4 * archive / (1 << 20) + 4)) << "MiB for an archive of " << archive << " bytes";
    // Nodes are stored level by level, so the last one is a file at the bottom.
    const int32_t bottom = tree.Count() - 1;
    const std::string path = PKG_TreePath(tree, bottom);
    // 64 folder names of 60 characters with a backslash each, then the file's own 60: 3964.
    EXPECT_EQ(path.size(), 64u * 61 + 60);
    EXPECT_EQ(PKG_ListFolder(tree, PKG_FindFolder(tree, path.substr(0, path.rfind('\\')))).size(), 16000u);
}

TEST(Pkg, AFailedPackedItemLeavesAnEmptyBuffer)
{
    TempDir dir;
    const ByteBuf content = Content(200000, 5);
    ByteBuf run;
    ZLib_PackChunks(run, content);
    const int32_t end = 4 + kPkgBlockHeader + kPkgEntryBytes;
    // 200000 bytes make four chunks, so this breaks the first, one in the middle and the last,
    // which holds 3392 bytes. Chunks unpacked before the broken one must not be left in the
    // buffer.
    for (int32_t chunk : {0, 1, 3}) {
        ByteBuf damaged = run;
        int32_t p = 0;
        // Steps over a chunk: 4 bytes of length and then as many bytes as it says.
        for (int32_t i = 0; i < chunk; ++i)
            p += 4 + Buf_ReadLong(damaged, p);
        damaged[p + 30] ^= 0x55;  // inside that chunk's stream
        const PKG_Item item = Item("p", PKG_Packed, end, ArraySize(content), ArraySize(run) + 4);
        WriteRawRoot(dir / "a.pkg", {item}, Record(damaged));
        int32_t h = PKG_Open(dir / "a.pkg", true);
        ByteBuf data{1, 2, 3};
        EXPECT_FALSE(PKG_ReadData(h, data, item)) << chunk;
        EXPECT_TRUE(data.empty()) << chunk;
        // The memory is given back too, not merely the size set to 0.
        EXPECT_EQ(data.capacity(), 0u) << chunk;
        PKG_Close(h);
    }
}

TEST(Pkg, JunkClaimingAGigabyteTakesNoMemoryForIt)
{
    // 1 MiB of junk as a packed record of 1000 MiB: nothing may be made for the claimed size.
    TempDir dir;
    std::mt19937 rng(8);
    ByteBuf junk(1 << 20);
    for (uint8_t& b : junk)
        b = static_cast<uint8_t>(rng());
    Buf_WriteLong(junk, 0, 4000);  // a first chunk that lies in the run
    const int32_t end = 4 + kPkgBlockHeader + kPkgEntryBytes;
    // 1000 MiB is less than 1032 times the 1 MiB of junk, so the ratio of the sizes alone does not
    // rule the claim out.
    const PKG_Item item = Item("p", PKG_Packed, end, 1000 << 20, ArraySize(junk) + 4);
    WriteRawRoot(dir / "a.pkg", {item}, Record(junk));
    int32_t h = PKG_Open(dir / "a.pkg", true);
    // Taken after the junk and the archive are made, so the growth is that of the read.
    const PeakMemory peak;
    ByteBuf data;
    EXPECT_FALSE(PKG_ReadData(h, data, item));
    EXPECT_TRUE(data.empty());
    EXPECT_LT(peak.GrowthMiB(), 64);
    PKG_Close(h);
}

TEST(Pkg, APackedItemReplacesWhatTheBufferHeld)
{
    // The buffer's old bytes are unpacked over in place: none of them may show through.
    TempDir dir;
    const ByteBuf content = Content(150000, 6);
    WriteArchive(dir / "a.pkg", {{"p", PKG_Packed, content, {}}});
    int32_t h = PKG_Open(dir / "a.pkg", true);
    const PKG_ItemList list = PkgReadItems(h);
    ASSERT_EQ(list.Count(), 1);
    // Empty, smaller than the content, exactly one chunk, the same size, and larger, where the
    // buffer has to shrink to 150000.
    for (size_t old : {size_t{0}, size_t{10}, size_t{65536}, content.size(), size_t{400000}}) {
        ByteBuf data(old, 0xEE);
        EXPECT_TRUE(PKG_ReadData(h, data, list.Items[0])) << old;
        EXPECT_EQ(data, content) << old;
    }
    PKG_Close(h);
}

TEST(Pkg, LargePackedItemsReadByteForByteOrFailWhole)
{
    // 81 chunks over two windows of the record. Each case is read into a new buffer and over a
    // kept one that holds other bytes, larger and smaller than the content.
    TempDir dir;
    const ByteBuf content = Content(80 * 65536 + 123, 11);
    ByteBuf run;
    ZLib_PackChunks(run, content);
    // A run whose second chunk gives only 4464 bytes: the chunks' contents follow each other.
    const ByteBuf head = Content(70000, 12);
    ByteBuf uneven, tail;
    ZLib_PackChunks(uneven, head);
    ZLib_PackChunks(tail, content);
    uneven.insert(uneven.end(), tail.begin(), tail.end());
    ByteBuf joined = head;
    joined.insert(joined.end(), content.begin(), content.end());
    // The offset of a chunk's length field, counting chunks from 0. Asked for chunk 71 it gives
    // the end of chunk 70, which is where one of the cases cuts.
    auto chunkAt = [](const ByteBuf& r, int32_t chunk) {
        int32_t p = 0;
        for (int32_t i = 0; i < chunk; ++i)
            p += 4 + Buf_ReadLong(r, p);
        return p;
    };
    const int32_t total = ArraySize(content);
    // Chunks 0 to 63 form the first window and 64 to 80 the second, so damage at 30 and at 70
    // falls on either side. The last chunk holds just 123 bytes, so its damage is placed closer to
    // its start.
    struct Case {
        const char* what;
        const ByteBuf& run;
        int32_t size;
        std::function<void(ByteBuf&)> damage;
        const ByteBuf* want;  // nullptr: the read fails
    } cases[] = {
        {"intact", run, total, [](ByteBuf&) {}, &content},
        {"size one byte larger", run, total + 1, [](ByteBuf&) {}, nullptr},
        {"size one chunk larger", run, total + 65536, [](ByteBuf&) {}, nullptr},
        {"size one byte smaller", run, total - 1, [](ByteBuf&) {}, nullptr},
        {"a chunk short of 64 KiB in the middle", uneven, ArraySize(joined), [](ByteBuf&) {}, &joined},
        {"first chunk broken", run, total, [&](ByteBuf& r) { r[chunkAt(r, 0) + 40] ^= 0x55; }, nullptr},
        {"chunk of the first window broken", run, total, [&](ByteBuf& r) { r[chunkAt(r, 30) + 40] ^= 0x55; }, nullptr},
        {"chunk of the second window broken", run, total, [&](ByteBuf& r) { r[chunkAt(r, 70) + 40] ^= 0x55; }, nullptr},
        {"last chunk broken", run, total, [&](ByteBuf& r) { r[chunkAt(r, 80) + 20] ^= 0x55; }, nullptr},
        {"chunk length past the run", run, total,
         [&](ByteBuf& r) { Buf_WriteLong(r, chunkAt(r, 70), ArraySize(r)); }, nullptr},
        {"chunk length below a header", run, total, [&](ByteBuf& r) { Buf_WriteLong(r, chunkAt(r, 70), 7); }, nullptr},
        {"run cut in the last chunk", run, total, [](ByteBuf& r) { r.resize(r.size() - 1); }, nullptr},
        {"run cut after chunk 70", run, total, [&](ByteBuf& r) { r.resize(static_cast<size_t>(chunkAt(r, 71))); },
         nullptr},
    };
    const int32_t end = 4 + kPkgBlockHeader + kPkgEntryBytes;
    for (const Case& c : cases) {
        ByteBuf damaged = c.run;
        c.damage(damaged);
        // The packed size follows the damaged run, so the record always lies inside the file and a
        // failure comes from unpacking, not from the check of its bounds.
        const PKG_Item item = Item("p", PKG_Packed, end, c.size, ArraySize(damaged) + 4);
        WriteRawRoot(dir / "a.pkg", {item}, Record(damaged));
        int32_t h = PKG_Open(dir / "a.pkg", true);
        for (size_t old : {size_t{0}, size_t{65536 * 3 + 5}, content.size() + 70000}) {
            ByteBuf data(old, 0xEE);
            EXPECT_EQ(PKG_ReadData(h, data, item), c.want != nullptr) << c.what << ", " << old;
            if (c.want)
                EXPECT_TRUE(data == *c.want) << c.what << ", " << old;
            else
                EXPECT_EQ(data.capacity(), 0u) << c.what << ", " << old;
        }
        // Handed on a window at a time: the same bytes, in pieces of at most 64 chunks.
        ByteBuf streamed;
        size_t largest = 0;
        // On a failure the sink may already have had earlier windows, so the bytes are compared
        // just for the cases that succeed.
        const bool read = PKG_ReadDataTo(h, item, [&](const uint8_t* p, size_t n) {
            streamed.insert(streamed.end(), p, p + n);
            largest = std::max(largest, n);
            return true;
        });
        EXPECT_EQ(read, c.want != nullptr) << c.what;
        EXPECT_TRUE(!c.want || streamed == *c.want) << c.what;
        EXPECT_LE(largest, size_t{64} * 65536 + 65535) << c.what;
        PKG_Close(h);
    }
}

TEST(Pkg, EntriesAreHandedOnAWindowAtATime)
{
    TempDir dir;
    // 9 MiB and 5 bytes: with windows of 4 MiB that makes pieces of 4 MiB, 4 MiB and 1 MiB + 5,
    // for the stored and the packed entry alike.
    const ByteBuf content = Content(9 * 65536 * 16 + 5, 13);
    WriteArchive(dir / "a.pkg", {{"s", PKG_Stored, content, {}}, {"p", PKG_Packed, content, {}}, {"e", PKG_Stored, {}, {}}});
    int32_t h = PKG_Open(dir / "a.pkg", true);
    const PKG_ItemList list = PKG_ReadDir(h, PKG_RootOffset(h));
    ASSERT_EQ(list.Count(), 3);
    for (const PKG_Item& item : list.Items) {
        std::vector<ByteBuf> pieces;
        EXPECT_TRUE(PKG_ReadDataTo(h, item, [&](const uint8_t* p, size_t n) {
            pieces.emplace_back(p, p + n);
            return true;
        })) << item.Name;
        ByteBuf joined;
        for (const ByteBuf& piece : pieces) {
            EXPECT_LE(piece.size(), size_t{4} << 20) << item.Name;
            joined.insert(joined.end(), piece.begin(), piece.end());
        }
        EXPECT_TRUE(joined == (item.Name == "e" ? ByteBuf{} : content)) << item.Name;
        // An empty entry succeeds without calling the sink at all.
        EXPECT_EQ(pieces.size(), item.Name == "e" ? 0u : 3u) << item.Name;
        // A sink that refuses ends the reading there.
        int calls = 0;
        // The comma counts the call and then returns false. The read stops after that one call and
        // reports failure, except for the empty entry, where there is nothing to refuse.
        EXPECT_EQ(PKG_ReadDataTo(h, item, [&](const uint8_t*, size_t) { return ++calls, false; }), item.Name == "e");
        EXPECT_EQ(calls, item.Name == "e" ? 0 : 1) << item.Name;
    }
    PKG_Close(h);
}
