/*
 * Unpacks small archives built on the spot and compares what a run leaves behind: its log line by
 * line, its error boxes and beeps, and the written tree byte for byte. A test fills an UnpackJob
 * and hands it to UnPack_Execute with a TestHost, which records the run's reports and whose
 * callbacks change its flags in the middle of a run. The UnpackRun fixture gives a test its own
 * folder holding a.pkg; tests with several runs reset the host or clear its log in between, since
 * its records add up. Archives with unusual blocks are put together from PKG_ calls and offsets
 * counted by hand. Some of them are also read with PkgReadItems, so that the run and the browser
 * must agree on the folders.
 */
#include "mainwindow/unpack_run.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include "formats/pkg.h"
#include "formats/zlblock.h"
#include "platform/fileio/save.h"
#include "services/language.h"
#include "services/messages.h"
#include "tests/support/fifo.h"
#include "tests/support/file_bytes.h"
#include "tests/support/message_recorder.h"
#include "tests/support/peak_memory.h"
#include "tests/support/pkg_builder.h"
#include "tests/support/size_limit.h"
#include "tests/support/small_disk.h"
#include "tests/support/special_files.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// Plays the window's part for a run. The abort, paused and closing flags stand for what a user
// does, and a test sets them beforehand or from onYield. Assigning a fresh TestHost clears
// records, flags and callbacks together.
struct TestHost : UnpackHost {
    std::vector<std::string> log, errors;
    std::string work;
    int beeps = 0, yields = 0, waits = 0;
    bool abort = false, paused = false, closing = false;
    std::function<void()> onYield;  // what the window does while the run yields
    std::function<void()> onError;  // while a box is open

    void Log(const std::string& line) override { log.push_back(line); }
    void ShowWork(const std::string& path) override { work = path; }
    void Yield() override
    {
        ++yields;
        if (onYield)
            onYield();
    }
    bool WaitWhilePaused() override
    {
        // Nothing in the loop itself changes a flag, so a test that pauses must give onYield a way
        // to end the pause, or the loop never ends. Each wait also counts as a yield.
        while (paused && !abort && !closing) {
            // Counted before the yield, so onYield already sees the number of the present wait: a
            // test for waits == 3 acts during the third.
            ++waits;
            Yield();
        }
        return !abort && !closing;
    }
    bool Stopped() override { return abort || closing; }
    void ShowError(const std::string& text) override
    {
        errors.push_back(text);
        if (onError)
            onError();
    }
    void Beep() override { ++beeps; }
    // Only absolute paths are accepted, which is what makes "out" and the empty folder fail in the
    // start failures test.
    bool AcceptsFolder(const std::string& folder) override { return folder.starts_with('/'); }
};

// Makes n bytes that depend on place and seed. The first part repeats every 256 bytes, and the
// shift changes it every 512: with seed 1, byte 0 is 1 and byte 512 is 0. Blocks that were swapped
// or written twice therefore show up in a comparison.
ByteBuf Content(size_t n, uint8_t seed)
{
    ByteBuf v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = static_cast<uint8_t>((i * 7 + seed) ^ (i >> 9));
    return v;
}

// The offset of a folder is that of its block and that of a file is its record, both counted from
// the start of the archive. A folder needs no sizes, so they may stay 0.
PKG_Item Item(const std::string& name, int32_t type, int32_t offset = 0, int32_t size = 0, int32_t packed = 0)
{
    PKG_Item item;
    item.Name = name;
    item.Type = type;
    item.Offset = offset;
    item.Size = size;
    item.PackedSize = packed;
    return item;
}

// Every file and folder under root, as "/"-joined relative paths, with the bytes of the files.
std::map<std::string, Bytes> Tree(const std::string& root)
{
    std::map<std::string, Bytes> out;
    // The iterator does not enter links to folders, so what lies behind such a link is not counted
    // as part of the tree.
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        const std::string rel = fs::relative(e.path(), root).string();
        // A folder is marked by the single byte '/', which keeps it apart from an empty file,
        // whose value has no bytes.
        out[rel] = e.is_directory() ? Bytes{'/'} : FileBytes(e.path().string());
    }
    return out;
}

// Nine entries: stored and packed files, empty ones, and folders three levels deep. The order
// matters, because tests compare the log in it and pick entries by index. The two files after the
// folder show that the walk comes back to the root, and image.gi with its 200000 bytes is the one
// too large for the small disk and the size limit.
std::vector<PkgNode> Sample()
{
    return {
        {"data", PKG_Folder, {}, {
            {"list.txt", PKG_Stored, Content(3000, 1), {}},
            {"image.gi", PKG_Packed, Content(200000, 2), {}},
            {"maps", PKG_Folder, {}, {
                {"empty.bin", PKG_Stored, {}, {}},
                {"deep", PKG_Folder, {}, {{"z.pak", PKG_Packed, Content(5000, 5), {}}}},
            }},
        }},
        {"readme", PKG_Stored, Content(10, 3), {}},
        {"after", PKG_Stored, {}, {}},
    };
}

class UnpackRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        Lang_Init();
        // A failure here keeps the test body from running, so no test works on a half-made
        // archive.
        ASSERT_TRUE(WritePkgArchive(dir / "a.pkg", Sample()));
    }
    // Unpacks the whole of a.pkg by its file name. The host is not reset here, so a second call
    // adds to the records of the first.
    UnpackResult Run(const std::string& folder)
    {
        UnpackJob job;
        job.fileName = dir / "a.pkg";
        job.folder = folder;
        return UnPack_Execute(host, job);
    }

    TempDir dir;
    TestHost host;
    MessageRecorder messages;
};

TEST_F(UnpackRun, WholeArchiveGivesTheTreeByteForByteAndOneLinePerEntry)
{
    SaveBytes(dir.path() + "/stale", {});
    const UnpackResult r = Run(dir / "out");
    EXPECT_EQ(r.error, 0);
    EXPECT_EQ(r.errorCount, 0);
    EXPECT_EQ(host.log, (std::vector<std::string>{
                            "FLDR: data", "FILE:  data/list.txt", "ZL02: data/image.gi", "FLDR: data/maps",
                            "FILE:  data/maps/empty.bin", "FLDR: data/maps/deep", "ZL02: data/maps/deep/z.pak",
                            "FILE:  readme", "FILE:  after", "Завершено."}));
    // One beep marks a run that reached its end without errors.
    EXPECT_EQ(host.beeps, 1);
    EXPECT_TRUE(host.errors.empty());
    // One turn for each of the nine entries. Even the 200000 bytes of image.gi bring no further
    // turn inside the entry, unlike the 3 MiB entry of a later test.
    EXPECT_EQ(host.yields, 9);
    // The path shown last stays that of the last entry after the run is over.
    EXPECT_EQ(host.work, dir / "out/after");
    const std::map<std::string, Bytes> expected = {
        {"data", {'/'}}, {"data/list.txt", Content(3000, 1)}, {"data/image.gi", Content(200000, 2)},
        {"data/maps", {'/'}}, {"data/maps/empty.bin", {}}, {"data/maps/deep", {'/'}},
        {"data/maps/deep/z.pak", Content(5000, 5)}, {"readme", Content(10, 3)}, {"after", {}},
    };
    EXPECT_EQ(Tree(dir / "out"), expected);

    // A second run replaces every file without a question and keeps the mode of the old one.
    SaveBytes(dir / "out/readme", Content(99, 9));
    ::chmod((dir / "out/readme").c_str(), 0640);
    // Only the log is cleared; the beeps and yields go on counting from the first run, and are not
    // looked at again.
    host.log.clear();
    EXPECT_EQ(Run(dir / "out").errorCount, 0);
    EXPECT_EQ(Tree(dir / "out"), expected);
    struct stat st;
    ASSERT_EQ(::stat((dir / "out/readme").c_str(), &st), 0);
    // The old readme had 99 other bytes and the mode 0640: its bytes are replaced, its mode stays.
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

// Temporary files left anywhere under root.
size_t Leftovers(const std::string& root)
{
    size_t n = 0;
    for (const auto& e : fs::recursive_directory_iterator(root))
        n += e.path().filename().string().starts_with(".");
    return n;
}

// Looks at the first place where the line occurs, and gives false when the line is missing or is
// the last one.
bool Follows(const std::vector<std::string>& log, const std::string& line, const std::string& next)
{
    const auto it = std::find(log.begin(), log.end(), line);
    return it != log.end() && it + 1 != log.end() && it[1] == next;
}

TEST_F(UnpackRun, OnlyRegularFilesAreReplacedAndTheyKeepTheirOwner)
{
    // Changing a file's owner needs root, so the ownership part is set up and checked only then.
    const bool root = ::geteuid() == 0;
    for (SpecialFile kind : {SpecialFile::Fifo, SpecialFile::Socket, SpecialFile::Device}) {
        SCOPED_TRACE(SpecialFileName(kind));
        const std::string out = dir / SpecialFileName(kind);
        fs::create_directories(out + "/data");
        if (!MakeSpecialFile(out + "/readme", kind)) {
            ASSERT_EQ(kind, SpecialFile::Device) << "only a device node needs root";
            continue;
        }
        // From the data folder this link leads to out/readme, the special file. Writing through
        // the link would therefore reach the very file that must be left alone.
        fs::create_symlink("../readme", out + "/data/list.txt");
        SaveBytes(out + "/data/image.gi", {1});
        if (root) {
            ASSERT_EQ(::chown((out + "/data/image.gi").c_str(), 1234, 5678), 0);
        }
        ::chmod((out + "/data/image.gi").c_str(), 0604);
        host = TestHost{};
        UnpackResult r;
        // Opening a fifo for writing waits until someone reads it, so a run that simply opened
        // readme would hang; the wrapper turns that into a failure.
        EXPECT_TRUE(ReturnsAtOnce(out + "/readme", [&] { r = Run(out); }));
        // Only readme fails. A refused file is counted and logged, but the run goes on to the
        // entry after it and finishes.
        EXPECT_EQ(r.errorCount, 1);
        EXPECT_TRUE(Follows(host.log, "FILE:  readme", kUnpackWriteError + std::string(": File access denied.")));
        EXPECT_EQ(host.log.back(), "Завершено.");
        EXPECT_TRUE(IsSpecialFile(out + "/readme", kind));
        // The link in the target is replaced itself; what it leads to is not written.
        EXPECT_FALSE(fs::is_symlink(out + "/data/list.txt"));
        EXPECT_EQ(FileBytes(out + "/data/list.txt"), Content(3000, 1));
        EXPECT_EQ(FileBytes(out + "/data/image.gi"), Content(200000, 2));
        struct stat st;
        ASSERT_EQ(::stat((out + "/data/image.gi").c_str(), &st), 0);
        // The mask 07777 takes in the set-id and sticky bits too, so an extra one would be
        // noticed.
        EXPECT_EQ(st.st_mode & 07777, 0604u);
        if (root) {
            EXPECT_EQ(st.st_uid, 1234u);
            EXPECT_EQ(st.st_gid, 5678u);
        }
        EXPECT_EQ(Leftovers(out), 0u);
    }
}

TEST_F(UnpackRun, AFullDiskOrASizeLimitStopsTheRunAndKeepsTheOldFile)
{
    // Both causes have to end in the same result, so one set of expectations serves the two
    // rounds.
    for (const bool full : {true, false}) {
        SCOPED_TRACE(full ? "full disk" : "size limit");
        // On 64 KiB the 3000 bytes of list.txt find room and the 200000 of image.gi do not.
        SmallDisk disk(64 << 10);
        const std::string out = full ? disk.path() : dir / "out";
        fs::create_directories(out + "/data");
        SaveBytes(out + "/data/image.gi", {1, 2, 3});
        host = TestHost{};
        UnpackResult r;
        if (full) {
            r = Run(out);
        } else {
            // Set between the two file sizes: 3000 bytes pass under it and 200000 do not. It ends
            // with this block, before the checks.
            SizeLimit limit(100000);
            r = Run(out);
        }
        // Lack of room is an error of the whole run, unlike a single refused file: the run returns
        // 4, shows a box and ends without a beep.
        EXPECT_EQ(r.error, 4);
        EXPECT_EQ(r.errorCount, 1);
        EXPECT_EQ(host.errors, std::vector<std::string>{"Disk full."});
        EXPECT_EQ(host.log, (std::vector<std::string>{"FLDR: data", "FILE:  data/list.txt", "ZL02: data/image.gi",
                                                      "ERR: Ошибка записи файла: Disk full.", "Количество ошибок: 1",
                                                      "Ошибка: нет места на диске " + out}));
        EXPECT_EQ(host.beeps, 0);
        EXPECT_EQ(FileBytes(out + "/data/list.txt"), Content(3000, 1));
        // The old three bytes are still there, so the new content cannot have been written
        // straight into the old file.
        EXPECT_EQ(FileBytes(out + "/data/image.gi"), (Bytes{1, 2, 3}));
        EXPECT_FALSE(fs::exists(out + "/data/maps")) << "nothing after it is tried";
        EXPECT_EQ(Leftovers(out), 0u);
    }
}

// 50 files of 3000 bytes onto a 64 KiB disk: those before the first that finds no room are
// whole, that one is not there, and no other is tried.
TEST_F(UnpackRun, ARunOntoAFullDiskStopsAtTheFirstFileThatFindsNoRoom)
{
    std::vector<PkgNode> files;
    // 50 files of 3000 bytes make 150000, more than twice what the disk holds, so the run is bound
    // to stop on the way.
    for (int i = 0; i < 50; ++i)
        files.push_back({"f" + std::to_string(100 + i), PKG_Stored, Content(3000, static_cast<uint8_t>(i)), {}});
    ASSERT_TRUE(WritePkgArchive(dir / "many.pkg", files));
    SmallDisk disk(64 << 10);
    UnpackJob job;
    job.fileName = dir / "many.pkg";
    job.folder = disk.path();
    // The file that found no room is gone before the box is shown: a kill meanwhile leaves it not short.
    bool thereWhileTold = true;
    // At the time of the box, host.work is the path shown last, which is the file that found no
    // room. The flag starts as true, so the test also fails if no box comes.
    host.onError = [&] { thereWhileTold = fs::exists(host.work); };
    const UnpackResult r = UnPack_Execute(host, job);
    EXPECT_EQ(r.error, 4);
    EXPECT_EQ(host.errors, std::vector<std::string>{"Disk full."});
    EXPECT_FALSE(thereWhileTold) << host.work;
    const std::map<std::string, Bytes> written = Tree(disk.path());
    const size_t n = written.size();
    ASSERT_GT(n, 10u);
    // 65536 bytes hold 21 whole files of 3000 at the very most. The lower bound of 10 leaves space
    // for block rounding and the file system's own data; with 4096 bytes to a file there would be
    // 16.
    ASSERT_LT(n, 22u);
    for (size_t i = 0; i < n; ++i)
        EXPECT_EQ(written.at("f" + std::to_string(100 + i)), Content(3000, static_cast<uint8_t>(i))) << i;
    std::vector<std::string> log;
    // One line more than there are files, because an entry is logged before it is written: the
    // last one names the file that failed.
    for (size_t i = 0; i <= n; ++i)
        log.push_back("FILE:  f" + std::to_string(100 + i));
    log.insert(log.end(), {"ERR: Ошибка записи файла: Disk full.", "Количество ошибок: 1",
                           "Ошибка: нет места на диске " + disk.path()});
    EXPECT_EQ(host.log, log);
    EXPECT_EQ(host.beeps, 0);
}

// A folder level, or the target itself, that cannot be made for lack of room: its line in the log,
// the box and the run's last line say so, and nothing after it is tried.
TEST_F(UnpackRun, AFolderWithoutRoomIsLoggedAndStopsTheRun)
{
    // With no inode to spare the target itself cannot be made. With one, the target takes it and
    // the folder data finds none.
    for (const int64_t inodes : {0, 1}) {
        SCOPED_TRACE(inodes == 0 ? "the target" : "a level inside it");
        SmallDisk disk(64 << 10, inodes);
        host = TestHost{};
        const std::string out = disk / "out";
        const UnpackResult r = Run(out);
        EXPECT_EQ(r.error, 4);
        EXPECT_EQ(r.errorCount, 1);
        EXPECT_EQ(host.errors, std::vector<std::string>{"Disk full."});
        std::vector<std::string> log;
        // A target that cannot be made fails before any entry is logged, so only the second round
        // has this line.
        if (inodes == 1)
            log.push_back("FLDR: data");
        log.insert(log.end(), {"ERR: Ошибка создания папки: Disk full.", "Количество ошибок: 1",
                               "Ошибка: нет места на диске " + out});
        EXPECT_EQ(host.log, log);
        EXPECT_EQ(host.beeps, 0);
        EXPECT_EQ(fs::exists(out), inodes == 1);
    }
}

TEST_F(UnpackRun, StartFailuresEndWithTheirLine)
{
    // Four bad starts: an archive that is not there, a relative folder, an empty one, and a folder
    // path that names a regular file. Each gives one box and one log line, without the line that
    // counts errors.
    struct Case {
        std::string file, folder, message, last;
    } cases[] = {
        {dir / "none.pkg", dir / "out", "File not found.", "Ошибка: файл не найден " + dir / "none.pkg"},
        {dir / "a.pkg", "out", "Invalid path.", "Ошибка: неверный путь out"},
        {dir / "a.pkg", "", "Invalid path.", "Ошибка: неверный путь "},
        {dir / "a.pkg", dir / "a.pkg", "Invalid path.", "Ошибка: неверный путь " + dir / "a.pkg"},
    };
    for (const Case& c : cases) {
        host = TestHost{};
        UnpackJob job;
        job.fileName = c.file;
        job.folder = c.folder;
        UnPack_Execute(host, job);
        EXPECT_EQ(host.errors, std::vector<std::string>{c.message}) << c.folder;
        EXPECT_EQ(host.log, std::vector<std::string>{c.last}) << c.folder;
        EXPECT_EQ(host.beeps, 0);
    }
    EXPECT_FALSE(fs::exists(dir / "out"));

    // An archive the reader refuses (past 2^31 - 1 bytes): the access line.
    host = TestHost{};
    UnpackJob job;
    job.fileName = dir / "big.pkg";
    job.folder = dir / "out";
    SaveBytes(job.fileName, {4, 0, 0, 0});
    // Grows the file to 2147483648 bytes, one more than a signed 32-bit length can hold, without
    // writing that much data.
    fs::resize_file(job.fileName, uintmax_t{1} << 31);
    EXPECT_EQ(UnPack_Execute(host, job).error, 2);
    EXPECT_EQ(host.log, std::vector<std::string>{"Ошибка: нет доступа к файлу " + job.fileName});
    EXPECT_FALSE(fs::exists(dir / "out")) << "nothing made before the archive opens";
}

TEST_F(UnpackRun, HostileArchiveWritesNothingOutsideAndCountsItsErrors)
{
    const std::string pkg = dir / "h.pkg";
    const int32_t count = 13;
    // The records begin behind the length of the root block: 4 bytes at the start of the file, the
    // block's header and its 13 entries.
    const int32_t data = 4 + kPkgBlockHeader + count * kPkgEntryBytes;
    const ByteBuf bytes = Content(50, 4);
    ByteBuf records;
    int32_t p = 0;
    Buf_AddLong(records, p, ArraySize(bytes));
    Buf_AddBytes(records, p, bytes.data(), bytes.size());
    // A stored record is a 4-byte length and its bytes, so the first one takes 54 and this one
    // begins at data + 54. It is a length of 8 with 8 bytes that are no packed data, 12 in all, as
    // the entry "broken" says.
    const int32_t garbage = data + p;
    Buf_AddLong(records, p, 8);
    Buf_AddBytes(records, p, bytes.data(), 8);
    int32_t h = PKG_Create(pkg);
    // Several entries share the one good record, so that the name alone decides whether a file
    // comes out. The folders with offset 4 point back to the root block, which would never end if
    // followed.
    ASSERT_TRUE(PKG_WriteDir(h, 4, PKG_ItemList{{
                                       Item("..", PKG_Stored, data, 50),
                                       Item("a/b", PKG_Stored, data, 50),
                                       Item("c:d", PKG_Stored, data, 50),
                                       Item("", PKG_Stored, data, 50),
                                       Item("x\x01y", PKG_Stored, data, 50),
                                       Item("e\\f", PKG_Folder, 4),
                                       Item("loop", PKG_Folder, 4),
                                       Item("past", PKG_Stored, 1 << 30, 50),
                                       Item("broken", PKG_Packed, garbage, 100, 12),
                                       Item("evil", PKG_Stored, data, 50),
                                       Item(".", PKG_Folder, 4),
                                       Item("..", PKG_Folder, 4),
                                       Item("ok", PKG_Stored, data, 50),
                                   }}));
    ASSERT_TRUE(PKG_WriteBytes(h, data, records));
    PKG_Close(h);

    // A link planted in the target, pointing outside it.
    fs::create_directories(dir / "outside");
    SaveBytes(dir / "outside/victim", {1, 2, 3});
    fs::create_directories(dir / "out");
    fs::create_symlink(dir / "outside/victim", dir / "out/evil");

    UnpackJob job;
    job.fileName = pkg;
    job.folder = dir / "out";
    const UnpackResult r = UnPack_Execute(host, job);
    EXPECT_EQ(r.error, 0);
    // Eight bad names, the folder that leads back to the root, and the record that cannot be
    // unpacked. The entry "past", whose offset lies beyond the end of the file, gets neither a
    // line nor a count.
    EXPECT_EQ(r.errorCount, 10);
    // The control character in a name is logged as a question mark, and an entry with a bad name
    // gets no FILE or FLDR line.
    EXPECT_EQ(host.log, (std::vector<std::string>{
                            "ERR: Недопустимое имя: ..", "ERR: Недопустимое имя: a/b", "ERR: Недопустимое имя: c:d",
                            "ERR: Недопустимое имя: ", "ERR: Недопустимое имя: x?y", "ERR: Недопустимое имя: e\\f",
                            "ERR: Папка пропущена: loop", "ZL02: broken", "ERR: Ошибка чтения файла", "FILE:  evil",
                            "ERR: Недопустимое имя: .", "ERR: Недопустимое имя: ..", "FILE:  ok",
                            "Количество ошибок: 10", "Завершено."}));
    EXPECT_EQ(FileBytes(dir / "outside/victim"), (Bytes{1, 2, 3}));
    EXPECT_EQ(Tree(dir / "outside").size(), 1u);
    EXPECT_FALSE(fs::is_symlink(dir / "out/evil")) << "the link is replaced, not followed";
    EXPECT_EQ(Tree(dir / "out"), (std::map<std::string, Bytes>{{"evil", bytes}, {"ok", bytes}}));
    EXPECT_EQ(Tree(dir.path()).size(), 7u) << "h.pkg, a.pkg, outside, victim, out and its two files";
}

TEST_F(UnpackRun, ASymlinkedFolderLevelIsAnInvalidPath)
{
    fs::create_directories(dir / "outside");
    fs::create_directories(dir / "out");
    fs::create_directory_symlink(dir / "outside", dir / "out/data");
    const UnpackResult r = Run(dir / "out");
    // A link in place of a folder ends the whole run, while a link in place of a file is replaced.
    // Going through this one would have put the files into outside.
    EXPECT_EQ(r.error, 3);
    EXPECT_EQ(host.errors, std::vector<std::string>{"Invalid path."});
    EXPECT_EQ(host.log, (std::vector<std::string>{"FLDR: data", "Ошибка: неверный путь " + dir / "out"}));
    EXPECT_TRUE(fs::is_empty(dir / "outside"));
    EXPECT_EQ(host.beeps, 0);
}

TEST_F(UnpackRun, FoldersBelowTheReadersLimitAreSkippedAndCounted)
{
    std::vector<PkgNode> root;
    std::vector<PkgNode>* level = &root;
    // Makes 70 levels, each with a folder d and a file f beside it, so that every level reached
    // leaves a file to look for.
    for (int i = 0; i < 70; ++i) {
        level->push_back({"d", PKG_Folder, {}, {}});
        level->push_back({"f", PKG_Stored, Content(3, 1), {}});
        // Taken only after both entries are in: a push_back may move the vector's elements, and a
        // pointer to kids taken earlier would then lead nowhere.
        level = &level->front().kids;
    }
    ASSERT_TRUE(WritePkgArchive(dir / "deep.pkg", root));
    UnpackJob job;
    job.fileName = dir / "deep.pkg";
    job.folder = dir / "out";
    // One error, not one for each level left out: the first folder below the limit is skipped and
    // what lies in it is never met.
    EXPECT_EQ(UnPack_Execute(host, job).errorCount, 1);
    std::string deepest = dir / "out";
    // Builds the path of the deepest folder that is still made, kPkgMaxDepth levels down. Its file
    // must exist and the next folder must not.
    for (int i = 0; i < kPkgMaxDepth; ++i)
        deepest += "/d";
    EXPECT_EQ(FileBytes(deepest + "/f"), Content(3, 1));
    EXPECT_FALSE(fs::exists(deepest + "/d"));
    EXPECT_EQ(std::count_if(host.log.begin(), host.log.end(),
                            [](const std::string& line) { return line.starts_with(kUnpackSkippedFolder); }),
              1);
    EXPECT_EQ(host.log.back(), "Завершено.");

    // An extraction of the 60th level goes as deep as the browser shows it: four levels below it.
    int32_t h = PKG_Open(dir / "deep.pkg", true);
    int32_t offset = PKG_RootOffset(h);
    // Entry 0 of each level is the folder d, so 60 steps from the root lead to the block of the
    // folder at level 60.
    for (int i = 0; i < 60; ++i)
        offset = PKG_ReadDir(h, offset).Items.at(0).Offset;
    host = TestHost{};
    job.fromOpenArchive = true;
    job.openArchive = h;
    job.dirOffset = offset;
    job.subFolder = "d";
    job.logPrefix = "d/";
    job.folder = dir / "x";
    EXPECT_EQ(UnPack_Execute(host, job).errorCount, 1);
    PKG_Close(h);
    // The first d is the extracted folder itself and four more follow. The depth is thus counted
    // from the archive's root and not from the folder where the extraction starts.
    EXPECT_EQ(FileBytes(dir / "x/d/d/d/d/d/f"), Content(3, 1));
    EXPECT_FALSE(fs::exists(dir / "x/d/d/d/d/d/d"));
}

TEST_F(UnpackRun, AbortDuringAYieldStopsBeforeTheNextEntryAndKeepsTheFiles)
{
    host.onYield = [this] {
        // Tested with == on a counter that only grows, so the flag is set exactly once.
        if (host.yields == 2)
            host.abort = true;
    };
    const UnpackResult r = Run(dir / "out");
    EXPECT_TRUE(r.stopped);
    // The abort at the second yield still leaves image.gi complete; the folder maps, next in
    // order, is not begun.
    EXPECT_EQ(host.log, (std::vector<std::string>{"FLDR: data", "FILE:  data/list.txt", "ZL02: data/image.gi",
                                                  "Прервано пользователем."}));
    EXPECT_EQ(FileBytes(dir / "out/data/image.gi"), Content(200000, 2));
    EXPECT_FALSE(fs::exists(dir / "out/data/maps"));
    EXPECT_FALSE(fs::exists(dir / "out/readme"));
    EXPECT_EQ(host.beeps, 0);

    // Closing the window ends a run the same way.
    host = TestHost{};
    host.onYield = [this] { host.closing = true; };
    Run(dir / "out2");
    EXPECT_EQ(host.log.back(), "Прервано пользователем.");
    // Closing at the first yield leaves the lines of data and list.txt and the one that tells of
    // the stop.
    EXPECT_EQ(host.log.size(), 3u);
}

TEST_F(UnpackRun, PauseWaitsAndResumesAndAbortWhilePausedEndsTheRun)
{
    // Paused before the run has begun, so the first chance to go on comes only from the fifth
    // wait.
    host.paused = true;
    host.onYield = [this] {
        if (host.waits == 5)
            host.paused = false;
    };
    EXPECT_EQ(Run(dir / "out").errorCount, 0);
    EXPECT_EQ(host.waits, 5);
    EXPECT_EQ(host.log.back(), "Завершено.");

    host = TestHost{};
    host.onYield = [this] {
        // The yields go on counting during the pause, so this condition is met only once and does
        // not pause the run again.
        if (host.yields == 2)
            host.paused = true;
        if (host.waits == 3)
            host.abort = true;
    };
    Run(dir / "out2");
    EXPECT_EQ(host.waits, 3);
    EXPECT_EQ(host.log.back(), "Прервано пользователем.");
    // Three entries had been logged when the pause began; the abort adds only its own line.
    EXPECT_EQ(host.log.size(), 4u);
}

// One entry of 3 MiB is written in parts with the window's turn between them: an abort or a
// close there ends it at once, and nothing of it stays under its name (an old file stays whole);
// a pause there holds it.
TEST_F(UnpackRun, AStopInsideALargeEntryEndsItThereAndLeavesNoFileUnderItsName)
{
    // Zeros pack to very little, yet the packed entry still has 3 MiB to write, so both types get
    // turns inside the entry.
    const ByteBuf big(3 << 20, 0);
    enum Stop { Abort, Close, Pause };
    for (const int32_t type : {PKG_Stored, PKG_Packed}) {
        const std::string pkg = dir / "big.pkg";
        ASSERT_TRUE(WritePkgArchive(pkg, {{"big.bin", type, big, {}}, {"after", PKG_Stored, Content(10, 1), {}}}));
        for (const Stop stop : {Abort, Close, Pause}) {
            for (const bool old : {false, true}) {
                SCOPED_TRACE(std::to_string(type) + " " + std::to_string(stop) + (old ? " over an old file" : ""));
                const std::string out = dir / "out";
                // Emptied for each of the twelve rounds, since a file left by a paused round,
                // which runs to its end, would look like a failure in the next one.
                fs::remove_all(out);
                fs::create_directories(out);
                if (old)
                    SaveBytes(out + "/big.bin", {1, 2, 3});
                host = TestHost{};
                host.onYield = [&] {
                    // The conditional picks one of the three flags itself, not a copy of its
                    // value, and the assignment sets that flag at the first turn inside the entry.
                    if (host.yields == 1)
                        (stop == Abort ? host.abort : stop == Close ? host.closing : host.paused) = true;
                    if (host.waits == 3)
                        host.paused = false;
                };
                UnpackJob job;
                job.fileName = pkg;
                job.folder = out;
                const UnpackResult r = UnPack_Execute(host, job);
                const std::string line = (type == PKG_Packed ? "ZL02: " : "FILE:  ") + std::string("big.bin");
                // A pause is no stop: after three waits the run completes both entries, also over
                // an old file, so the checks below the continue do not apply.
                if (stop == Pause) {
                    EXPECT_EQ(host.waits, 3);
                    EXPECT_EQ(host.log, (std::vector<std::string>{line, "FILE:  after", "Завершено."}));
                    EXPECT_EQ(fs::file_size(out + "/big.bin"), big.size());
                    continue;
                }
                EXPECT_TRUE(r.stopped);
                EXPECT_EQ(host.yields, 2) << "the turn inside the entry that stops it, and the one after every entry";
                EXPECT_EQ(host.log, (std::vector<std::string>{line, "Прервано пользователем."}));
                if (old)
                    EXPECT_EQ(FileBytes(out + "/big.bin"), (Bytes{1, 2, 3}));
                else
                    EXPECT_FALSE(fs::exists(out + "/big.bin"));
                EXPECT_FALSE(fs::exists(out + "/after"));
                // The part already written is gone as well, not only absent under the entry's
                // name.
                EXPECT_EQ(Leftovers(out), 0u);
            }
        }
    }
}

// The browser's extraction of data/maps into Out, from the archive it holds open as browsed.
UnpackJob MapsJob(const TempDir& dir, int32_t browsed)
{
    const PKG_ItemList root = PKG_ReadDir(browsed, PKG_RootOffset(browsed));
    const PKG_ItemList data = PKG_ReadDir(browsed, root.Items.at(0).Offset);
    // An EXPECT because ASSERT cannot be used in a function that returns a value.
    EXPECT_EQ(data.Items.at(2).Name, "maps");
    UnpackJob job;
    job.fileName = dir / "a.pkg";
    job.folder = dir / "Out";
    job.fromOpenArchive = true;
    job.openArchive = browsed;
    job.dirOffset = data.Items.at(2).Offset;
    // This folder is made inside the chosen one, while the prefix below only goes in front of the
    // names in the log.
    job.subFolder = "maps";
    job.logPrefix = "maps/";
    return job;
}

const std::map<std::string, Bytes> kMapsTree = {
    {"maps", {'/'}}, {"maps/empty.bin", {}}, {"maps/deep", {'/'}}, {"maps/deep/z.pak", Content(5000, 5)}};

TEST_F(UnpackRun, ExtractingAFolderMakesItInsideTheChosenOne)
{
    int32_t h = PKG_Open(dir / "a.pkg", true);
    UnPack_Execute(host, MapsJob(dir, h));
    PKG_Close(h);
    // The folder maps is made but has no FLDR line of its own; the log begins with what it holds.
    EXPECT_EQ(host.log, (std::vector<std::string>{"FILE:  maps/empty.bin", "FLDR: maps/deep", "ZL02: maps/deep/z.pak",
                                                  "Завершено."}));
    EXPECT_EQ(Tree(dir / "Out"), kMapsTree);
}

TEST_F(UnpackRun, AnExtractionReadsTheArchiveTheBrowserListedOrNothing)
{
    // Another archive, of other entries at other places.
    const std::vector<PkgNode> other = {{"x", PKG_Stored, Content(77, 7), {}},
                                        {"y", PKG_Folder, {}, {{"z", PKG_Stored, Content(500, 8), {}}}}};
    for (const bool inPlace : {false, true}) {
        SCOPED_TRACE(inPlace ? "written over in place" : "replaced by another file");
        // Made anew in each round, because the round before has put the other archive in its
        // place.
        ASSERT_TRUE(WritePkgArchive(dir / "a.pkg", Sample()));
        int32_t browsed = PKG_Open(dir / "a.pkg", true);
        const UnpackJob job = MapsJob(dir, browsed);
        ASSERT_TRUE(WritePkgArchive(dir / "b.pkg", other));
        if (inPlace) {
            // As cp does: the same file emptied and written again.
            const Bytes bytes = FileBytes(dir / "b.pkg");
            // Emptying and rewriting keeps the same file on disk, so the handle opened above now
            // reads foreign bytes at the offsets it had listed.
            const int fd = ::open((dir / "a.pkg").c_str(), O_WRONLY | O_TRUNC);
            ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
            ::close(fd);
        } else {
            // A rename only gives the name to another file. The open handle still reads the old
            // one, so this round can be extracted in full.
            fs::rename(dir / "b.pkg", dir / "a.pkg");
        }
        host = TestHost{};
        const UnpackResult r = UnPack_Execute(host, job);
        PKG_Close(browsed);
        if (inPlace) {
            EXPECT_EQ(r.error, 2);
            EXPECT_EQ(host.errors, std::vector<std::string>{kUnpackCannotRead});
            EXPECT_EQ(host.log, std::vector<std::string>{kRunNoAccess + job.fileName});
            // The refusal comes before the target folder is made.
            EXPECT_FALSE(fs::exists(dir / "Out"));
        } else {
            EXPECT_EQ(r.error, 0);
            EXPECT_EQ(Tree(dir / "Out"), kMapsTree);
        }
        fs::remove_all(dir / "Out");
    }
}

TEST_F(UnpackRun, AReplacedFileGetsNoSetIdBit)
{
    // A hard link in the target, under an entry's name, to a set-uid program.
    fs::create_directories(dir / "out");
    SaveBytes(dir / "program", {7});
    // The mode is set after the bytes, because writing to a file may clear its set-id bits.
    ASSERT_EQ(::chmod((dir / "program").c_str(), 06755), 0);
    fs::create_hard_link(dir / "program", dir / "out/readme");
    EXPECT_EQ(Run(dir / "out").errorCount, 0);
    struct stat st;
    ASSERT_EQ(::stat((dir / "out/readme").c_str(), &st), 0);
    // Of 06755 the two set-id bits are dropped and the permissions 0755 are kept.
    EXPECT_EQ(st.st_mode & 07777, 0755u);
    EXPECT_EQ(FileBytes(dir / "out/readme"), Content(10, 3));
    ASSERT_EQ(::stat((dir / "program").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 06755u) << "the program itself is not touched";
    EXPECT_EQ(FileBytes(dir / "program"), Bytes{7});
}

TEST_F(UnpackRun, ATargetThatIsALinkIsRefusedNamingWhereItLeads)
{
    // Beside a.pkg, under the name the program proposes for it: a link to another folder.
    fs::create_directories(dir / "home");
    SaveBytes(dir / "home/readme", {1});
    fs::create_directory_symlink(dir / "home", dir / "a");
    fs::create_symlink("nowhere", dir / "b");
    // The message names the real path of the target, and the temporary folder may itself be
    // reached through a link, so the expected text is resolved as well.
    const std::string home = fs::canonical(dir / "home").string();
    // The message leaves out a slash at the end of the folder, while the log line repeats the path
    // as it was given. For a link that leads nowhere the message shows the link's own text.
    struct Case {
        std::string folder, message;
    } cases[] = {
        {dir / "a", "Invalid path: " + dir / "a" + " is a link to " + home + "."},
        {dir / "a/", "Invalid path: " + dir / "a" + " is a link to " + home + "."},
        {dir / "b", "Invalid path: " + dir / "b" + " is a link to nowhere."},
    };
    for (const Case& c : cases) {
        host = TestHost{};
        EXPECT_EQ(Run(c.folder).error, 3) << c.folder;
        EXPECT_EQ(host.errors, std::vector<std::string>{c.message});
        EXPECT_EQ(host.log, std::vector<std::string>{kUnpackBadPath + c.folder});
    }
    EXPECT_EQ(Tree(dir / "home"), (std::map<std::string, Bytes>{{"readme", {1}}}));
    EXPECT_FALSE(fs::exists(dir / "nowhere"));

    // The folder it leads to, given itself, is written.
    host = TestHost{};
    // The same folder under its real path is accepted, so it is the link at the end of the path
    // that is refused and not the place.
    EXPECT_EQ(Run(home).error, 0);
    EXPECT_EQ(FileBytes(dir / "home/readme"), Content(10, 3));

    // An extraction's own level inside the chosen folder too.
    fs::create_directories(dir / "Out");
    fs::create_directory_symlink(dir / "home", dir / "Out/maps");
    host = TestHost{};
    int32_t h = PKG_Open(dir / "a.pkg", true);
    // Here the chosen folder is a real one and the link sits at the level the extraction would
    // add, which must not be followed either.
    EXPECT_EQ(UnPack_Execute(host, MapsJob(dir, h)).error, 3);
    PKG_Close(h);
    EXPECT_EQ(host.errors, std::vector<std::string>{"Invalid path: " + dir / "Out/maps" + " is a link to " + home + "."});
    EXPECT_FALSE(fs::exists(dir / "home/empty.bin"));
}

TEST_F(UnpackRun, TypedDotsAreResolvedBeforeTheLinkCheck)
{
    fs::create_directories(dir / "home");
    fs::create_directories(dir / "real");
    SaveBytes(dir / "home/readme", {1});
    fs::create_directory_symlink(dir / "home", dir / "a");
    const std::string refused = "Invalid path: " + dir / "a" + " is a link to " + fs::canonical(dir / "home").string() + ".";
    // Dots are resolved on the text of the path: "a/.." is the folder that holds the link, and
    // "a/none/.." is the link again although none does not exist.
    struct Case {
        std::string folder;
        std::string into;  // where the files go; empty: refused as a link
    } cases[] = {
        {dir / "a/.", ""},
        {dir / "a/./", ""},
        {dir / "a/../a", ""},
        {dir / "a/none/..", ""},
        {dir / "real/../a/", ""},
        {dir / "a/..", dir.path()},  // the folder holding the link, not the parent of where it leads
        {dir / "./real//./", dir / "real"},
        {dir / "real/new/../x", dir / "real/x"},
        {dir / "a/inner", dir / "home/inner"},  // a link inside the path is followed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        host = TestHost{};
        const UnpackResult r = Run(c.folder);
        if (c.into.empty()) {
            EXPECT_EQ(r.error, 3);
            EXPECT_EQ(host.errors, std::vector<std::string>{refused});
            EXPECT_EQ(host.log, std::vector<std::string>{kUnpackBadPath + c.folder});
        } else {
            EXPECT_EQ(r.error, 0);
            EXPECT_EQ(FileBytes(c.into + "/readme"), Content(10, 3));
            EXPECT_EQ(FileBytes(c.into + "/data/list.txt"), Content(3000, 1));
            // Removes just the three top entries of the sample. In one case the files go into the
            // test's own folder, where clearing everything would also delete a.pkg and the links
            // the later cases need.
            fs::remove_all(c.into + "/data");
            fs::remove(c.into + "/readme");
            fs::remove(c.into + "/after");
        }
        EXPECT_EQ(FileBytes(dir / "home/readme"), Bytes{1});
    }
    EXPECT_FALSE(fs::exists(dir / "real/new")) << "a level the path leaves again is not made";
    // The folder inner was made through the link and emptied by the clean-up above, so only the
    // folder itself is left beside the old readme.
    EXPECT_EQ(Tree(dir / "home"), (std::map<std::string, Bytes>{{"readme", {1}}, {"inner", {'/'}}}));
}

TEST_F(UnpackRun, AnExtractionWritesTheFoldersTheBrowserShows)
{
    // Root {a, sub}; a holds a.txt; sub holds loop (back to the root's block), back (to a's block)
    // and s.txt. The browser's tree has taken both blocks when it reaches sub, so it hides both.
    const std::string pkg = dir / "loop.pkg";
    int32_t h = PKG_Create(pkg);
    // The blocks follow each other without a gap. With a header of 12 bytes and entries of 158, as
    // the offsets in the overlap test give them, a is 332, sub is 502 and the records begin at
    // 988.
    const int32_t a = 4 + kPkgBlockHeader + 2 * kPkgEntryBytes, sub = a + kPkgBlockHeader + kPkgEntryBytes;
    const int32_t data = sub + kPkgBlockHeader + 3 * kPkgEntryBytes;
    ASSERT_TRUE(PKG_WriteDir(h, 4, PKG_ItemList{{Item("a", PKG_Folder, a), Item("sub", PKG_Folder, sub)}}));
    ASSERT_TRUE(PKG_WriteDir(h, a, PKG_ItemList{{Item("a.txt", PKG_Stored, data, 3, 7)}}));
    ASSERT_TRUE(PKG_WriteDir(h, sub, PKG_ItemList{{Item("loop", PKG_Folder, 4), Item("back", PKG_Folder, a),
                                                   Item("s.txt", PKG_Stored, data + 7, 3, 7)}}));
    // Two records of 7 bytes each, a 4-byte length of 3 and three letters, which is why s.txt
    // starts at data + 7.
    ASSERT_TRUE(PKG_WriteBytes(h, data, ByteBuf{3, 0, 0, 0, 'a', 'a', 'a', 3, 0, 0, 0, 's', 's', 's'}));
    PKG_Close(h);
    h = PKG_Open(pkg, true);
    UnpackJob job;
    job.fileName = pkg;
    job.folder = dir / "Out";
    job.fromOpenArchive = true;
    job.openArchive = h;
    job.dirOffset = sub;
    job.subFolder = "sub";
    job.logPrefix = "sub/";
    // Only sub is extracted, yet back is skipped, although a's block lies outside it. The run
    // therefore has to know which folder of the whole archive owns a block.
    EXPECT_EQ(UnPack_Execute(host, job).errorCount, 2);
    EXPECT_EQ(host.log, (std::vector<std::string>{"ERR: Папка пропущена: sub/loop", "ERR: Папка пропущена: sub/back",
                                                  "FILE:  sub/s.txt", "Количество ошибок: 2", "Завершено."}));
    EXPECT_EQ(Tree(dir / "Out"), (std::map<std::string, Bytes>{{"sub", {'/'}}, {"sub/s.txt", {'s', 's', 's'}}}));
    // The folder before it, and the whole archive, as the tree has them too.
    host = TestHost{};
    job.dirOffset = a;
    job.subFolder = "a";
    job.logPrefix = "a/";
    // Asked for through its own folder, the same block is written without an error.
    EXPECT_EQ(UnPack_Execute(host, job).errorCount, 0);
    PKG_Close(h);
    EXPECT_EQ(FileBytes(dir / "Out/a/a.txt"), (Bytes{'a', 'a', 'a'}));
    host = TestHost{};
    // A new job also clears the fields that refer to the archive closed above, so this run opens
    // the file by its name.
    job = UnpackJob{};
    job.fileName = pkg;
    job.folder = dir / "whole";
    EXPECT_EQ(UnPack_Execute(host, job).errorCount, 2);
    EXPECT_EQ(Tree(dir / "whole"), (std::map<std::string, Bytes>{{"a", {'/'}}, {"a/a.txt", {'a', 'a', 'a'}},
                                                                  {"sub", {'/'}}, {"sub/s.txt", {'s', 's', 's'}}}));
}

TEST_F(UnpackRun, AnEntryOfAnySizeTakesTheMemoryOfAWindow)
{
    // 256 MiB packed (the same chunk of zeros 4096 times) and 256 MiB stored (a hole in the file).
    constexpr int32_t kChunks = 4096, kBig = kChunks * 65536;
    ByteBuf chunk;
    ZLib_PackChunks(chunk, ByteBuf(65536));
    const int32_t records = 4 + kPkgBlockHeader + 2 * kPkgEntryBytes;
    const int32_t run = kChunks * ArraySize(chunk), stored = records + 4 + run;
    ByteBuf packed;
    int32_t p = 0;
    // The packed record is a 4-byte length and the run of chunks, so the entry's packed size is
    // run + 4 and the next record starts at records + 4 + run.
    Buf_AddLong(packed, p, run);
    for (int32_t i = 0; i < kChunks; ++i)
        Buf_AddBytes(packed, p, chunk.data(), chunk.size());
    // This length already belongs to the stored record. Its content is not written: lengthening
    // the file below supplies the zeros.
    Buf_AddLong(packed, p, kBig);
    const std::string pkg = dir / "big.pkg";
    int32_t h = PKG_Create(pkg);
    ASSERT_TRUE(PKG_WriteDir(h, 4, PKG_ItemList{{Item("packed.bin", PKG_Packed, records, kBig, run + 4),
                                                 Item("stored.bin", PKG_Stored, stored, kBig, kBig + 4)}}));
    ASSERT_TRUE(PKG_WriteBytes(h, records, packed));
    PKG_Close(h);
    fs::resize_file(pkg, static_cast<uintmax_t>(stored) + 4 + kBig);
    // The swap gives the memory back, which clear() need not do, so that the buffer does not weigh
    // on the measurement.
    ByteBuf().swap(packed);

    // The length of a file of zeros only, -1 for one holding anything else.
    const auto zeros = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        const std::vector<char> none(1 << 20);
        std::vector<char> block(none.size());
        int64_t n = 0;
        // The last read usually comes up short and counts as failed, but gcount still tells how
        // much arrived, so the tail is compared as well.
        while (in.read(block.data(), static_cast<std::streamsize>(block.size())) || in.gcount() > 0) {
            if (std::memcmp(block.data(), none.data(), static_cast<size_t>(in.gcount())) != 0)
                return int64_t{-1};
            n += in.gcount();
        }
        return n;
    };
    {
        PeakMemory peak;
        UnpackJob job;
        job.fileName = pkg;
        job.folder = dir / "out";
        EXPECT_EQ(UnPack_Execute(host, job).errorCount, 0);
        // Holding one entry in memory would take 256 MiB, four times this bound.
        EXPECT_LT(peak.GrowthMiB(), 64);
    }
    EXPECT_EQ(host.log, (std::vector<std::string>{"ZL02: packed.bin", "FILE:  stored.bin", "Завершено."}));
    for (const char* name : {"packed.bin", "stored.bin"}) {
        EXPECT_EQ(zeros(dir / "out/" + name), kBig) << name;
        // Deleted as soon as it is checked, since each file takes 256 MiB.
        fs::remove(dir / "out/" + name);
    }
    // The browser's extraction of one file goes the same way.
    h = PKG_Open(pkg, true);
    for (const PKG_Item& item : PKG_ReadDir(h, 4).Items) {
        PeakMemory peak;
        FileIO_Replacement file;
        ASSERT_TRUE(file.Begin(dir / "x.bin"));
        // The file is expected under its name as soon as this returns Done; the next line to read
        // it does so while the replacement object still exists.
        EXPECT_EQ(UnPack_WriteEntry(host, h, item, file), UnpackWrite::Done) << item.Name;
        EXPECT_LT(peak.GrowthMiB(), 64) << item.Name;
        EXPECT_EQ(zeros(dir / "x.bin"), kBig) << item.Name;
    }
    PKG_Close(h);
}

// Folders pointing 12 bytes before the next entry: each block's header is the end of the entry
// before it, its count that entry's offset, so each would list the rest of the block above it
// and K entries would grow to some K*K/4 lines.
TEST_F(UnpackRun, FolderBlocksInsideOthersAreListedOnce)
{
    constexpr int32_t k = 400;
    PKG_ItemList list;
    // With entries of 158 bytes the first folder points to 162, while the second entry starts at
    // 174, behind a 12-byte header.
    for (int32_t i = 0; i < k; ++i)
        list.Items.push_back(Item("d" + std::to_string(i), PKG_Folder, 4 + (i + 1) * kPkgEntryBytes));
    const std::string pkg = dir / "nest.pkg";
    int32_t h = PKG_Create(pkg);
    ASSERT_TRUE(PKG_WriteDir(h, 4, list));
    PKG_Close(h);
    UnpackJob job;
    job.fileName = pkg;
    job.folder = dir / "out";
    const UnpackResult r = UnPack_Execute(host, job);
    // One line each, the count and the end.
    EXPECT_EQ(r.errorCount, k);
    ASSERT_EQ(host.log.size(), static_cast<size_t>(k + 2));
    EXPECT_EQ(host.log.front(), "ERR: Папка пропущена: d0");
    EXPECT_EQ(host.log[k - 1], "ERR: Папка пропущена: d399");
    EXPECT_EQ(host.log.back(), "Завершено.");
    EXPECT_TRUE(fs::is_empty(dir / "out"));
    // The browser's tree drops them too: it shows no folder on that block, and an extraction of
    // one writes nothing.
    h = PKG_Open(pkg, true);
    EXPECT_EQ(PkgReadItems(h).Count(), 0);
    host = TestHost{};
    job.fromOpenArchive = true;
    job.openArchive = h;
    // Offset 4 is the root's own block, where the browser's tree shows no folder, so the job is
    // refused as a whole instead of being counted entry by entry.
    job.dirOffset = 4;
    job.subFolder = "x";
    job.logPrefix = "x/";
    EXPECT_EQ(UnPack_Execute(host, job).error, 2);
    PKG_Close(h);
    EXPECT_EQ(host.errors, std::vector<std::string>{kUnpackCannotRead});
    EXPECT_EQ(host.log, std::vector<std::string>{kRunNoAccess + pkg});
    EXPECT_FALSE(fs::exists(dir / "out/x"));
}

TEST_F(UnpackRun, ABlockOverlappingOneListedIsSkipped)
{
    // Block B at 842 counts three entries, up to 1328; block A at 1000 counts two, up to the
    // same end. A's header and entries lie over B's last two entries, which so read as A's.
    struct Case {
        bool aFirst;
        std::vector<std::string> log;
    } cases[] = {
        {true, {"FLDR: a", "FILE:  a/f", "FILE:  a/g", "ERR: Папка пропущена: b"}},
        {false, {"FLDR: b", "FILE:  b/x", "FILE:  b/f", "FILE:  b/g", "ERR: Папка пропущена: a"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.aFirst ? "a block over a listed one's start" : "a block inside a listed one");
        const std::string pkg = dir / "overlap.pkg";
        int32_t h = PKG_Create(pkg);
        const PKG_Item a = Item("a", PKG_Folder, 1000), b = Item("b", PKG_Folder, 842);
        ASSERT_TRUE(PKG_WriteDir(h, 4, PKG_ItemList{c.aFirst ? std::vector{a, b} : std::vector{b, a}}));
        // B has to be written first. Its last two entries are placeholders at 1012 and 1170,
        // exactly where the entries f and g of A go; the other order would overwrite them.
        ASSERT_TRUE(PKG_WriteDir(h, 842, PKG_ItemList{{Item("x", PKG_Stored), Item("-", PKG_Stored), Item("-", PKG_Stored)}}));
        ASSERT_TRUE(PKG_WriteDir(h, 1000, PKG_ItemList{{Item("f", PKG_Stored), Item("g", PKG_Stored)}}));
        PKG_Close(h);
        host = TestHost{};
        UnpackJob job;
        job.fileName = pkg;
        job.folder = dir / "out";
        EXPECT_EQ(UnPack_Execute(host, job).errorCount, 1);
        std::vector<std::string> log = c.log;
        log.insert(log.end(), {"Количество ошибок: 1", "Завершено."});
        EXPECT_EQ(host.log, log);
        h = PKG_Open(pkg, true);
        // The browser shows an item for each logged line but the skipped folder: 3 of 4 lines in
        // the first case and 4 of 5 in the second.
        EXPECT_EQ(PkgReadItems(h).Count(), static_cast<int32_t>(c.log.size()) - 1);
        PKG_Close(h);
        fs::remove_all(dir / "out");
    }
}

TEST_F(UnpackRun, TheWalkKeepsTheFoldersTheBrowsersTreeKeeps)
{
    // Root {a, b}; a's folder c points inside b's block. The root's folders are taken first, as
    // the tree takes them: c is the one skipped, b is written.
    const std::string pkg = dir / "order.pkg";
    int32_t h = PKG_Create(pkg);
    ASSERT_TRUE(PKG_WriteDir(h, 4, PKG_ItemList{{Item("a", PKG_Folder, 1000), Item("b", PKG_Folder, 2000)}}));
    // The block of b runs from 2000 to 2328 and c points to 2158, inside it. A walk that took
    // blocks strictly in the order of the log would reach c first and then lose b.
    ASSERT_TRUE(PKG_WriteDir(h, 1000, PKG_ItemList{{Item("c", PKG_Folder, 2000 + kPkgEntryBytes)}}));
    ASSERT_TRUE(PKG_WriteDir(h, 2000, PKG_ItemList{{Item("f", PKG_Stored), Item("g", PKG_Stored)}}));
    PKG_Close(h);
    UnpackJob job;
    job.fileName = pkg;
    job.folder = dir / "out";
    EXPECT_EQ(UnPack_Execute(host, job).errorCount, 1);
    // The lines still come depth first, so a/c is reported before b although b's block had been
    // taken by then.
    EXPECT_EQ(host.log, (std::vector<std::string>{"FLDR: a", "ERR: Папка пропущена: a/c", "FLDR: b", "FILE:  b/f",
                                                  "FILE:  b/g", "Количество ошибок: 1", "Завершено."}));
    h = PKG_Open(pkg, true);
    std::vector<std::string> paths;
    for (const PKG_Item& item : PkgReadItems(h).Items)
        paths.push_back(item.FullPath);
    PKG_Close(h);
    // The browser joins its paths with a backslash where the log uses a slash.
    EXPECT_EQ(paths, (std::vector<std::string>{"a", "b", "b\\f", "b\\g"}));
}

TEST(UnpackName, OnlyOneLevelNamesAreSafe)
{
    // A name must be a single level without a colon or control characters. The bytes C2 85 are
    // U+0085 in UTF-8, a control character above the ASCII range.
    for (const char* bad : {"", ".", "..", "a/b", "a\\b", "c:d", "\t", "x\x7Fy", "x\xC2\x85y", "/"})
        EXPECT_FALSE(UnPack_NameIsSafe(bad)) << bad;
    // Only the exact names "." and ".." are special; more dots or a leading one are ordinary. C2
    // A0 is a no-break space, which differs from the refused U+0085 only in its second byte.
    for (const char* good : {"a", "...", ".hidden", "имя файла.gi", "a b", "x\xC2\xA0y"})
        EXPECT_TRUE(UnPack_NameIsSafe(good)) << good;
}

TEST(UnpackWrite, ReplacesALinkAndRefusesAFolder)
{
    TempDir dir;
    SaveBytes(dir / "target", {7});
    ::symlink((dir / "target").c_str(), (dir / "link").c_str());
    fs::create_directory(dir / "folder");
    // The names below are looked up from this open folder, not from a path or the working folder.
    const int fd = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY);
    const uint8_t b[] = {1, 2};
    EXPECT_TRUE(FileIO_SaveAt(fd, "link", b, 2));
    EXPECT_FALSE(FileIO_SaveAt(fd, "folder", b, 2));
    // No bytes is a valid content and gives an empty file, not an error.
    EXPECT_TRUE(FileIO_SaveAt(fd, "new", b, 0));
    ::close(fd);
    EXPECT_EQ(FileBytes(dir / "target"), Bytes{7});
    EXPECT_EQ(FileBytes(dir / "link"), (Bytes{1, 2}));
    EXPECT_TRUE(fs::is_empty(dir / "folder"));
    EXPECT_EQ(fs::file_size(dir / "new"), 0u);
    // The four are target, link, folder and new, so the refused write to the folder has cleaned up
    // after itself too.
    EXPECT_EQ(Tree(dir.path()).size(), 4u) << "no temporary file left";
}

} // namespace
