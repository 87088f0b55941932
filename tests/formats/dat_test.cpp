/*
 * Checks the dat tree in both directions, from bytes to nodes and back to the same bytes.
 * DAT_Decode gives a flat list in pre-order, where a folder's descendants follow it, and a stream
 * it refuses gives a tree with no nodes at all. Packed input is unpacked first, and the tree's
 * Packed flag makes DAT_Encode pack it again. Other tests cover DAT_GetChildren, progress events,
 * saving, and the limits on nesting and on path text.
 */
#include <gtest/gtest.h>

#include <random>
#include <set>

#include "formats/dat.h"
#include "formats/zlblock.h"
#include "services/files.h"
#include "support/temp_dir.h"
#include "support/work_recorder.h"

namespace {

// Builds streams field by field, independently of the writer.
struct Stream {
    ByteBuf b;
    // The write position, moved on by each Buf_Add call, so chained calls lay down bytes in the
    // order they are written.
    int32_t p = 0;
    Stream& Byte(uint8_t v) { return Buf_AddByte(b, p, v), *this; }
    Stream& Long(int32_t v) { return Buf_AddLong(b, p, v), *this; }
    // Characters go low byte first and two zero bytes end the text, so "Sub" takes 8 bytes.
    Stream& Text(const std::u16string& s)
    {
        for (char16_t c : s)
            Byte(static_cast<uint8_t>(c)).Byte(static_cast<uint8_t>(c >> 8));
        return Byte(0).Byte(0);
    }
    // A block of kind 1 holds records with two ids before the type; one of kind 0 holds only type,
    // name and value. A folder's record ends with its own block header, and its children must
    // follow at once.
    Stream& Block(uint8_t kind, int32_t count) { return Byte(kind).Long(count); }
    Stream& Value(int32_t id, const std::u16string& name, const std::u16string& value)
    {
        return Long(id).Long(id + 1000).Byte(DAT_Value).Text(name).Text(value);
    }
    Stream& Folder(int32_t id, const std::u16string& name, uint8_t kind, int32_t count)
    {
        return Long(id).Long(0).Byte(DAT_Folder).Text(name).Block(kind, count);
    }
};

// Root: Folder (id 5) with Sub (id 6, a plain block of two), then two values, then b.
ByteBuf Sample()
{
    Stream s;
    // Only the counts nest the records: Folder's two children are Sub and Ёлка, Sub's two are p
    // and q, so the last value falls to the root.
    s.Block(1, 2)
        .Folder(5, u"Folder", 1, 2)
        .Folder(6, u"Sub", 0, 2)
        .Byte(7).Text(u"p").Text(u"plain \xD800 lone")  // a type that plain blocks do not check, a lone surrogate
        .Byte(1).Text(u"q").Text(u"")
        .Value(7, u"Ёлка", u"зелёная")
        .Value(8, u"a", u"1");
    return s.b;
}

std::vector<std::u16string> Paths(const DAT_Tree& t)
{
    std::vector<std::u16string> out;
    for (const DAT_Node& n : t.Nodes)
        out.push_back(n.Path());
    return out;
}

} // namespace

TEST(Dat, DecodesTheTreeFlatInPreOrder)
{
    const DAT_Tree t = DAT_Decode(Sample());
    ASSERT_EQ(t.Count, 7);
    EXPECT_FALSE(t.Packed);
    EXPECT_EQ(Paths(t), (std::vector<std::u16string>{u"", u"Folder", u"Folder\\Sub", u"Folder\\Sub\\p",
                                                     u"Folder\\Sub\\q", u"Folder\\Ёлка", u"a"}));
    EXPECT_EQ(t.Nodes[0].ChildKind, 1);
    EXPECT_EQ(t.Nodes[0].ChildCount, 2);
    EXPECT_EQ(t.Nodes[1].Id, 5);
    EXPECT_EQ(t.Nodes[1].ChildCount, 2);
    EXPECT_EQ(t.Nodes[2].ChildKind, 0);
    EXPECT_EQ(t.Nodes[3].Type, 7);
    EXPECT_EQ(t.Nodes[3].Value, u"plain \xD800 lone");
    EXPECT_EQ(t.Nodes[4].Value, u"");
    EXPECT_EQ(t.Nodes[5].Id2, 1007);
    EXPECT_EQ(t.Nodes[5].Value, u"зелёная");
}

TEST(Dat, PlainAndPackedRoundTripsAreByteExact)
{
    const ByteBuf plain = Sample();
    EXPECT_EQ(DAT_Encode(DAT_Decode(plain)), plain);

    ByteBuf packed;
    ASSERT_TRUE(ZLib_PackBlock(packed, plain));
    DAT_Tree t = DAT_Decode(packed);
    ASSERT_EQ(t.Count, 7);
    EXPECT_TRUE(t.Packed);
    const ByteBuf again = DAT_Encode(t);
    EXPECT_EQ(Buf_ReadLong(again, 0), kZL01);
    ByteBuf inner;
    ASSERT_TRUE(ZLib_UnPackBlock(inner, again, -1, 0));
    EXPECT_EQ(inner, plain);
    // Packed alone picks the form written: once it is cleared, the same nodes come out as the
    // plain bytes.
    t.Packed = false;
    EXPECT_EQ(DAT_Encode(t), plain);
}

TEST(Dat, SmallTreesAndWhatFollowsTheRootBlock)
{
    DAT_Tree t = DAT_Decode(Stream().Block(1, 0).b);
    EXPECT_EQ(t.Count, 1);
    // Bytes after the root block are ignored, and not written again.
    ByteBuf tail = Stream().Block(0, 1).Byte(1).Text(u"").Text(u"").b;
    const ByteBuf withEmptyTexts = tail;
    tail.insert(tail.end(), {9, 9, 9});
    t = DAT_Decode(tail);
    ASSERT_EQ(t.Count, 2);
    EXPECT_EQ(DAT_Encode(t), withEmptyTexts);
    EXPECT_EQ(withEmptyTexts.size(), 5u + 1 + 2 + 2) << "an empty text is two zero bytes";
}

TEST(Dat, InvalidKindsAndTypesEmptyTheWholeTree)
{
    // One bad record also drops the nodes read before it: in the second case the valid v, A, B and
    // C are lost too. A count is refused as well when it is negative or when, like 1000 in a
    // stream of five bytes, it cannot be met.
    const ByteBuf cases[] = {
        Stream().Block(2, 0).b,
        // Type 3 three levels down.
        Stream().Block(1, 2).Value(1, u"v", u"x").Folder(2, u"A", 1, 1).Folder(3, u"B", 1, 1).Folder(4, u"C", 1, 1)
            .Long(5).Long(0).Byte(3).Text(u"bad").b,
        Stream().Block(1, -1).b,
        Stream().Block(0, 1000).b,        // more children than the bytes can hold
        ByteBuf{},
        ByteBuf{0x5A, 0x4C, 0x30, 0x31, 1, 0, 0, 0, 0},  // "ZL01" that does not unpack
        ByteBuf{1, 0, 0},                                // shorter than a count
    };
    for (const ByteBuf& b : cases) {
        const DAT_Tree t = DAT_Decode(b);
        EXPECT_EQ(t.Count, 0);
        EXPECT_TRUE(t.Nodes.empty());
    }
}

TEST(Dat, NestingUpTo256Levels)
{
    // The root is not counted as a level: 256 nested folders decode to 257 nodes, and one folder
    // more gives none.
    for (int levels : {256, 257}) {
        Stream s;
        s.Block(1, 1);
        for (int i = 0; i < levels; ++i)
            s.Folder(i, u"d", 1, i + 1 < levels ? 1 : 0);
        const DAT_Tree t = DAT_Decode(s.b);
        EXPECT_EQ(t.Count, levels <= 256 ? levels + 1 : 0) << levels;
        EXPECT_EQ(DAT_Encode(t), t.Count ? s.b : ByteBuf{});
    }
}

// Bytes of every text the tree holds, a folder text shared by many nodes counted once.
size_t HeldTextBytes(const DAT_Tree& t)
{
    // Paths are told apart by address, not content, so equal texts stored separately are each
    // counted and push the total up.
    std::set<const std::u16string*> folders;
    size_t bytes = 0;
    for (const DAT_Node& n : t.Nodes) {
        bytes += 2 * (n.Name.size() + n.Value.size());
        if (n.FolderPath && folders.insert(n.FolderPath.get()).second)
            bytes += 2 * n.FolderPath->size();
    }
    return bytes;
}

TEST(Dat, ALongFolderOfManyChildrenKeepsItsPathOnce)
{
    // 1 KB packed; a path text per child would take 80 MB.
    const std::u16string name(2000, u'd');
    Stream s;
    s.Block(1, 1).Folder(1, name, 0, 20000);
    for (int i = 0; i < 20000; ++i)
        s.Byte(1).Text(u"").Text(u"");
    ByteBuf packed;
    ZLib_PackBlock(packed, s.b);
    ASSERT_LT(packed.size(), 2000u);
    const DAT_Tree t = DAT_Decode(packed);
    ASSERT_EQ(t.Count, 20002);
    EXPECT_EQ(t.Nodes[1].Path(), name);
    EXPECT_EQ(t.Nodes[20001].Path(), name + u"\\");
    // The stream is about 104 KB, which puts the limit near 208 KB, far below what separate paths
    // would take.
    EXPECT_LT(HeldTextBytes(t), 2 * s.b.size());
    EXPECT_EQ(DAT_GetChildren(t, name, 1).Nodes.size(), 20000u);
    EXPECT_EQ(DAT_Encode(t), packed);
}

TEST(Dat, FolderPathsPastTheirBoundAreRefused)
{
    // Sibling folders in a long-named folder each have a path of their own: n x 4 KB of paths
    // from 16 bytes of stream each, refused past 16 x the stream and 1 MiB.
    const std::u16string name(2000, u'd');
    // 200 folders need about 800 KB of paths, more than 16 x their 7 KB stream but less than 1
    // MiB, and pass. 2000 folders need 8 MB, more than either bound, and are refused.
    for (int folders : {200, 2000}) {
        Stream s;
        s.Block(1, 1).Folder(1, name, 1, folders);
        for (int i = 0; i < folders; ++i)
            s.Folder(2 + i, u"", 1, 0);
        const DAT_Tree t = DAT_Decode(s.b);
        EXPECT_EQ(t.Count, folders == 200 ? folders + 2 : 0) << folders;
        if (t.Count) {
            EXPECT_EQ(t.Nodes[2].Path(), name + u"\\");
        }
    }
}

TEST(Dat, CutOrFlippedStreamsEndCleanly)
{
    ByteBuf plain = Sample();
    ByteBuf packed;
    ZLib_PackBlock(packed, plain);
    for (const ByteBuf* whole : {&plain, &packed}) {
        // The plain sample ends with the last byte its counts ask for, so even a cut of one byte
        // must give an empty tree.
        for (size_t cut = 0; cut < whole->size(); ++cut) {
            const ByteBuf part(whole->begin(), whole->begin() + static_cast<ptrdiff_t>(cut));
            EXPECT_EQ(DAT_Decode(part).Count, 0) << cut;
        }
    }
    // The fixed seed makes a failure repeatable. The two flips can hit the same bit and leave the
    // data as it was.
    std::mt19937 rng(11);
    for (int i = 0; i < 2000; ++i) {
        ByteBuf b = rng() % 2 ? plain : packed;
        for (int k = 0; k < 2; ++k)
            b[rng() % b.size()] ^= static_cast<uint8_t>(1 << (rng() % 8));
        const DAT_Tree t = DAT_Decode(b);
        if (t.Count > 0 && !t.Packed) {
            // What reads back writes back to the bytes that were read.
            const ByteBuf again = DAT_Encode(t);
            // A flip can lower a count, and what then follows the root block is ignored, so only
            // as many bytes are compared as were written.
            EXPECT_EQ(again, ByteBuf(b.begin(), b.begin() + static_cast<ptrdiff_t>(again.size())));
        }
    }
}

TEST(Dat, ChildrenOfOneFolder)
{
    const DAT_Tree t = DAT_Decode(Sample());
    const DAT_Tree root = DAT_GetChildren(t, u"", 0);
    EXPECT_EQ(root.Count, 2);
    ASSERT_EQ(Paths(root), (std::vector<std::u16string>{u"Folder", u"a"}));
    EXPECT_EQ(root.Nodes[1].Index, 6);
    // The path matches without regard to case, but the id must match too: "Folder" with id 4 finds
    // nothing. Index is the node's place in the full tree, not in the returned list.
    const DAT_Tree folder = DAT_GetChildren(t, u"folder", 5);
    EXPECT_EQ(folder.Count, 2);
    ASSERT_EQ(Paths(folder), (std::vector<std::u16string>{u"Folder\\Sub", u"Folder\\Ёлка"}));
    EXPECT_EQ(folder.Nodes[0].Index, 2);
    EXPECT_EQ(Paths(DAT_GetChildren(t, u"FOLDER\\SUB", 6)),
              (std::vector<std::u16string>{u"Folder\\Sub\\p", u"Folder\\Sub\\q"}));
    EXPECT_EQ(DAT_GetChildren(t, u"Folder", 4).Count, 0);
    EXPECT_TRUE(DAT_GetChildren(t, u"Folder", 4).Nodes.empty());
}

TEST(Dat, ATwinOfOnePathAndIdIsFoundFromItsOwnPlace)
{
    // Root: A (id 1) holding x, then A (id 1) holding y and z.
    const DAT_Tree t = DAT_Decode(Stream()
                                      .Block(1, 2)
                                      .Folder(1, u"A", 1, 1)
                                      .Value(2, u"x", u"")
                                      .Folder(1, u"A", 1, 2)
                                      .Value(3, u"y", u"")
                                      .Value(4, u"z", u"")
                                      .b);
    ASSERT_EQ(t.Count, 6);
    // The nodes 0 to 5 are the root, A, x, A, y and z. The search begins at from and collects the
    // children of both twins when both lie ahead, yet Count comes from the first one found: from 0
    // gives Count 1 with three nodes. From 2 only the second A is left, and from 4 there is none.
    // A start of -1 works like 0. Count and Nodes.size() can therefore differ.
    struct Case {
        int32_t from, count;
        std::vector<int32_t> indexes;
    } cases[] = {{0, 1, {2, 4, 5}}, {1, 1, {2, 4, 5}}, {2, 2, {4, 5}}, {3, 2, {4, 5}}, {4, 0, {}}, {-1, 1, {2, 4, 5}}};
    for (const Case& c : cases) {
        const DAT_Tree list = DAT_GetChildren(t, u"a", 1, c.from);
        EXPECT_EQ(list.Count, c.count) << c.from;
        std::vector<int32_t> indexes;
        for (const DAT_Node& n : list.Nodes)
            indexes.push_back(n.Index);
        EXPECT_EQ(indexes, c.indexes) << c.from;
    }
}

TEST(Dat, ProgressWhileReadingAndWriting)
{
    ByteBuf packed;
    ZLib_PackBlock(packed, Sample());
    // The recorder is created after the packing above, so the log opens with the decoder's own
    // events.
    WorkRecorder work;
    DAT_Tree t = DAT_Decode(packed);
    ASSERT_EQ(t.Count, 7);
    const std::vector<std::string> start{"value 0", "max " + std::to_string(packed.size()),
                                         "dat Распаковка данных ...", "yield",
                                         "value 0", "max " + std::to_string(Sample().size()),
                                         "dat ", "yield"};
    // The length is asserted first because entries 8 and 9 and the last three are then read
    // without another check.
    ASSERT_GE(work.log.size(), start.size() + 3);
    EXPECT_EQ(std::vector<std::string>(work.log.begin(), work.log.begin() + 8), start);
    // The first block finished is the innermost one: root header, Folder's and Sub's records, p and q.
    const int subEnd = 5 + (4 + 4 + 1 + 14 + 5) + (4 + 4 + 1 + 8 + 5) + (1 + 4 + 26) + (1 + 4 + 2);
    EXPECT_EQ(work.log[8], "value " + std::to_string(subEnd));
    EXPECT_EQ(work.log[9], "dat Чтение данных ...");
    const std::vector<std::string> cleared{"value 0", "max 1", "dat "};
    EXPECT_EQ(std::vector<std::string>(work.log.end() - 3, work.log.end()), cleared);

    work.log.clear();
    DAT_Encode(t);
    const std::vector<std::string> encoding{"value 0", "max 7", "dat "};
    EXPECT_EQ(std::vector<std::string>(work.log.begin(), work.log.begin() + 3), encoding);
    const auto compress = std::find(work.log.begin(), work.log.end(), "dat Сжатие данных ...");
    ASSERT_NE(compress, work.log.end());
    // Writing counts in nodes, and for seven of them the last value is 6. Compression follows
    // because this tree was read from packed bytes.
    EXPECT_EQ(*(compress - 1), "value 6");
    EXPECT_EQ(*(compress - 2), "dat Запись данных ...");
    EXPECT_EQ(work.datWork, "");
    EXPECT_EQ(work.max, 1);
}

TEST(Dat, SaveIsWholeOrNothing)
{
    TempDir dir;
    const std::string path = dir / "a.dat";
    ASSERT_TRUE(File_SaveBuf(path, ByteBuf{1, 2, 3}));
    DAT_Tree t = DAT_Decode(Sample());
    DAT_Tree broken = t;
    broken.Nodes[1].ChildCount = 100;  // counts that run past the nodes
    EXPECT_TRUE(DAT_Encode(broken).empty());
    // The first two failures aim at the existing file, with counts that do not add up and with no
    // nodes; its old bytes must survive both. The third has no folder to write into.
    EXPECT_FALSE(DAT_Save(path, broken));
    EXPECT_FALSE(DAT_Save(path, DAT_Tree{}));
    EXPECT_FALSE(DAT_Save(dir / "missing/a.dat", t));
    ByteBuf file;
    File_LoadBuf(path, file);
    EXPECT_EQ(file, (ByteBuf{1, 2, 3}));

    EXPECT_TRUE(DAT_Save(path, t));
    File_LoadBuf(path, file);
    EXPECT_EQ(file, Sample());
    EXPECT_EQ(DAT_Open(path).Count, 7);
    EXPECT_EQ(DAT_Open(dir / "none.dat").Count, 0);
    File_SaveBuf(dir / "empty.dat", ByteBuf{});
    EXPECT_EQ(DAT_Open(dir / "empty.dat").Count, 0);
}
