/*
 * Runs Pack_Run over real folders in a temporary directory and checks the archive, log, messages
 * and result it leaves. A typical test writes a source tree with Put and Bytes, packs it with a
 * FakeHost in the window's place, then compares what Unpack reads back with DiskTree, or compares
 * the raw bytes with an archive built by WritePkgArchive. Where a run has to fail or stop, the
 * tests check that an old archive keeps its bytes and that no temporary file stays beside it. Some
 * hosts override Log to change the disk in the middle of a run, so the order of the log lines
 * matters to the setup as well as to the checks.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>

#include "formats/pack_pool.h"
#include "formats/pkg.h"
#include "formats/zlblock.h"
#include "mainwindow/pack_run.h"
#include "services/files.h"
#include "support/fifo.h"
#include "support/message_recorder.h"
#include "support/peak_memory.h"
#include "support/pkg_builder.h"
#include "support/size_limit.h"
#include "support/special_files.h"
#include "support/temp_dir.h"
#define TARNWICK_DISK_SEAM
#include "support/small_disk.h"

namespace fs = std::filesystem;

namespace {

// Records what the packer reports and answers its questions from plain fields. The abort answer is
// computed from the length of the log, so a test stops a run at a known entry without timers or a
// second thread.
class FakeHost : public PackHost {
public:
    std::vector<std::string> log;
    std::string label;
    int yields = 0, beeps = 0;
    bool storeOnly = false;
    // Aborts once this many entry lines are logged (-1 never).
    int abortAfterLines = -1;

    void Log(const std::string& line) override { log.push_back(line); }
    void SetWorkLabel(const std::string& text) override { label = text; }
    void Yield() override { ++yields; }
    // Returns at once, since the fake has no paused state; false tells the packer that the run was
    // aborted, in agreement with Aborted.
    bool WaitWhilePaused() override { return !Aborted(); }
    // Compares against all logged lines, whatever their kind, so with a limit of 2 the answer
    // turns true as soon as the second line is in the log and stays true after that.
    bool Aborted() override { return abortAfterLines >= 0 && static_cast<int>(log.size()) >= abortAfterLines; }
    bool StoreOnly() override { return storeOnly; }
    // Goes through Msg_Error so that a MessageRecorder alive in the test sees the message; tests
    // that expect an error read it from messages.shown, not from the host.
    void ShowError(const std::string& text) override { Msg_Error(text); }
    void Beep() override { ++beeps; }
};

// Creates the missing parent folders first, so a test can name a deep path in one call. An
// existing file is truncated and replaced, and empty bytes give an empty file.
void Put(const std::string& path, const ByteBuf& bytes)
{
    fs::create_directories(fs::path(path).parent_path());
    // The stream is a temporary: it is flushed and closed at the end of this statement, so the
    // file is complete before the next line lists, resizes or packs it.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
}

// Makes repeatable content of two kinds: noise that hardly compresses, or text that compresses
// well. The seed matters only for the noise; two text buffers of the same size are equal whatever
// their seeds.
ByteBuf Bytes(size_t n, uint32_t seed, bool random)
{
    std::mt19937 rng(seed);
    ByteBuf v(n);
    // The text repeats an 8-byte word and shifts its letters by 0, 1 or 2, changing every 997
    // bytes: byte 0 is 'h', byte 1000 is again at position 0 of the word but reads 'i', as 1000 /
    // 997 = 1. Long buffers are therefore not one endless repeat.
    for (size_t i = 0; i < n; ++i)
        v[i] = random ? static_cast<uint8_t>(rng()) : static_cast<uint8_t>("harbour "[i % 8] + (i / 997) % 3);
    return v;
}

ByteBuf Load(const std::string& path)
{
    ByteBuf b;
    File_LoadBuf(path, b);
    return b;
}

// Every file of the archive by its inner path, read back through the reader.
std::map<std::string, ByteBuf> Unpack(const std::string& archive, std::vector<std::string>* folders = nullptr)
{
    std::map<std::string, ByteBuf> out;
    // Zero means that the archive did not open. The check does not stop the caller's test, so the
    // failure is reported with the archive's path.
    int32_t h = PKG_Open(archive, true);
    EXPECT_NE(h, 0) << archive;
    for (const PKG_Item& item : PkgReadItems(h).Items) {
        // Folders carry no data and go only to the optional list, in the reader's order. The
        // returned map holds files alone, which is what lets it be compared with DiskTree, where
        // empty folders do not show either.
        if (item.Type == PKG_Folder) {
            if (folders)
                folders->push_back(item.FullPath);
            continue;
        }
        ByteBuf data;
        EXPECT_TRUE(PKG_ReadData(h, data, item)) << item.FullPath;
        out[item.FullPath] = data;
    }
    PKG_Close(h);
    return out;
}

// The files of a disk tree as the archive names them.
std::map<std::string, ByteBuf> DiskTree(const std::string& root)
{
    std::map<std::string, ByteBuf> out;
    // The iterator does not descend into linked folders by default, so a link loop cannot trap it.
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        if (!e.is_regular_file())
            continue;
        std::string rel = fs::relative(e.path(), root).string();
        // Archive paths are joined with backslashes, so "data/big.bin" on the disk has to become
        // "data\big.bin" before the two maps can be equal.
        for (char& c : rel)
            if (c == '/')
                c = '\\';
        out[rel] = Load(e.path().string());
    }
    return out;
}

bool HasLine(const FakeHost& host, const std::string& line)
{
    return std::find(host.log.begin(), host.log.end(), line) != host.log.end();
}

// Covers the kinds of entry side by side: empty, tiny, large, incompressible and already
// compressed files, a Cyrillic name, nested folders and an empty folder. The byte comparison
// cannot see the empty folder, so its log line is checked separately.
TEST(PackRun, PacksATreeThatUnpacksByteForByte)
{
    TempDir dir;
    const std::string src = dir / "src";
    Put(src + "/readme.txt", Bytes(5000, 1, false));
    Put(src + "/data/big.bin", Bytes(5 * 65536 + 123, 2, false));
    Put(src + "/data/noise.bin", Bytes(200000, 3, true));
    Put(src + "/data/empty.dat", {});
    Put(src + "/data/deep/er/photo.JPG", Bytes(3000, 4, false));
    Put(src + "/tiny", Bytes(10, 5, true));
    Put(src + "/Имя файла.txt", Bytes(900, 6, false));
    fs::create_directories(src + "/empty folder");
    FakeHost host;
    MessageRecorder messages;
    const PackResult r = Pack_Run(host, dir / "out.pkg", src, 4);
    EXPECT_EQ(r.Error, 0);
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(Unpack(dir / "out.pkg"), DiskTree(src));
    ASSERT_GE(host.log.size(), 2u);
    EXPECT_EQ(host.log.back(), "Завершено.");
    EXPECT_EQ(host.beeps, 1);
    // Folders first, each group by name; the entry lines before the total.
    const std::vector<std::string> head(host.log.begin(), host.log.begin() + 4);
    // The log goes depth first: after "data" come its subfolder and that one's subfolder, and
    // photo.JPG in the deepest folder is logged before the files lying directly in "data".
    EXPECT_EQ(head, (std::vector<std::string>{"FLDR: data", "FLDR: data/deep", "FLDR: data/deep/er",
                                              "FILE:  data/deep/er/photo.JPG"}));
    EXPECT_TRUE(HasLine(host, "FILE:  data/empty.dat"));
    EXPECT_TRUE(HasLine(host, "FLDR: empty folder"));
    EXPECT_TRUE(HasLine(host, "FILE:  tiny"));
    // Random data packs above 100 %, the chunk headers included.
    const ByteBuf noise = Bytes(200000, 3, true);
    ByteBuf run;
    // The expected percentage is computed from the real chunk run, not written down, so it holds
    // for whatever size the compressor gives. The packer counts 4 bytes on top of the run, and the
    // division drops the fraction.
    const int32_t l = ZLib_PackChunks(run, noise);
    EXPECT_TRUE(HasLine(host, "ZL02: data/noise.bin (Сжатие: " + std::to_string((l + 4) * 100LL / 200000) + "%)"));
    EXPECT_GE((l + 4) * 100LL / 200000, 100);
    EXPECT_EQ(host.label, src + "/Имя файла.txt");  // the last file: Cyrillic sorts after Latin
}

// Twelve files from 129 to 440129 bytes take very different times to pack, so workers are likely
// to finish out of order; the archive must still come out in listing order. Files 0, 4 and 8 are
// noise, the others text.
TEST(PackRun, TheSameFolderPacksToTheSameBytesAtEveryThreadCount)
{
    TempDir dir;
    const std::string src = dir / "src";
    for (int i = 0; i < 12; ++i)
        Put(src + "/f" + std::to_string(i % 3) + "/file" + std::to_string(i) + ".bin",
            Bytes(static_cast<size_t>(i) * 40000 + 129, static_cast<uint32_t>(i), i % 4 == 0));
    ByteBuf first;
    for (int threads : {1, 2, 4, 8}) {
        FakeHost host;
        ASSERT_EQ(Pack_Run(host, dir / "out.pkg", src, threads).Error, 0);
        const ByteBuf archive = Load(dir / "out.pkg");
        // The single-threaded run comes first and sets the bytes that the later runs must repeat.
        // Each run replaces the same out.pkg, so replacing an existing archive is exercised too.
        if (first.empty())
            first = archive;
        EXPECT_EQ(archive, first) << threads << " threads";
    }
    EXPECT_EQ(Unpack(dir / "out.pkg"), DiskTree(src));
}

// Many small files in nested folders, folders beside files at every level: the archive is
// byte for byte the layout of the format (each folder's block, then its entries' data in
// order), as the single-threaded packer wrote it.
TEST(PackRun, ManySmallFilesInNestedFoldersGiveTheLayoutByteForByte)
{
    TempDir dir;
    const std::string src = dir / "src";
    // The sizes stand on both sides of the 128-byte limit for packing: 127 is stored and 128 is
    // packed. The seven sizes, the .png name on every 11th file and the noise on every 5th have
    // different periods, so their combinations vary over the tree.
    const size_t sizes[] = {0, 50, 127, 128, 520, 70000, 3000};
    int n = 0;
    // Folders first, then files, each by name: the packer's order.
    std::function<std::vector<PkgNode>(const std::string&, int, int)> tree = [&](const std::string& path, int depth,
                                                                                int files) {
        std::vector<PkgNode> kids;
        if (depth < 2)
            for (const char* sub : {"a", "b", "c"})
                kids.push_back({sub, PKG_Folder, {}, tree(path + "/" + sub, depth + 1, files * 2)});
        fs::create_directories(path);
        for (int i = 0; i < files; ++i, ++n) {
            const size_t size = sizes[n % 7];
            // Counting from 1000 keeps four digits in each name, so order by name is also order by
            // number; with plain numbers "f10" would sort before "f2" and the expected layout
            // would differ.
            const std::string name = "f" + std::to_string(1000 + i) + (n % 11 == 0 ? ".png" : ".txt");
            const ByteBuf data = Bytes(size, static_cast<uint32_t>(n), n % 5 == 0);
            Put(path + "/" + name, data);
            // Repeats the packer's rule by hand, not through Pack_IsStoredOnly, so a mistake in
            // that function cannot hide itself in the expected archive.
            const bool stored = size < 128 || name.ends_with(".png");
            kids.push_back({name, stored ? PKG_Stored : PKG_Packed, data, {}});
        }
        return kids;
    };
    const std::vector<PkgNode> layout = tree(src, 0, 40);
    ASSERT_GT(n, 1500);
    ASSERT_TRUE(WritePkgArchive(dir / "expected.pkg", layout));
    for (int threads : {1, 0}) {
        FakeHost host;
        ASSERT_EQ(Pack_Run(host, dir / "out.pkg", src, threads).Error, 0);
        EXPECT_EQ(Load(dir / "out.pkg"), Load(dir / "expected.pkg")) << threads << " threads";
        EXPECT_EQ(host.log.size(), static_cast<size_t>(n) + 12 + 2) << "a line per entry, the total, the end";
    }
}

// Files larger than a part (1 MiB) are read and packed in parts, which join into the record the
// whole file gives.
TEST(PackRun, LargeFilesPackInPartsToTheSameBytes)
{
    TempDir dir;
    const std::string src = dir / "src";
    // Sizes around the 1 MiB part: three parts and 7 bytes, exactly two parts, one part and a
    // single byte, a stored file that also spans parts, and one file far below a part. The names
    // are already in sorted order because the nodes are written as listed.
    const std::vector<PkgNode> layout = {
        {"a.bin", PKG_Packed, Bytes(3 * 1048576 + 7, 1, false), {}},
        {"b.bin", PKG_Packed, Bytes(2 * 1048576, 2, true), {}},
        {"c.bin", PKG_Packed, Bytes(1048576 + 1, 3, false), {}},
        {"d.png", PKG_Stored, Bytes(2 * 1048576 + 65537, 4, true), {}},
        {"e.txt", PKG_Packed, Bytes(5000, 5, false), {}},
    };
    for (const PkgNode& node : layout)
        Put(src + "/" + node.name, node.data);
    ASSERT_TRUE(WritePkgArchive(dir / "expected.pkg", layout));
    for (int threads : {1, 3}) {
        FakeHost host;
        ASSERT_EQ(Pack_Run(host, dir / "out.pkg", src, threads).Error, 0);
        EXPECT_EQ(Load(dir / "out.pkg"), Load(dir / "expected.pkg")) << threads << " threads";
        EXPECT_EQ(host.log.size(), layout.size() + 2);
    }

    // One cut short after the listing no longer joins up: logged and entered empty.
    class Host : public FakeHost {
    public:
        std::string src;
        void Log(const std::string& line) override
        {
            // The line for the first folder comes after the listing but before the root's files
            // are packed. At that point a.bin shrinks from 3145735 to 1548576 bytes, so its first
            // part is still whole and the second one ends early.
            if (line == "FLDR: first")
                fs::resize_file(src + "/a.bin", 1048576 + 500000);
            FakeHost::Log(line);
        }
    } host;
    host.src = src;
    // These 600 files keep the packer busy in "first", which goes before the root's files, so that
    // a.bin has not been read ahead when it is cut.
    for (int i = 0; i < 600; ++i)
        Put(src + "/first/f" + std::to_string(1000 + i), Bytes(300, static_cast<uint32_t>(i), false));
    ASSERT_EQ(Pack_Run(host, dir / "out.pkg", src, 1).Error, 0);
    EXPECT_TRUE(HasLine(host, "FILE:  a.bin (Ошибка чтения файла)"));
    const auto files = Unpack(dir / "out.pkg");
    // The damaged entry stays in the archive with no data, and the files after it must still be
    // found at their right offsets.
    EXPECT_EQ(files.at("a.bin"), ByteBuf{});
    EXPECT_EQ(files.at("b.bin"), layout[1].data);
    EXPECT_EQ(files.at("e.txt"), layout[4].data);
}

// The last file cut short after its first parts were written: they do not stay past the archive's end.
TEST(PackRun, AFileCutShortAtTheEndLeavesNothingBehind)
{
    TempDir dir;
    // Two trees that differ only in z.bin: 3 MiB in one, empty in the other. The second gives the
    // size that the first archive must have once its z.bin has failed.
    for (const std::string& src : {std::string(dir / "src"), std::string(dir / "empty")}) {
        for (int i = 0; i < 600; ++i)
            Put(src + "/first/f" + std::to_string(1000 + i), Bytes(300, static_cast<uint32_t>(i), false));
        Put(src + "/z.bin", src.ends_with("src") ? Bytes(3 * 1048576, 1, false) : ByteBuf{});
    }
    class Host : public FakeHost {
    public:
        std::string cut;
        void Log(const std::string& line) override
        {
            // The cut leaves two whole parts and 500000 bytes of the third, so the failure comes
            // late in the file. As z.bin is the last entry, no later data would overwrite parts
            // already written.
            if (line == "FLDR: first")
                fs::resize_file(cut, 2 * 1048576 + 500000);
            FakeHost::Log(line);
        }
    } host;
    host.cut = dir / "src/z.bin";
    ASSERT_EQ(Pack_Run(host, dir / "out.pkg", dir / "src", 1).Error, 0);
    EXPECT_TRUE(HasLine(host, "FILE:  z.bin (Ошибка чтения файла)"));
    FakeHost plain;
    ASSERT_EQ(Pack_Run(plain, dir / "empty.pkg", dir / "empty", 1).Error, 0);
    // Unpack alone would not notice stray bytes after the last entry, so the file sizes are
    // compared as well.
    EXPECT_EQ(fs::file_size(dir / "out.pkg"), fs::file_size(dir / "empty.pkg"));
    EXPECT_EQ(Unpack(dir / "out.pkg").at("z.bin"), ByteBuf{});
}

// One file is packed and the other stored because of its .jpg name, so both ways of copying data
// are held to the limit. Together they are 512 MiB, and the memory may grow by less than 64 MiB.
TEST(PackRun, AFileOfAnySizeTakesTheMemoryOfAFewParts)
{
    TempDir dir;
    Put(dir / "src/zeros.bin", {});
    fs::resize_file(dir / "src/zeros.bin", uintmax_t{256} << 20);  // a hole: nothing is on the disk
    Put(dir / "src/zeros.jpg", {});
    fs::resize_file(dir / "src/zeros.jpg", uintmax_t{256} << 20);
    class Host : public FakeHost {
    public:
        // Runs during packing whenever the packer yields, so that memory already freed weighs less
        // in the measured peak.
        void Yield() override { PeakMemory::ReleaseFreed(); }
    } host;
    {
        PeakMemory peak;
        ASSERT_EQ(Pack_Run(host, dir / "out.pkg", dir / "src").Error, 0);
        EXPECT_LT(peak.GrowthMiB(), 64);
    }
    EXPECT_TRUE(host.log[0].starts_with("ZL02: zeros.bin (Сжатие: 0%)")) << host.log[0];
    EXPECT_EQ(host.log[1], "FILE:  zeros.jpg");
    int32_t h = PKG_Open(dir / "out.pkg", true);
    for (const PKG_Item& item : PKG_ReadDir(h, PKG_RootOffset(h)).Items) {
        int64_t zeros = 0;
        // Counts the zeros piece by piece as the data streams through; loading a 256 MiB entry
        // into one buffer is not needed to check it.
        EXPECT_TRUE(PKG_ReadDataTo(h, item, [&](const uint8_t* p, size_t n) {
            zeros += std::count(p, p + n, 0);
            return true;
        }));
        EXPECT_EQ(zeros, int64_t{256} << 20) << item.Name;
    }
    PKG_Close(h);
}

// Files that go, or turn into a pipe, after the listing and before they are read (past the
// window read ahead while the first folder is written): logged as read errors, entered empty.
TEST(PackRun, FilesGoneOrUnreadableAfterTheListingAreLoggedAndEnteredEmpty)
{
    TempDir dir;
    const std::string src = dir / "src";
    for (int i = 0; i < 600; ++i)
        Put(src + "/a/f" + std::to_string(1000 + i), Bytes(300, static_cast<uint32_t>(i), false));
    Put(src + "/pipe.txt", Bytes(300, 1, false));
    Put(src + "/gone.txt", Bytes(300, 2, false));
    Put(src + "/kept.txt", Bytes(300, 3, false));
    class Host : public FakeHost {
    public:
        std::string src;
        void Log(const std::string& line) override
        {
            // Both files are in the listing by now, but their turn comes only after folder "a".
            // Removing pipe.txt first is necessary, since a FIFO cannot be made over an existing
            // name. Opening it for reading in the ordinary way would block with no writer, so the
            // run would hang if the packer did that.
            if (line == "FLDR: a") {
                fs::remove(src + "/gone.txt");
                fs::remove(src + "/pipe.txt");
                MakeFifo(src + "/pipe.txt");
            }
            FakeHost::Log(line);
        }
    } host;
    host.src = src;
    MessageRecorder messages;
    ASSERT_EQ(Pack_Run(host, dir / "out.pkg", src).Error, 0);
    // The last five lines are the root's three files in name order, the total and the end. The 601
    // lines of folder "a" lie before them.
    const std::vector<std::string> tail(host.log.end() - 5, host.log.end());
    EXPECT_EQ(tail[0], "FILE:  gone.txt (Ошибка чтения файла)");
    EXPECT_TRUE(tail[1].starts_with("ZL02: kept.txt (Сжатие: ")) << tail[1];
    EXPECT_EQ(tail[2], "FILE:  pipe.txt (Ошибка чтения файла)");
    EXPECT_TRUE(tail[3].starts_with("Итог сжатия: ")) << tail[3];
    EXPECT_EQ(tail[4], "Завершено.");
    EXPECT_TRUE(messages.shown.empty());
    int32_t h = PKG_Open(dir / "out.pkg", true);
    ASSERT_NE(h, 0);
    const PKG_ItemList root = PKG_ReadDir(h, PKG_RootOffset(h));
    PKG_Close(h);
    ASSERT_EQ(root.Count(), 4);
    // The root holds a, gone.txt, kept.txt and pipe.txt in that order, so 1 and 3 are the two
    // failed files. They become stored entries of size 0, although 300 bytes of text would
    // otherwise be packed.
    for (int i : {1, 3}) {
        EXPECT_EQ(root.Items[static_cast<size_t>(i)].Type, PKG_Stored) << root.Items[static_cast<size_t>(i)].Name;
        EXPECT_EQ(root.Items[static_cast<size_t>(i)].Size, 0);
    }
    const auto files = Unpack(dir / "out.pkg");
    // 600 files in "a" and three in the root: a failed file still counts as an entry.
    EXPECT_EQ(files.size(), 603u);
    EXPECT_EQ(files.at("kept.txt"), Bytes(300, 3, false));
    EXPECT_EQ(files.at("a\\f1599"), Bytes(300, 599, false));
}

TEST(PackRun, AnEmptyFolderGivesTheHeaderAndAnEmptyBlock)
{
    TempDir dir;
    fs::create_directories(dir / "src");
    FakeHost host;
    EXPECT_EQ(Pack_Run(host, dir / "out.pkg", dir / "src").Error, 0);
    const ByteBuf archive = Load(dir / "out.pkg");
    ASSERT_EQ(archive.size(), 16u);
    EXPECT_EQ(Buf_ReadLong(archive, 0), 4);
    EXPECT_EQ(Buf_ReadLong(archive, 8), 0);
    EXPECT_EQ(host.log, (std::vector<std::string>{"Итог сжатия: 0%", "Завершено."}));
}

// Two rules show only in the result: a hidden file is left out while a hidden folder is listed,
// and a link to a folder appears in neither group. A missing folder gives an empty list.
TEST(PackRun, ListFolderGivesSubFoldersFirstEachGroupByName)
{
    TempDir dir;
    for (const char* name : {"b.txt", "A.txt", "c.txt", ".hidden"})
        Put(dir / name, {1});
    for (const char* name : {"zeta", "Alpha", ".git"})
        fs::create_directories(dir / name);
    fs::create_directory_symlink(dir / "zeta", dir / "link");
    std::vector<std::pair<std::string, int32_t>> got;
    for (const PKG_Item& item : Pack_ListFolder(dir.path()).Items)
        got.emplace_back(item.Name, item.Type);
    EXPECT_EQ(got, (std::vector<std::pair<std::string, int32_t>>{{".git", PKG_Folder},
                                                                 {"Alpha", PKG_Folder},
                                                                 {"zeta", PKG_Folder},
                                                                 {"A.txt", PKG_Stored},
                                                                 {"b.txt", PKG_Stored},
                                                                 {"c.txt", PKG_Stored}}));
    EXPECT_TRUE(Pack_ListFolder(dir / "missing").Items.empty());
}

// A file is stored when it is shorter than 128 bytes or has a JPEG or PNG extension in any letter
// case; "e.pe" and "f.jp" make sure that only whole extensions count. A file that is missing
// counts as stored.
TEST(PackRun, StoredRule)
{
    TempDir dir;
    const std::string src = dir / "src";
    struct Case {
        std::string name;
        size_t size;
        bool stored;
    } cases[] = {
        {"a127.bin", 127, true}, {"b128.bin", 128, false}, {"c.JPG", 5000, true},  {"d", 200, false},
        {"e.pe", 300, false},    {"f.jp", 300, false},     {"g.jpeg", 300, true},  {"h.Png", 300, true},
        {"i.jpe", 300, true},    {"j.txt", 0, true},
    };
    for (const Case& c : cases) {
        Put(src + "/" + c.name, Bytes(c.size, 9, false));
        EXPECT_EQ(Pack_IsStoredOnly(src + "/" + c.name), c.stored) << c.name;
    }
    EXPECT_TRUE(Pack_IsStoredOnly(src + "/missing.bin"));
    for (bool storeOnly : {false, true}) {
        FakeHost host;
        host.storeOnly = storeOnly;
        ASSERT_EQ(Pack_Run(host, dir / "out.pkg", src).Error, 0);
        for (const Case& c : cases) {
            const bool stored = storeOnly || c.stored;
            // A line ends with the name when it has no percentage and has " (" after the name when
            // it has one. The space in front keeps a short name such as "d" from matching the end
            // of a longer one.
            const auto line = std::find_if(host.log.begin(), host.log.end(), [&](const std::string& l) {
                return l.ends_with(" " + c.name) || l.find(" " + c.name + " (") != std::string::npos;
            });
            ASSERT_NE(line, host.log.end()) << c.name;
            // Seven characters cover the whole prefix of a stored line with its two spaces. The
            // packed prefix is one shorter, so the first letter of the name fills the seventh
            // place: "ZL02: b" for b128.bin.
            EXPECT_EQ(line->substr(0, 7), stored ? "FILE:  " : "ZL02: " + c.name.substr(0, 1)) << *line;
        }
        EXPECT_EQ(Unpack(dir / "out.pkg"), DiskTree(src));
    }
}

TEST(PackRun, TotalLineComesBeforeTheEndAndUsesWholePercents)
{
    EXPECT_EQ(Pack_TotalLine(250, 1000), "Итог сжатия: 25%");
    EXPECT_EQ(Pack_TotalLine(0, 0), "Итог сжатия: 0%");
    EXPECT_EQ(Pack_TotalLine(999, 1000), "Итог сжатия: 99%");
    // No overflow past 2^31 bytes in all.
    EXPECT_EQ(Pack_TotalLine(int64_t{3} << 31, int64_t{6} << 31), "Итог сжатия: 50%");

    // 1000 source bytes whose chunk run is exactly 250 bytes: random bytes, then a fill.
    ByteBuf data;
    // Tries longer and longer random beginnings. More noise makes a longer run, so some length
    // should hit 250 bytes exactly, and searching keeps the test free of a length tied to one
    // compressor build.
    for (size_t k = 0; k <= 1000 && data.empty(); ++k) {
        ByteBuf candidate = Bytes(1000, 11, true);
        std::fill(candidate.begin() + static_cast<std::ptrdiff_t>(k), candidate.end(), uint8_t{'x'});
        ByteBuf run;
        if (ZLib_PackChunks(run, candidate) == 250)
            data = candidate;
    }
    // Stops here if no length gave 250 bytes, because the percentages below would mean nothing.
    // With 250 bytes the entry's line has (250 + 4) * 100 / 1000 = 25 after the fraction is
    // dropped.
    ASSERT_FALSE(data.empty());
    TempDir dir;
    Put(dir / "src/f.bin", data);
    FakeHost host;
    ASSERT_EQ(Pack_Run(host, dir / "out.pkg", dir / "src").Error, 0);
    EXPECT_EQ(host.log,
              (std::vector<std::string>{"ZL02: f.bin (Сжатие: 25%)", "Итог сжатия: 25%", "Завершено."}));
    EXPECT_EQ(host.beeps, 1);
}

// The source must be an existing folder given by an absolute path. The refusal comes before the
// archive is touched, with one message, one log line and no beep.
TEST(PackRun, RefusedSourceFoldersLeaveTheOldArchive)
{
    TempDir dir;
    Put(dir / "old.pkg", {1, 2, 3});
    Put(dir / "afile", {1});
    for (const std::string& folder : {dir / "missing", dir / "afile", std::string("relative/src"), std::string()}) {
        FakeHost host;
        MessageRecorder messages;
        EXPECT_EQ(Pack_Run(host, dir / "old.pkg", folder).Error, 3);
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].text, "Invalid path.");
        EXPECT_EQ(host.log, (std::vector<std::string>{"Ошибка: неверный путь " + folder}));
        EXPECT_EQ(host.beeps, 0);
    }
    EXPECT_EQ(Load(dir / "old.pkg"), (ByteBuf{1, 2, 3}));
}

// Tells two failures apart: error 1 when the folder for the archive does not exist, error 2 when
// something at that path may not be replaced.
TEST(PackRun, AnArchiveThatCannotBeCreatedOrReplaced)
{
    TempDir dir;
    fs::create_directories(dir / "src");
    {
        FakeHost host;
        MessageRecorder messages;
        EXPECT_EQ(Pack_Run(host, dir / "no/such/out.pkg", dir / "src").Error, 1);
        EXPECT_EQ(host.log, (std::vector<std::string>{"Ошибка: неверный путь к файлу " + (dir / "no/such/out.pkg")}));
        EXPECT_EQ(messages.shown.size(), 1u);
    }
    {
        // A folder in the archive's place is not replaced.
        fs::create_directories(dir / "taken.pkg");
        FakeHost host;
        MessageRecorder messages;
        EXPECT_EQ(Pack_Run(host, dir / "taken.pkg", dir / "src").Error, 2);
        EXPECT_EQ(host.log, (std::vector<std::string>{"Ошибка: нет доступа к файлу " + (dir / "taken.pkg")}));
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].text, "File access denied.");
        EXPECT_TRUE(fs::is_directory(dir / "taken.pkg"));
    }
}

// Leftovers of a run beside the archive: temporary files that were not removed.
size_t Leftovers(const std::string& folder)
{
    size_t n = 0;
    // The packer's temporary names begin with a dot, and each such name adds one. The folder
    // passed in must therefore hold no dot files of the test's own.
    for (const auto& e : fs::directory_iterator(folder))
        n += e.path().filename().string().starts_with(".");
    return n;
}

TEST(PackRun, AWriteFailureKeepsTheOldArchive)
{
    TempDir dir;
    Put(dir / "src/noise.bin", Bytes(300000, 5, true));
    Put(dir / "out/old.pkg", {9, 9, 9});
    FakeHost host;
    MessageRecorder messages;
    PackResult r;
    {
        // The limit covers only the run: the sources are written before it, and the block lifts it
        // before the checks. 300000 bytes of noise cannot be packed into 100000, so the failure
        // comes in the middle of the archive.
        SizeLimit limit(100000);
        r = Pack_Run(host, dir / "out/old.pkg", dir / "src");
    }
    EXPECT_EQ(r.Error, 4);
    // The entry has no percentage because its data was not written in full; the line still names
    // the file at which the run stopped.
    EXPECT_EQ(host.log, (std::vector<std::string>{"ZL02: noise.bin", "Ошибка: нет места на диске " + (dir / "out/old.pkg")}));
    EXPECT_EQ(host.beeps, 0);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "Disk full.");
    EXPECT_EQ(Load(dir / "out/old.pkg"), (ByteBuf{9, 9, 9}));
    EXPECT_EQ(Leftovers(dir / "out"), 0u);
}

TEST(PackRun, AFullDiskKeepsTheOldArchive)
{
    TempDir dir;
    Put(dir / "src/a.txt", Bytes(500, 1, false));
    Put(dir / "src/noise.bin", Bytes(300000, 5, true));
    // Only the archive is on the small disk; the sources stay outside and take none of its 64 KiB.
    // The first file fits and the noise does not, so the run fails after some data has been
    // written.
    SmallDisk disk(64 << 10);
    Put(disk / "old.pkg", {9, 9, 9});
    FakeHost host;
    MessageRecorder messages;
    EXPECT_EQ(Pack_Run(host, disk / "old.pkg", dir / "src").Error, 4);
    EXPECT_EQ(host.log.end()[-2], "ZL02: noise.bin");
    EXPECT_EQ(host.log.back(), "Ошибка: нет места на диске " + (disk / "old.pkg"));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "Disk full.");
    EXPECT_EQ(Load(disk / "old.pkg"), (ByteBuf{9, 9, 9}));
    EXPECT_EQ(Leftovers(disk.path()), 0u);
}

TEST(PackRun, NoRoomAtTheFirstWriteIsToldAsAFullDisk)
{
    TempDir dir;
    Put(dir / "src/a.txt", Bytes(500, 1, false));
    // Two causes for the same failure at the very start: a disk with no room left and a file size
    // limit of 2 bytes, less than the header needs. Both must give the same result and the same
    // text.
    for (const bool full : {true, false}) {
        SCOPED_TRACE(full ? "full disk" : "size limit");
        SmallDisk disk(16 << 10);
        if (full)  // the disk filled before the run: the archive's header finds no room
            Put(disk / "filler", Bytes(16 << 10, 3, true));
        const std::string archive = full ? disk / "new.pkg" : dir / "new.pkg";
        FakeHost host;
        MessageRecorder messages;
        PackResult r;
        if (full) {
            r = Pack_Run(host, archive, dir / "src");
        } else {
            SizeLimit limit(2);
            r = Pack_Run(host, archive, dir / "src");
        }
        EXPECT_EQ(r.Error, 4);
        // No entry line comes before the error, which shows that the run stopped at the header and
        // not at a.txt.
        EXPECT_EQ(host.log, (std::vector<std::string>{"Ошибка: нет места на диске " + archive}));
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].text, "Disk full.");
        EXPECT_FALSE(fs::exists(archive));
        EXPECT_EQ(Leftovers(full ? disk.path() : dir.path()), 0u);
    }
}

TEST(PackRun, OnlyARegularFileIsReplacedByTheArchive)
{
    for (SpecialFile kind : {SpecialFile::Fifo, SpecialFile::Socket, SpecialFile::Device}) {
        SCOPED_TRACE(SpecialFileName(kind));
        TempDir dir;
        Put(dir / "src/a.txt", Bytes(500, 1, false));
        // Making a device node takes rights that an ordinary user lacks, so that kind alone may be
        // passed over; failure for a FIFO or a socket fails the test.
        if (!MakeSpecialFile(dir / "node.pkg", kind)) {
            ASSERT_EQ(kind, SpecialFile::Device) << "only a device node needs root";
            continue;
        }
        fs::create_symlink("node.pkg", dir / "link.pkg");
        // The node is tried directly and through a link, since the packer has to judge what the
        // link leads to. The link's target is relative and so resolves in the link's own folder.
        for (const std::string& target : {dir / "node.pkg", dir / "link.pkg"}) {
            FakeHost host;
            MessageRecorder messages;
            PackResult r;
            // Opening a FIFO can block until the other end is opened, so the call is run under a
            // guard that reports a hang as a failure.
            EXPECT_TRUE(ReturnsAtOnce(dir / "node.pkg", [&] { r = Pack_Run(host, target, dir / "src"); }));
            EXPECT_EQ(r.Error, 2);
            EXPECT_EQ(host.log, (std::vector<std::string>{"Ошибка: нет доступа к файлу " + target}));
            ASSERT_EQ(messages.shown.size(), 1u);
            EXPECT_EQ(messages.shown[0].text, "File access denied.");
        }
        EXPECT_TRUE(IsSpecialFile(dir / "node.pkg", kind));
        EXPECT_TRUE(fs::is_symlink(dir / "link.pkg"));
        EXPECT_EQ(Leftovers(dir.path()), 0u);
    }
}

TEST(PackRun, AnArchiveBehindALinkIsWrittenWhereItPointsAndKeepsItsOwner)
{
    TempDir dir;
    Put(dir / "src/a.txt", Bytes(500, 1, false));
    Put(dir / "store/real.pkg", {9, 9});
    const bool root = ::geteuid() == 0;
    // Only root may give a file to another owner, so the ownership checks run only then; the mode
    // is checked for any user.
    if (root) {
        ASSERT_EQ(::chown((dir / "store/real.pkg").c_str(), 1234, 5678), 0);
    }
    ::chmod((dir / "store/real.pkg").c_str(), 0604);
    // The target is relative to the folder of the link, not to the working directory, so the
    // packer has to resolve it from there. Replacing the link itself would leave real.pkg with its
    // old bytes.
    fs::create_symlink("store/real.pkg", dir / "out.pkg");
    FakeHost host;
    ASSERT_EQ(Pack_Run(host, dir / "out.pkg", dir / "src").Error, 0);
    EXPECT_TRUE(fs::is_symlink(dir / "out.pkg"));
    EXPECT_EQ(Unpack(dir / "store/real.pkg"), DiskTree(dir / "src"));
    struct stat st;
    ASSERT_EQ(::stat((dir / "store/real.pkg").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0604u);
    if (root) {
        EXPECT_EQ(st.st_uid, 1234u);
        EXPECT_EQ(st.st_gid, 5678u);
    }
    EXPECT_EQ(Leftovers(dir / "store"), 0u);
}

TEST(PackRun, AFilePastWhatAnArchiveHoldsStopsTheRun)
{
    TempDir dir;
    Put(dir / "src/a.txt", Bytes(300, 1, false));
    Put(dir / "src/huge.bin", {});
    // 2147483648 bytes is one more than a signed 32-bit size can hold. Unlike a read error, which
    // leaves an empty entry and lets the run go on, this ends the run and keeps the old archive.
    fs::resize_file(dir / "src/huge.bin", uintmax_t{1} << 31);  // 2 GiB, sparse: nothing is written
    Put(dir / "old.pkg", {5});
    FakeHost host;
    MessageRecorder messages;
    EXPECT_EQ(Pack_Run(host, dir / "old.pkg", dir / "src").Error, 2);
    // The file that stops the run is named before the final line.
    ASSERT_EQ(host.log.size(), 3u);
    EXPECT_EQ(host.log[1], "ZL02: huge.bin");
    EXPECT_EQ(host.log.back(), "Ошибка: нет доступа к файлу " + (dir / "old.pkg"));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "File access denied.");
    EXPECT_EQ(Load(dir / "old.pkg"), (ByteBuf{5}));
    EXPECT_EQ(Leftovers(dir.path()), 0u);
}

TEST(PackRun, AnAbortKeepsTheOldArchive)
{
    TempDir dir;
    for (int i = 0; i < 6; ++i)
        Put(dir / ("src/f" + std::to_string(i) + ".bin"), Bytes(70000, static_cast<uint32_t>(i), false));
    Put(dir / "out/old.pkg", {7, 7});
    FakeHost host;
    // Two entry lines are let through and then Aborted turns true; the closing line makes the
    // third. The other four files are not logged.
    host.abortAfterLines = 2;
    const PackResult r = Pack_Run(host, dir / "out/old.pkg", dir / "src");
    EXPECT_TRUE(r.Aborted);
    EXPECT_EQ(host.log.size(), 3u);
    EXPECT_EQ(host.log.back(), "Прервано пользователем.");
    EXPECT_EQ(host.beeps, 0);
    EXPECT_EQ(Load(dir / "out/old.pkg"), (ByteBuf{7, 7}));
    EXPECT_EQ(Leftovers(dir / "out"), 0u);
}

TEST(PackRun, ReplacingKeepsNothingOfTheOldArchive)
{
    TempDir dir;
    Put(dir / "src/a.txt", Bytes(500, 1, false));
    // The old archive is far larger than the new one, so bytes left over from writing in place
    // would show. Its mode is the one thing that carries over.
    Put(dir / "out.pkg", Bytes(100000, 2, true));
    ::chmod((dir / "out.pkg").c_str(), 0640);
    FakeHost host;
    ASSERT_EQ(Pack_Run(host, dir / "out.pkg", dir / "src").Error, 0);
    EXPECT_EQ(Unpack(dir / "out.pkg"), DiskTree(dir / "src"));
    struct stat st;
    ASSERT_EQ(::stat((dir / "out.pkg").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(Leftovers(dir.path()), 0u);
}

TEST(PackRun, LinksLoopsAndTheArchiveItself)
{
    TempDir dir;
    const std::string src = dir / "src";
    Put(src + "/sub/a.txt", Bytes(300, 1, false));
    Put(dir / "outside.txt", Bytes(400, 2, false));
    fs::create_directory_symlink("..", src + "/sub/loop");        // a folder link: not followed
    fs::create_directory_symlink(dir.path(), src + "/escape");     // nor out of the tree
    fs::create_symlink(dir / "outside.txt", src + "/linked.txt");  // a file link: packed as the file
    fs::create_symlink(dir / "nowhere", src + "/broken");
    ASSERT_EQ(::mkfifo((src + "/pipe").c_str(), 0600), 0);  // never read
    Put(src + "/.hidden", Bytes(300, 3, false));
    Put(src + "/.dotdir/kept.txt", Bytes(300, 4, false));
    // The archive inside the source folder, replacing an old one there.
    Put(src + "/self.pkg", Bytes(5000, 5, false));
    FakeHost host;
    ASSERT_EQ(Pack_Run(host, src + "/self.pkg", src).Error, 0);
    std::vector<std::string> folders;
    const auto files = Unpack(src + "/self.pkg", &folders);
    EXPECT_EQ(folders, (std::vector<std::string>{".dotdir", "sub"}));
    std::vector<std::string> names;
    for (const auto& [name, data] : files)
        names.push_back(name);
    // The map sorts by path, so this is the full list: the broken link, the pipe, the hidden file
    // and the archive are absent, while a file inside a hidden folder is kept.
    EXPECT_EQ(names, (std::vector<std::string>{".dotdir\\kept.txt", "linked.txt", "sub\\a.txt"}));
    EXPECT_EQ(files.at("linked.txt"), Load(dir / "outside.txt"));
    EXPECT_EQ(host.log.back(), "Завершено.");
}

TEST(PackRun, NamesTheArchiveCannotHoldAreSkippedWithAnErrorLine)
{
    TempDir dir;
    const std::string src = dir / "src";
    // Names are cut to 63 characters, so both long names become the same 63 letters. "-first"
    // sorts before "-second", takes the name, and the second file is refused as a duplicate.
    const std::string longA = std::string(63, 'n') + "-first.txt";
    const std::string longB = std::string(63, 'n') + "-second.txt";
    Put(src + "/" + longA, Bytes(300, 1, false));
    Put(src + "/" + longB, Bytes(300, 2, false));
    Put(src + "/日本.txt", Bytes(300, 3, false));
    Put(src + "/back\\slash.txt", Bytes(300, 4, false));
    Put(src + "/ok.txt", Bytes(300, 5, false));
    FakeHost host;
    ASSERT_EQ(Pack_Run(host, dir / "out.pkg", src).Error, 0);
    // Finds the entry's line and requires the error on the very next one, so an error that belongs
    // to a different file does not count. A refused file is logged as "FILE:", although its 300
    // bytes would otherwise be packed.
    const auto after = [&](const std::string& line) {
        auto it = std::find(host.log.begin(), host.log.end(), line);
        return it != host.log.end() && it + 1 != host.log.end() && it[1] == "ERR: Ошибка записи файла";
    };
    EXPECT_TRUE(after("FILE:  " + longB));
    EXPECT_TRUE(after("FILE:  日本.txt"));
    EXPECT_TRUE(after("FILE:  back\\slash.txt"));
    const auto files = Unpack(dir / "out.pkg");
    EXPECT_EQ(files.size(), 2u);
    EXPECT_TRUE(files.count(longA.substr(0, 63)));
    EXPECT_TRUE(files.count("ok.txt"));
    EXPECT_EQ(host.log.back(), "Завершено.");
}

TEST(PackRun, FoldersPastTheReadersDepthAreSkipped)
{
    TempDir dir;
    std::string path = dir / "src";
    std::string inner;
    // Makes kPkgMaxDepth + 2 nested folders, so the first folder too deep has another one inside
    // it, and leaf.txt lies at the bottom.
    for (int i = 0; i <= kPkgMaxDepth + 1; ++i) {
        path += "/d";
        inner += i ? "/d" : "d";
    }
    Put(path + "/leaf.txt", Bytes(10, 1, false));
    Put(dir / "src/top.txt", Bytes(10, 2, false));
    FakeHost host;
    ASSERT_EQ(Pack_Run(host, dir / "out.pkg", dir / "src").Error, 0);
    // The deepest folder the reader walks is at depth kPkgMaxDepth; the one below it is skipped.
    std::vector<std::string> folders;
    const auto files = Unpack(dir / "out.pkg", &folders);
    EXPECT_EQ(folders.size(), static_cast<size_t>(kPkgMaxDepth));
    EXPECT_EQ(files.size(), 1u);
    // A path of n one-letter folders is 2n - 1 characters long, n letters and n - 1 slashes; three
    // levels give "d/d/d", 5 characters. Here n is kPkgMaxDepth + 1, the first level refused.
    const std::string skipped = inner.substr(0, static_cast<size_t>(kPkgMaxDepth + 1) * 2 - 1);
    auto it = std::find(host.log.begin(), host.log.end(), "FLDR: " + skipped);
    ASSERT_NE(it, host.log.end());
    EXPECT_EQ(it[1], "ERR: Ошибка записи файла");
    EXPECT_EQ(host.log.back(), "Завершено.");
}

} // namespace
