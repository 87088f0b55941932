/*
 * Drives the packing page of the real main window over files in a temporary folder, then checks
 * the log, the message boxes, the controls and the archive on disk. A test starts the window,
 * writes source files, fills the two path boxes and calls cmdPack_Click, which returns after the
 * run has ended. Whatever has to happen during a run is therefore queued beforehand with
 * QTimer::singleShot and fires when the run lets the event loop work. Those callbacks capture
 * locals by reference, so the locals must outlive the click.
 */
#include <gtest/gtest.h>

#include <QTimer>

#include <filesystem>
#include <fstream>
#include <functional>

#include "controls/check_box.h"
#include "controls/file_list.h"
#include "controls/style_button.h"
#include "controls/xp_list_box.h"
#include "formats/pkg.h"
#include "main_window_fixture.h"
#include "platform/ui/controls.h"
#include "services/files.h"
#include "support/pkg_builder.h"
#include "support/render_png.h"
#include "support/small_disk.h"

namespace fs = std::filesystem;

namespace {

class PackerPageTest : public MainWindowTest {
protected:
    // Creates the parent folders first, because ofstream does not. The stream is a temporary that
    // closes at the end of its statement, so the file is complete on disk before a run reads it.
    void Put(const std::string& path, size_t n, char fill = 'a')
    {
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << std::string(n, fill);
    }
    // Copies the lines out of the list box, so a log taken in the middle of a run stays as it was
    // while the run adds more.
    std::vector<std::string> Log()
    {
        std::vector<std::string> lines;
        XP_ListBox& log = *f().pack.lstPack_Work;
        for (int32_t i = 0; i < log.ListCount(); ++i)
            lines.push_back(log.List(i));
        return lines;
    }
    ByteBuf Load(const std::string& path)
    {
        ByteBuf b;
        File_LoadBuf(path, b);
        return b;
    }
    // Setting the texts also updates g_Options.Pack_Folder and g_Options.Pack_FileName, as the
    // first test checks.
    void Fill(const std::string& folder, const std::string& archive)
    {
        f().pack.txtPack_Folder->SetText(folder);
        f().pack.txtPack_FileName->SetText(archive);
    }
};

TEST_F(PackerPageTest, ThePageHasItsControlsWithTheirTexts)
{
    Start();
    PackerPage& p = f().pack;
    EXPECT_EQ(p.lblPack_Folder->Caption(), "Папка запаковки:");
    EXPECT_EQ(p.lblPack_FileName->Caption(), "PKG архив:");
    EXPECT_EQ(p.cmdPack->Caption(), "Запаковать");
    EXPECT_EQ(p.cmdPack_Pause->Caption(), "Пауза");
    EXPECT_EQ(p.cmdPack_OpenFolder->Caption(), "...");
    EXPECT_EQ(p.cmdPack_SaveFile->Caption(), "...");
    EXPECT_EQ(p.chkPack_NotComperss->Caption(), "Запаковывать без сжатия");
    EXPECT_EQ(p.chkPack_NotComperss->Value(), 0);
    // The boxes follow the settings.
    Fill("/a/folder", "/a/folder.pkg");
    EXPECT_EQ(g_Options.Pack_Folder, "/a/folder");
    EXPECT_EQ(g_Options.Pack_FileName, "/a/folder.pkg");
}

TEST_F(PackerPageTest, APackLogsTheTotalBeforeTheEndAndBeepsOnce)
{
    Start();
    Put(root / "src/a.txt", 5000);
    Put(root / "src/small.txt", 100);
    Fill(root / "src", root / "out.pkg");
    // The beep counter keeps running across packs, so the test compares with the count taken here
    // and not with a fixed number.
    const int32_t beeps = Shell_BeepCount();
    f().pack.cmdPack_Click();
    const auto log = Log();
    // Two entries, the total and the closing line. The 5000 equal bytes are logged as compressed,
    // while the 100-byte file is logged as stored even though compression is on.
    ASSERT_EQ(log.size(), 4u);
    EXPECT_TRUE(log[0].starts_with("ZL02: a.txt (Сжатие: "));
    EXPECT_EQ(log[1], "FILE:  small.txt");
    EXPECT_TRUE(log[2].starts_with("Итог сжатия: "));
    EXPECT_EQ(log[3], "Завершено.");
    EXPECT_EQ(Shell_BeepCount(), beeps + 1);
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(f().pack.lblPack_Work->Caption(), "");
    EXPECT_FALSE(f().pack.Busy());
    EXPECT_TRUE(f().pack.txtPack_Folder->isEnabled());
    EXPECT_TRUE(f().pack.chkPack_NotComperss->isEnabled());

    // Store-only: every file as "FILE:  ".
    f().pack.chkPack_NotComperss->SetValue(1);
    // The first run left out.pkg behind, so this run asks before replacing it and needs a Yes to
    // go on.
    messages.answer = MsgResult::Yes;
    f().pack.cmdPack_Click();
    // Index 0 holds a line of the second run, so a run that starts also clears the log of the one
    // before.
    EXPECT_EQ(Log()[0], "FILE:  a.txt");
}

TEST_F(PackerPageTest, TheReplaceQuestionNoLeavesEverythingYesReplaces)
{
    Start();
    Put(root / "src/a.txt", 5000);
    Put(root / "out.pkg", 3, 'z');
    Fill(root / "src", root / "out.pkg");
    // A line planted by hand: if it is still there after No, the click returned before clearing
    // the log.
    f().pack.lstPack_Work->AddItem("earlier line");
    messages.answer = MsgResult::No;
    f().pack.cmdPack_Click();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "Файл out.pkg уже существует. Заменить?");
    EXPECT_EQ(messages.shown[0].icon, MsgIcon::Question);
    EXPECT_EQ(messages.shown[0].buttons, MsgButtons::YesNo);
    EXPECT_EQ(Log(), (std::vector<std::string>{"earlier line"}));
    // The three bytes written above are untouched, so nothing opens the target for writing before
    // the answer.
    EXPECT_EQ(Load(root / "out.pkg"), (ByteBuf{'z', 'z', 'z'}));

    messages.answer = MsgResult::Yes;
    f().pack.cmdPack_Click();
    EXPECT_EQ(Log().back(), "Завершено.");
    int32_t h = PKG_Open(root / "out.pkg", true);
    // Three letters z are no archive, so a handle other than 0 and the single item show that the
    // old file was really replaced.
    ASSERT_NE(h, 0);
    EXPECT_EQ(PkgReadItems(h).Count(), 1);
    PKG_Close(h);
}

TEST_F(PackerPageTest, ASecondClickAbortsAndTheOldArchiveStays)
{
    Start();
    // Five files of 300 000 bytes leave the run with work to do when the queued abort arrives.
    // Each file has its own letter.
    for (int i = 0; i < 5; ++i)
        Put(root / ("src/f" + std::to_string(i) + ".txt"), 300000, static_cast<char>('a' + i));
    Put(root / "out.pkg", 2, 'q');
    Fill(root / "src", root / "out.pkg");
    messages.answer = MsgResult::Yes;
    std::string captionDuringRun;
    bool boxEnabledDuringRun = true;
    // Queued before the run and fired inside it. The same handler starts a run when none is going
    // and aborts the one that is, which is why the second click below does not begin another pack.
    QTimer::singleShot(0, &f(), [&] {
        captionDuringRun = f().pack.cmdPack->Caption();
        boxEnabledDuringRun = f().pack.txtPack_Folder->isEnabled();
        f().pack.cmdPack_Click();
    });
    f().pack.cmdPack_Click();
    EXPECT_EQ(captionDuringRun, "Прервать");
    EXPECT_FALSE(boxEnabledDuringRun);
    EXPECT_EQ(Log().back(), "Прервано пользователем.");
    // The old two bytes survive an abort, so the new archive must not take the target's place
    // until the run has succeeded.
    EXPECT_EQ(Load(root / "out.pkg"), (ByteBuf{'q', 'q'}));
    EXPECT_EQ(f().pack.cmdPack->Caption(), "Запаковать");
    // A run must not leave a working file beside the target; here that is a name starting with a
    // dot and the archive's own name.
    for (const auto& e : fs::directory_iterator(root.path()))
        EXPECT_FALSE(e.path().filename().string().starts_with(".out.pkg")) << e.path();
}

// The box of a full disk comes with the entry it stopped at already in the log, and the log
// ends by saying there was no room.
TEST_F(PackerPageTest, AFullDiskIsToldWithTheEntryItStoppedAtInView)
{
    Start();
    Put(root / "src/a.txt", 300000);
    // 16 << 10 is 16 384 bytes, far less than the 300 000 to be packed.
    SmallDisk disk(16 << 10);
    Fill(root / "src", disk / "a.pkg");
    // Compression is off because 300 000 equal letters could shrink enough to fit the small disk,
    // and then no error would come.
    C<XP_CheckBox>("chkPack_NotComperss").SetValue(1);
    std::vector<std::string> shownWithTheBox;
    // Takes the log at the moment the box appears. Read after the click, it would also hold the
    // error line that is added later.
    messages.onShow = [&] { shownWithTheBox = Log(); };
    f().pack.cmdPack_Click();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "Disk full.");
    EXPECT_EQ(shownWithTheBox, std::vector<std::string>{"FILE:  a.txt"});
    EXPECT_EQ(Log(), (std::vector<std::string>{"FILE:  a.txt", "Ошибка: нет места на диске " + disk / "a.pkg"}));
    // The partly written archive is removed as well, which gives the full disk its room back.
    EXPECT_TRUE(fs::is_empty(disk.path()));
}

TEST_F(PackerPageTest, PauseHoldsTheRunUntilContinued)
{
    Start();
    Put(root / "src/a.txt", 300);
    Put(root / "src/b.txt", 300);
    Fill(root / "src", root / "out.pkg");
    std::vector<std::string> seenWhilePaused;
    // The first timer pauses the run from inside. The second, 30 ms later, can fire only if the
    // paused run still serves events, and its click is what lets cmdPack_Click return.
    QTimer::singleShot(0, &f(), [&] {
        f().pack.cmdPack_Pause_Click();
        EXPECT_EQ(f().pack.cmdPack_Pause->Caption(), "Продолжить");
        QTimer::singleShot(30, &f(), [&] {
            seenWhilePaused = Log();
            f().pack.cmdPack_Pause_Click();
        });
    });
    f().pack.cmdPack_Click();
    // A complete log has four lines: two entries, the total and the end. Fewer here means the run
    // was really held before its end.
    EXPECT_LT(seenWhilePaused.size(), 4u);
    EXPECT_EQ(Log().back(), "Завершено.");
    EXPECT_EQ(f().pack.cmdPack_Pause->Caption(), "Пауза");
}

TEST_F(PackerPageTest, PauseDoesNothingBetweenRuns)
{
    Start();
    f().SelectPage(kPagePacker);
    Put(root / "src/a.txt", 300);
    Fill(root / "src", root / "out.pkg");
    // Before a run and after one the button keeps its caption, and the next run does not wait.
    for (const char* when : {"before a run", "after a run"}) {
        SCOPED_TRACE(when);
        ClickOn(*f().pack.cmdPack_Pause);
        EXPECT_EQ(f().pack.cmdPack_Pause->Caption(), "Пауза");
        EXPECT_FALSE(f().pack.run.paused);
        // Starts as true, so a timer that did not fire during the run fails the check below.
        bool pausedAtStart = true;
        QTimer::singleShot(0, &f(), [&] { pausedAtStart = f().pack.run.paused; });
        // Without this the second pass would find the archive of the first and stop to ask about
        // replacing it.
        fs::remove(root / "out.pkg");
        f().pack.cmdPack_Click();
        EXPECT_FALSE(pausedAtStart);
        EXPECT_EQ(Log().back(), "Завершено.");
    }
}

// The run yields at its first entry and then only as clock time passes (20 ms at each of its
// first three yields, then none); the log and the totals are those of every entry.
TEST_F(PackerPageTest, ARunYieldsByTimeNotByEntry)
{
    Start();
    // Numbering from 100 keeps the names at three digits, f100 to f299, so sorting by name is also
    // sorting by number and line i of the log belongs to file i. The remainder by 26 keeps the
    // letters within a to z.
    for (int i = 0; i < 200; ++i)
        Put(root / ("src/f" + std::to_string(100 + i) + ".txt"), 300, static_cast<char>('a' + i % 26));
    Fill(root / "src", root / "out.pkg");
    int yields = 0;
    bool done = false;
    // Queues itself again each time it fires, so it counts how often the run lets events through.
    // The timer holds a copy, but the copy refers to the locals here.
    std::function<void()> watch = [&] {
        if (done)
            return;
        if (++yields <= 3)
            Advance(20);
        QTimer::singleShot(0, &f(), watch);
    };
    QTimer::singleShot(0, &f(), watch);
    f().pack.cmdPack_Click();
    // Ends the chain: the call still queued is delivered by processEvents while the locals exist,
    // and returns at once without counting.
    done = true;
    QApplication::processEvents();
    EXPECT_EQ(yields, 4) << "the first entry, three 20 ms steps of the clock, and the draw after 50 ms";
    const auto log = Log();
    // 200 entries, the total and the closing line.
    ASSERT_EQ(log.size(), 202u);
    for (int i = 0; i < 200; ++i)
        ASSERT_TRUE(log[static_cast<size_t>(i)].starts_with("ZL02: f" + std::to_string(100 + i) + ".txt (Сжатие: "))
            << log[static_cast<size_t>(i)];
    EXPECT_EQ(f().pack.m_dPackSource, 200 * 300);
    EXPECT_EQ(log[201], "Завершено.");
    // The log is scrolled so that its last line sits in the last visible row.
    EXPECT_EQ(f().pack.lstPack_Work->TopIndex(), 202 - kWorkLogRows);
    int32_t h = PKG_Open(root / "out.pkg", true);
    ASSERT_NE(h, 0);
    const PKG_ItemList tree = PkgReadItems(h);
    PKG_Close(h);
    EXPECT_EQ(tree.Count(), 200);
    // The total: the items' data as written (each record without its leading length) to the
    // 60 000 bytes read, in whole percents.
    int64_t stored = 0;
    for (const PKG_Item& item : tree.Items)
        stored += item.PackedSize - 4;
    EXPECT_EQ(f().pack.m_dPackStored, stored);
    // Multiplied before dividing, and rounded down: 4500 stored bytes would give 450000 / 60000 =
    // 7 percent, where dividing first would give 0.
    EXPECT_EQ(log[200], "Итог сжатия: " + std::to_string(stored * 100 / 60000) + "%");
}

TEST_F(PackerPageTest, PickersFillTheBoxes)
{
    Start();
    // One folder choice fills both boxes: the archive gets the folder's path with .pkg added, so
    // it lands beside the folder and not inside it.
    dialogs.folderAnswer = root / "game/data";
    f().pack.cmdPack_OpenFolder_Click();
    ASSERT_EQ(dialogs.folderPrompts.size(), 1u);
    EXPECT_EQ(dialogs.folderPrompts[0], "\r\nВыберите папку для запаковки:");
    EXPECT_EQ(f().pack.txtPack_Folder->Text(), root / "game/data");
    EXPECT_EQ(f().pack.txtPack_FileName->Text(), root / "game/data.pkg");

    // Choosing an archive changes the archive box alone; the folder picked before stays.
    dialogs.saveAnswer = root / "other.pkg";
    f().pack.cmdPack_SaveFile_Click();
    ASSERT_EQ(dialogs.saved.size(), 1u);
    EXPECT_EQ(f().pack.txtPack_FileName->Text(), root / "other.pkg");
    EXPECT_EQ(f().pack.txtPack_Folder->Text(), root / "game/data");
}

TEST_F(PackerPageTest, ThePackButtonOfTheBrowserFillsThePageFromTheSelectedFolder)
{
    Start();
    fs::create_directories(root / "game/maps");
    f().lstFiles->SetPath(root / "game");
    int32_t row = -1;
    // The row is found by its text, so the test does not depend on what else the list shows or in
    // which order.
    for (int32_t i = 0; i < f().lstFiles->ListCount(); ++i)
        if (f().lstFiles->List(i).find("maps") != std::string::npos)
            row = i;
    ASSERT_GE(row, 0);
    f().lstFiles->SetListIndex(row);
    ASSERT_EQ(f().lstFiles->FolderName(), "maps");
    // This handler belongs to the browser and differs from cmdPack_Click: it joins the list's path
    // with the selected folder name, fills both boxes and switches the page.
    f().pack.cmdPacker_Click();
    EXPECT_EQ(f().pack.txtPack_Folder->Text(), root / "game/maps");
    EXPECT_EQ(f().pack.txtPack_FileName->Text(), root / "game/maps.pkg");
    EXPECT_EQ(f().CurrentPage(), kPagePacker);
}

TEST_F(PackerPageTest, ACloseDuringARunAbortsItCleansUpAndThenCloses)
{
    Start();
    for (int i = 0; i < 5; ++i)
        Put(root / ("src/f" + std::to_string(i) + ".txt"), 300000, static_cast<char>('a' + i));
    Put(root / "out.pkg", 2, 'q');
    Fill(root / "src", root / "out.pkg");
    messages.answer = MsgResult::Yes;
    f().pack.cmdPack_Pause_Click();  // even a paused run ends
    // The close arrives while cmdPack_Click is still on the stack. The run has to unwind before
    // the window goes, so the log can still be read after the click.
    QTimer::singleShot(0, &f(), [&] { f().close(); });
    f().pack.cmdPack_Click();
    EXPECT_EQ(Log().back(), "Прервано пользователем.");
    EXPECT_EQ(Load(root / "out.pkg"), (ByteBuf{'q', 'q'}));
    for (const auto& e : fs::directory_iterator(root.path()))
        EXPECT_FALSE(e.path().filename().string().starts_with(".out.pkg")) << e.path();
    // The unloading is checked after this call, which delivers the events still waiting once the
    // run is over.
    QApplication::processEvents();
    EXPECT_TRUE(f().Unloaded());
}

TEST_F(PackerPageTest, PageSnapshotAfterAPack)
{
    Start();
    // 30 files in three folders, from 200 to 8900 bytes. Their entries alone outnumber the visible
    // rows, so the log has to scroll.
    for (int i = 0; i < 30; ++i)
        Put(root / ("src/folder" + std::to_string(i % 3) + "/file" + std::to_string(i) + ".txt"), 200 + i * 300);
    Fill(root / "src", root / "out.pkg");
    f().SelectPage(kPagePacker);
    // Until the page buttons switch the pages themselves.
    f().picPage[0]->setVisible(false);
    f().picPage[kPagePacker]->setVisible(true);
    f().pack.cmdPack_Click();
    QApplication::processEvents();
    // The last 23 lines are in view.
    const XP_ListBox& log = *f().pack.lstPack_Work;
    EXPECT_EQ(log.TopIndex(), log.ListCount() - kWorkLogRows);
    const QImage shot = Snapshot(f(), "packer_page");
    // Lines fill the log to its last row.
    EXPECT_GT(Ink(shot, log, QRect(2, 2, log.width() / 2, 16)), 0);
    // A strip 16 pixels high that ends 2 pixels above the bottom edge, the mirror of the one at
    // the top, so the border is not counted as text.
    EXPECT_GT(Ink(shot, log, QRect(2, log.height() - 18, log.width() / 2, 16)), 0);
}

} // namespace
