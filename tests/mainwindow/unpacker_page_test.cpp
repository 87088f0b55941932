/*
 * Drives the unpacker page of a real main window and checks what a run leaves behind: log lines,
 * files on disk, message boxes, captions and the current page. The fixture writes a small archive
 * under a temporary root, and the tests then either start a run with the page's button or hand a
 * selected entry to the extract handler. A click does not return until its run has ended, so
 * whatever must happen in the middle of a run is queued beforehand with a zero timer and fires
 * when the run lets the event loop turn. Expected bytes are regenerated from a size and a seed, so
 * no reference files are needed.
 */
#include <gtest/gtest.h>

#include <QTimer>

#include <filesystem>
#include <functional>

#include "controls/file_list.h"
#include "controls/style_button.h"
#include "controls/xp_list_box.h"
#include "main_window_fixture.h"
#include "platform/ui/controls.h"
#include "support/file_bytes.h"
#include "support/pkg_builder.h"
#include "support/render_png.h"
#include "support/small_disk.h"

namespace {

namespace fs = std::filesystem;

// The shifted index keeps the pattern from repeating every 256 bytes, so a block written twice or
// out of order shows up in a comparison. With seed 1, byte 0 is 1, while byte 256 is (3328 + 1)
// cut to 8 bits, which is 1, xor 1, giving 0.
ByteBuf Content(size_t n, uint8_t seed)
{
    ByteBuf v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = static_cast<uint8_t>((i * 13 + seed) ^ (i >> 8));
    return v;
}

// Covers a stored file, packed files, a nested folder and a zero-length entry. The order matters:
// kSampleLog and the abort tests rely on list.txt coming before image.gi and on readme being last.
std::vector<PkgNode> Sample()
{
    return {
        {"data", PKG_Folder, {}, {
            {"list.txt", PKG_Stored, Content(3000, 1), {}},
            {"image.gi", PKG_Packed, Content(150000, 2), {}},
            {"maps", PKG_Folder, {}, {
                {"m1.map", PKG_Packed, Content(9000, 3), {}},
                {"empty", PKG_Stored, {}, {}},
            }},
        }},
        {"readme", PKG_Stored, Content(10, 4), {}},
    };
}

// One line per node of Sample(), a folder ahead of its contents, then the closing line: seven
// entries make eight lines. The prefix follows the node kind: FLDR for a folder, FILE for stored,
// ZL02 for packed.
const std::vector<std::string> kSampleLog = {
    "FLDR: data",          "FILE:  data/list.txt", "ZL02: data/image.gi", "FLDR: data/maps",
    "ZL02: data/maps/m1.map", "FILE:  data/maps/empty", "FILE:  readme", "Завершено.",
};

// Runs the action at the run's next yield (a click that comes while the run services the window).
void AtNextYield(std::function<void()> action) { QTimer::singleShot(0, std::move(action)); }

// Queue an action with AtNextYield before calling ClickUnPack, because the click runs to the end
// of the run. Actions capture test locals by reference, so they have to fire before the test body
// returns.
class UnpackerPageTest : public MainWindowTest {
protected:
    UnpackerPageTest()
    {
        Start();
        fs::create_directories(root / "game");
        // EXPECT rather than ASSERT, since GoogleTest's fatal assertions return from the function
        // and cannot be used in a constructor.
        EXPECT_TRUE(WritePkgArchive(root / "game/data.pkg", Sample()));
    }

    UnpackerPage& page() { return f().unpack; }

    std::vector<std::string> Log()
    {
        std::vector<std::string> lines;
        for (int32_t i = 0; i < page().lstUnPack_Work->ListCount(); ++i)
            lines.push_back(page().lstUnPack_Work->List(i));
        return lines;
    }

    void SetBoxes(const std::string& file, const std::string& folder)
    {
        page().txtUnPack_FileName->SetText(file);
        page().txtUnPack_Folder->SetText(folder);
    }

    void ClickUnPack() { emit page().cmdUnPack->Click(); }

    // The row selection of the browser's archive view for an entry, the archive opened in it anew.
    ExtractSelection Select(const std::string& inner)
    {
        // Closing the previous handle makes any selection returned earlier stale, so a test has to
        // finish with one selection before it asks for the next.
        PKG_Close(browsed.handle);
        browsed.handle = PKG_Open(root / "game/data.pkg", true);
        const PKG_ItemList tree = PkgReadItems(browsed.handle);
        ExtractSelection s;
        s.archivePath = root / "game/data.pkg";
        s.archive = browsed.handle;
        // Any row but 0, which stands for the ".." row and is ignored by the extract handler.
        s.row = 1;
        for (const PKG_Item& item : tree.Items)
            if (item.FullPath == inner)
                s.entry = item;
        EXPECT_EQ(s.entry.FullPath, inner);
        return s;
    }

    // Owns the handle that selections borrow. As a member of the derived fixture it is destroyed,
    // and the archive closed, before the base fixture goes.
    struct Browsed {
        int32_t handle = 0;
        ~Browsed() { PKG_Close(handle); }
    } browsed;

    void ExpectSampleTree(const std::string& out)
    {
        EXPECT_EQ(FileBytes(out + "/data/list.txt"), Content(3000, 1));
        EXPECT_EQ(FileBytes(out + "/data/image.gi"), Content(150000, 2));
        EXPECT_EQ(FileBytes(out + "/data/maps/m1.map"), Content(9000, 3));
        EXPECT_EQ(fs::file_size(out + "/data/maps/empty"), 0u);
        EXPECT_EQ(FileBytes(out + "/readme"), Content(10, 4));
    }
};

TEST_F(UnpackerPageTest, KeyUFillsThePageAndTheRunWritesTheTree)
{
    FileListBox& files = *f().lstFiles;
    files.SetPath(root / "game");
    for (int32_t i = 0; i < files.ListCount(); ++i)
        if (files.List(i) == "data.pkg")
            files.SetListIndex(i);
    // Guards the loop above: if the list had no data.pkg, nothing would be selected and the key
    // would act on something else.
    ASSERT_EQ(files.FileName(), "data.pkg");
    ASSERT_TRUE(C<StyleButton>("cmdUnPacker").isVisibleTo(&f()));
    int16_t key = 'u';
    emit files.KeyPress(key);
    EXPECT_EQ(page().txtUnPack_FileName->Text(), root / "game/data.pkg");
    EXPECT_EQ(page().txtUnPack_Folder->Text(), root / "game/data");
    EXPECT_EQ(g_Options.UnPack_FileName, root / "game/data.pkg");
    EXPECT_EQ(g_Options.UnPack_Folder, root / "game/data");
    EXPECT_EQ(f().CurrentPage(), kPageUnPacker);

    // The counter may already be above zero, so only the difference across the run is compared.
    const int32_t beeps = Shell_BeepCount();
    // Starts false, so the later check also fails if the run never yields at all.
    bool sawBusy = false;
    AtNextYield([&] {
        sawBusy = page().Busy() && page().cmdUnPack->Caption() == "Прервать" &&
                  !page().txtUnPack_FileName->isEnabled() && !page().txtUnPack_Folder->isEnabled();
    });
    ClickUnPack();
    EXPECT_TRUE(sawBusy);
    EXPECT_EQ(Log(), kSampleLog);
    EXPECT_EQ(Shell_BeepCount() - beeps, 1);
    EXPECT_TRUE(messages.shown.empty());
    ExpectSampleTree(root / "game/data");
    EXPECT_FALSE(page().Busy());
    EXPECT_EQ(page().cmdUnPack->Caption(), "Распаковать");
    EXPECT_TRUE(page().txtUnPack_Folder->isEnabled());
    EXPECT_EQ(page().lblUnPack_Work->Caption(), "");
}

TEST_F(UnpackerPageTest, SecondClickDuringAYieldAborts)
{
    SetBoxes(root / "game/data.pkg", root / "out");
    // The same button starts and aborts: this queued click arrives while the outer one is still
    // running, so it is taken as a request to stop.
    AtNextYield([&] { ClickUnPack(); });
    ClickUnPack();
    // The abort takes effect between entries: list.txt is finished and logged, and image.gi is
    // never begun.
    EXPECT_EQ(Log(), (std::vector<std::string>{"FLDR: data", "FILE:  data/list.txt", "Прервано пользователем."}));
    EXPECT_EQ(FileBytes(root / "out/data/list.txt"), Content(3000, 1));
    EXPECT_FALSE(fs::exists(root / "out/data/image.gi"));
    EXPECT_FALSE(page().run.abort) << "cleared at the end of the run";

    // The next run starts afresh.
    ClickUnPack();
    // An exact match also shows that the log is emptied when a run starts, since the three lines
    // of the aborted run are gone.
    EXPECT_EQ(Log(), kSampleLog);
}

TEST_F(UnpackerPageTest, PauseWaitsAndResumesAndAbortWhilePausedEndsTheRun)
{
    SetBoxes(root / "game/data.pkg", root / "out");
    std::vector<std::string> whilePaused;
    std::string caption;
    AtNextYield([&] {
        emit page().cmdUnPack_Pause->Click();
        // Runs while the run waits before its next entry.
        AtNextYield([&] {
            whilePaused = Log();
            caption = page().cmdUnPack_Pause->Caption();
            emit page().cmdUnPack_Pause->Click();
        });
    });
    ClickUnPack();
    EXPECT_EQ(caption, "Продолжить");
    EXPECT_EQ(whilePaused, (std::vector<std::string>{"FLDR: data", "FILE:  data/list.txt"}))
        << "the log is drawn up to where the run waits";
    EXPECT_EQ(Log(), kSampleLog);
    EXPECT_EQ(page().cmdUnPack_Pause->Caption(), "Пауза");

    AtNextYield([&] {
        emit page().cmdUnPack_Pause->Click();
        AtNextYield([&] { ClickUnPack(); });
    });
    ClickUnPack();
    EXPECT_EQ(Log().back(), "Прервано пользователем.");
    // Two entry lines and the abort line, the same point at which an unpaused abort stops.
    EXPECT_EQ(Log().size(), 3u);
    EXPECT_FALSE(page().run.paused) << "the pause is released at the end of a run";
    EXPECT_EQ(page().cmdUnPack_Pause->Caption(), "Пауза");

    // Between runs the button does nothing.
    emit page().cmdUnPack_Pause->Click();
    EXPECT_EQ(page().cmdUnPack_Pause->Caption(), "Пауза");
    EXPECT_FALSE(page().run.paused);
    ClickUnPack();
    EXPECT_EQ(Log(), kSampleLog) << "the run does not wait";
}

TEST_F(UnpackerPageTest, FailuresAtTheStart)
{
    SetBoxes(root / "game/none.pkg", root / "out");
    ClickUnPack();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "File not found.");
    EXPECT_EQ(messages.shown[0].title, "Error");
    EXPECT_EQ(Log(), std::vector<std::string>{"Ошибка: файл не найден " + root / "game/none.pkg"});

    // A relative output folder is refused before anything is unpacked. The log then holds this
    // error alone, as the earlier one was cleared.
    SetBoxes(root / "game/data.pkg", "out");
    ClickUnPack();
    EXPECT_EQ(messages.shown.back().text, "Invalid path.");
    EXPECT_EQ(Log(), std::vector<std::string>{"Ошибка: неверный путь out"});
    EXPECT_FALSE(fs::exists(root / "out"));
}

TEST_F(UnpackerPageTest, TheLogKeepsItsLast23LinesInView)
{
    std::vector<PkgNode> many;
    for (int i = 0; i < 30; ++i)
        many.push_back({"f" + std::to_string(100 + i), PKG_Stored, Content(5, 0), {}});
    ASSERT_TRUE(WritePkgArchive(root / "many.pkg", many));
    SetBoxes(root / "many.pkg", root / "out");
    ClickUnPack();
    // Thirty entries and the closing line make 31 rows. With 23 in view the top index is 8, so
    // rows 8 to 30 are visible.
    ASSERT_EQ(page().lstUnPack_Work->ListCount(), 31);
    EXPECT_EQ(page().lstUnPack_Work->TopIndex(), 31 - 23);
    EXPECT_EQ(page().lstUnPack_Work->List(30), "Завершено.");
}

TEST_F(UnpackerPageTest, ExtractingAFolderMakesItInsideTheChosenOne)
{
    fs::create_directories(root / "Out");
    dialogs.folderAnswer = root / "Out";
    page().cmdExtract_Click(Select("data\\maps"));
    EXPECT_EQ(dialogs.folderPrompts, std::vector<std::string>{"\r\nВыберите папку, в которую распаковать файлы:"});
    EXPECT_EQ(f().CurrentPage(), kPageUnPacker);
    // Paths start at the extracted folder's own name, not at "data", and that folder gets no FLDR
    // line of its own.
    EXPECT_EQ(Log(), (std::vector<std::string>{"ZL02: maps/m1.map", "FILE:  maps/empty", "Завершено."}));
    EXPECT_EQ(FileBytes(root / "Out/maps/m1.map"), Content(9000, 3));
    EXPECT_EQ(fs::file_size(root / "Out/maps/empty"), 0u);

    // The ".." row does nothing.
    ExtractSelection parent = Select("data\\maps");
    parent.row = 0;
    page().cmdExtract_Click(parent);
    // Still one prompt, the one from the first extraction, so row 0 returned before asking for a
    // folder.
    EXPECT_EQ(dialogs.folderPrompts.size(), 1u);
}

TEST_F(UnpackerPageTest, AFolderNamedToLeadOutIsNotExtractedAndTheLogSaysSo)
{
    // An archive folder named ".." (or holding a separator) would be no folder inside the chosen
    // one: no dialog, nothing written, one log line.
    fs::create_directories(root / "Out");
    dialogs.folderAnswer = root / "Out";
    // The hex escape ends at "y" because that is not a hex digit; a letter from a to f there would
    // be absorbed into the escape.
    for (const char* name : {"..", "a/b", "x\x01y"}) {
        SCOPED_TRACE(name);
        ExtractSelection s = Select("data\\maps");
        // Only Name is replaced while FullPath still points at a valid folder, so the refusal has
        // to come from checking the name itself.
        s.entry.Name = name;
        page().cmdExtract_Click(s);
        EXPECT_TRUE(dialogs.folderPrompts.empty());
        EXPECT_EQ(f().CurrentPage(), kPageUnPacker);
        // The control byte is logged as "?", while the two printable names appear unchanged. One
        // line per pass shows the log is reset each time.
        EXPECT_EQ(Log(), std::vector<std::string>{std::string("ERR: Недопустимое имя: ") +
                                                  (name[0] == 'x' ? "x?y" : name)});
    }
    EXPECT_TRUE(fs::is_empty(root / "Out"));
    EXPECT_FALSE(fs::exists(root / "a")) << "nothing beside the chosen folder either";
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(UnpackerPageTest, KeyETakesTheArchiveViewsRow)
{
    ArchiveBrowser& a = f().archive;
    a.m_hPkg = PKG_Open(root / "game/data.pkg", true);
    a.m_PkgRoot = PKG_ReadTree(a.m_hPkg);
    a.m_sPkgPath = root / "game/data.pkg";
    f().SelectView(1);
    a.PKG_ShowFolder("data");
    // View order differs from archive order: Sample() holds list.txt, image.gi, maps, but here
    // maps is row 1 and image.gi row 2. The asserts pin this down before a row is selected by
    // number.
    ASSERT_EQ(f().lstPKG->List(1), "maps");
    f().lstPKG->SetListIndex(1);
    fs::create_directories(root / "Out");
    dialogs.folderAnswer = root / "Out";
    ASSERT_TRUE(C<StyleButton>("cmdExtract").isVisibleTo(&f()));
    ASSERT_TRUE(C<StyleButton>("cmdExtract").isEnabled());
    int16_t key = 'e';
    emit f().lstPKG->KeyPress(key);
    EXPECT_EQ(Log(), (std::vector<std::string>{"ZL02: maps/m1.map", "FILE:  maps/empty", "Завершено."}));
    EXPECT_EQ(FileBytes(root / "Out/maps/m1.map"), Content(9000, 3));

    // A file row: the entry's own bytes, whatever the preview holds.
    a.m_bufEntry = {1, 2, 3};
    f().lstPKG->SetListIndex(2);
    ASSERT_EQ(f().lstPKG->FileName(), "image.gi");
    dialogs.saveAnswer = root / "image.gi";
    emit C<StyleButton>("cmdExtract").Click();
    EXPECT_EQ(FileBytes(root / "image.gi"), Content(150000, 2));
}

TEST_F(UnpackerPageTest, ExtractingAFileWritesTheSelectedEntrysBytes)
{
    g_Options.OpenDir = root.path();
    dialogs.saveAnswer = root / "saved.gi";
    page().cmdExtract_Click(Select("data\\image.gi"));
    ASSERT_EQ(dialogs.saved.size(), 1u);
    EXPECT_EQ(FileBytes(root / "saved.gi"), Content(150000, 2));
    EXPECT_EQ(g_Options.OpenDir, root.path());
    EXPECT_TRUE(Log().empty()) << "no log line";
    EXPECT_NE(f().CurrentPage(), kPageUnPacker);

    dialogs.saveAnswer = root / "no/such/folder/x";
    page().cmdExtract_Click(Select("readme"));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "File access denied.");
    // The folder is remembered even though the write failed.
    EXPECT_EQ(g_Options.OpenDir, root / "no/such/folder");

    // No room for the entry: told so, and nothing of it is left.
    SmallDisk disk(64 << 10);
    dialogs.saveAnswer = disk / "big.gi";
    page().cmdExtract_Click(Select("data\\image.gi"));
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(messages.shown[1].text, "Disk full.");
    EXPECT_TRUE(std::filesystem::is_empty(disk.path()));
}

TEST_F(UnpackerPageTest, AFileWhoseNameCannotBeAFileIsRefusedAsTheUnpackerRefusesIt)
{
    // Replaces the fixture's archive. This works because Select opens the file afresh, after the
    // rewrite.
    ASSERT_TRUE(WritePkgArchive(root / "game/data.pkg", {{"bad/1", PKG_Stored, Content(10, 4), {}}}));
    dialogs.saveAnswer = root / "x";
    page().cmdExtract_Click(Select("bad/1"));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "Недопустимое имя: bad/1");
    EXPECT_EQ(messages.shown[0].icon, MsgIcon::Critical);
    EXPECT_TRUE(dialogs.saved.empty()) << "no name that cannot be written is proposed";
}

// A large file is extracted with the window's turn between its parts: the unpacker's start
// button or a close stops it there, and nothing of it stays (an old file stays whole).
TEST_F(UnpackerPageTest, ExtractingALargeFileIsStoppedInsideIt)
{
    const ByteBuf big(3 << 20, 7);
    ASSERT_TRUE(WritePkgArchive(root / "game/data.pkg", {{"big.bin", PKG_Packed, big, {}}}));
    // The close comes last because the window cannot be used for another pass after it. That pass
    // also starts with an old two-byte file, which must survive, whereas the first pass must leave
    // no file.
    for (const bool close : {false, true}) {
        SCOPED_TRACE(close ? "a close" : "Прервать");
        if (close)
            SaveBytes(root / "big.bin", {1, 2});
        dialogs.saveAnswer = root / "big.bin";
        bool busy = false;
        AtNextYield([&] {
            busy = page().Busy() && page().cmdUnPack->Caption() == "Прервать";
            if (close)
                f().close();
            else
                ClickUnPack();
        });
        Advance(ThrottledWorkLog::kYieldMs);  // time has passed since the last turn
        page().cmdExtract_Click(Select("big.bin"));
        EXPECT_TRUE(busy);
        EXPECT_FALSE(page().Busy());
        EXPECT_TRUE(messages.shown.empty());
        if (close)
            EXPECT_EQ(FileBytes(root / "big.bin"), (Bytes{1, 2}));
        else
            EXPECT_FALSE(fs::exists(root / "big.bin"));
        // Looks for leftovers whose names start with a dot and the target name, which the checks
        // on big.bin itself would miss.
        for (const auto& e : fs::directory_iterator(root.path()))
            EXPECT_FALSE(e.path().filename().string().starts_with(".big.bin")) << e.path();
    }
    QApplication::processEvents();
    EXPECT_TRUE(f().Unloaded());
}

TEST_F(UnpackerPageTest, AFileIsExtractedFromTheArchiveTheBrowserListedOrNotAtAll)
{
    const ExtractSelection image = Select("data\\image.gi");
    // Another archive takes the name: the entry still comes from the file that was listed.
    ASSERT_TRUE(WritePkgArchive(root / "other.pkg", {{"x", PKG_Stored, Content(99, 9), {}}}));
    fs::rename(root / "other.pkg", root / "game/data.pkg");
    dialogs.saveAnswer = root / "image.gi";
    // Must run before the next Select, which closes the handle this selection uses. The rename
    // gave the name to a different file, while the open handle still refers to the listed one.
    page().cmdExtract_Click(image);
    EXPECT_EQ(FileBytes(root / "image.gi"), Content(150000, 2));
    EXPECT_TRUE(messages.shown.empty());

    // The listed file written over in place: nothing of it is taken.
    const ExtractSelection x = Select("x");
    // Unlike the rename above, this changes the very file the handle has open, so the listed entry
    // no longer describes its contents.
    ASSERT_TRUE(WritePkgArchive(root / "game/data.pkg", Sample()));
    dialogs.saveAnswer = root / "x";
    page().cmdExtract_Click(x);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, kUnpackCannotRead);
    EXPECT_FALSE(fs::exists(root / "x"));
}

TEST_F(UnpackerPageTest, ExtractingWhileARunGoesIsRefused)
{
    SetBoxes(root / "game/data.pkg", root / "out");
    // Select opens its own handle inside the yield, so the refused extraction shares none with the
    // run in progress.
    AtNextYield([&] { page().cmdExtract_Click(Select("readme")); });
    ClickUnPack();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "PKG UnPacker занят.");
    EXPECT_TRUE(dialogs.saved.empty());
    EXPECT_EQ(Log(), kSampleLog) << "the run goes on";
}

TEST_F(UnpackerPageTest, ClosingTheWindowEndsARun)
{
    SetBoxes(root / "game/data.pkg", root / "out");
    AtNextYield([&] { f().close(); });
    ClickUnPack();
    EXPECT_EQ(Log().back(), "Прервано пользователем.");
    // readme is the last entry, so its absence shows that the run did not carry on to the end
    // after the close.
    EXPECT_FALSE(fs::exists(root / "out/readme"));
    QApplication::processEvents();
    EXPECT_TRUE(f().Unloaded());
}

TEST_F(UnpackerPageTest, ClosingThePausedWindowEndsTheRun)
{
    SetBoxes(root / "game/data.pkg", root / "out");
    AtNextYield([&] {
        emit page().cmdUnPack_Pause->Click();
        // Closing has to release the wait as well as stop the run; otherwise the click below would
        // never return.
        AtNextYield([&] { f().close(); });
    });
    ClickUnPack();
    EXPECT_EQ(Log().back(), "Прервано пользователем.");
    EXPECT_FALSE(fs::exists(root / "out/data/image.gi"));
    QApplication::processEvents();
    EXPECT_TRUE(f().Unloaded());
}

// The run yields at its first entry and then only as clock time passes (here: 20 ms at each
// of its first six yields, then none), drawing at most every 100 ms.
TEST_F(UnpackerPageTest, ARunYieldsByTimeAndDrawsAtMostEvery100Ms)
{
    std::vector<PkgNode> many;
    for (int i = 0; i < 200; ++i)
        many.push_back({"f" + std::to_string(100 + i), PKG_Stored, Content(5, 0), {}});
    ASSERT_TRUE(WritePkgArchive(root / "many.pkg", many));
    SetBoxes(root / "many.pkg", root / "out");
    std::vector<size_t> shown;
    std::vector<std::string> labels;
    bool done = false;
    // Held in a named std::function so that it can queue itself again, giving one sample per
    // yield.
    std::function<void()> watch = [&] {
        if (done)
            return;
        shown.push_back(Log().size());
        labels.push_back(page().lblUnPack_Work->Caption());
        // Yields 1 to 6 fall at 0, 20, 40, 60, 80 and 100 ms. The seventh falls at 120 ms and
        // leaves the clock alone, so no further yield comes due.
        if (shown.size() <= 6)
            Advance(20);
        AtNextYield(watch);
    };
    AtNextYield(watch);
    ClickUnPack();
    done = true;
    // Drains that last queued watch while the locals it refers to still exist; done makes it
    // return without queuing another.
    QApplication::processEvents();  // the last watch, posted at the run's last yield
    // The first draw comes at the sixth yield, 100 ms in, and shows six lines with the label on
    // the sixth entry, f105. At 120 ms only 20 ms have passed since that draw, so the seventh
    // sample still sees six.
    EXPECT_EQ(shown, (std::vector<size_t>{0, 0, 0, 0, 0, 6, 6})) << "seven yields for 200 entries";
    EXPECT_EQ(labels[4], "");
    EXPECT_EQ(labels[5], root / "out/f105");
    ASSERT_EQ(page().lstUnPack_Work->ListCount(), 201);
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ(page().lstUnPack_Work->List(i), "FILE:  f" + std::to_string(100 + i));
    EXPECT_EQ(page().lstUnPack_Work->List(200), "Завершено.");
    EXPECT_EQ(page().lstUnPack_Work->TopIndex(), 201 - kWorkLogRows);
    EXPECT_EQ(FileBytes(root / "out/f299"), Content(5, 0));
}

TEST_F(UnpackerPageTest, Snapshot)
{
    f().SelectPage(kPageUnPacker);
    SetBoxes(root / "game/data.pkg", root / "game/data");
    ClickUnPack();
    // A finished run leaves the label empty, so a path is set by hand to have something to draw.
    page().lblUnPack_Work->SetCaption(root / "game/data/readme");
    QApplication::processEvents();
    const QImage shot = Snapshot(f(), "unpacker_page");
    // The run's eight lines fill the top of the log, the rest is empty; the label shows the path.
    const XP_ListBox& log = *page().lstUnPack_Work;
    ASSERT_EQ(log.ListCount(), 8);
    EXPECT_GT(Ink(shot, log, QRect(2, 2, log.width() / 2, 16)), 0);
    // The two-pixel inset keeps the list's border out of the sample, which would otherwise count
    // as ink in an empty area.
    EXPECT_EQ(Ink(shot, log, QRect(2, log.height() / 2, log.width() - 4, log.height() / 2 - 2)), 0);
    EXPECT_GT(Ink(shot, *page().lblUnPack_Work, page().lblUnPack_Work->rect()), 0);
}

} // namespace
