/*
 * Starts the real main window under test conditions and checks what a user would see from the
 * start to the close. Start takes an optional command-line argument and working folder, f() gives
 * the window, and a run ends through Close, a click, a timer or a real signal sent to the test's
 * own process. The settings file at optionsPath() and the globals g_Options and g_bAbort outlive a
 * single window, so tests delete the file or reset the flag where a leftover would change the
 * result. Message boxes go to a recorder, whose count shows how often the user was told.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QTimer>

#include "controls/file_list.h"
#include "controls/style_button.h"
#include "game_files.h"
#include "main_window_fixture.h"
#include "platform/ui/input.h"
#include "platform/ui/controls.h"
#include "platform/ui/message_box.h"
#include "services/files.h"
#include "support/size_limit.h"

namespace {

using StartupTest = MainWindowTest;

// Gives the first row whose text equals the name exactly, or -1 when no row has it.
int RowOf(FileListBox& list, const std::string& name)
{
    for (int32_t row = 0; row < list.ListCount(); ++row)
        if (list.List(row) == name)
            return row;
    return -1;
}

TEST_F(StartupTest, CommandLineFileInAnotherFolderIsSelectedAndOpened)
{
    const std::string games = root / "games";
    ASSERT_TRUE(GameFiles_Make(games));
    // A file of the same name in the working folder must not be the one taken.
    std::filesystem::create_directories(root / "work");
    std::filesystem::copy_file(games + "/walk.gai", root / "work/ship.gi");
    Start(games + "/ship.gi", root / "work");
    EXPECT_EQ(f().lstFiles->Path(), games);
    // Without this check a list with nothing selected would pass the next comparison, because
    // ListIndex and RowOf would both give -1.
    ASSERT_GE(f().lstFiles->ListIndex(), 0);
    EXPECT_EQ(f().lstFiles->ListIndex(), RowOf(*f().lstFiles, "ship.gi"));
    EXPECT_EQ(f().lstFiles->FileName(), "ship.gi");
    EXPECT_EQ(f().viewer.m_sCurFile, games + "/ship.gi");
    // Shown: the picture's own size is on the status line.
    EXPECT_EQ(C<Label>("lblSize").Caption(), "|  160 x 120");
}

TEST_F(StartupTest, CommandLineArgumentsOfEveryForm)
{
    const std::string games = root / "games";
    ASSERT_TRUE(GameFiles_Make(games));
    {
        SCOPED_TRACE("relative to the working folder");
        // The argument is resolved against the second parameter, so the expected path and file
        // name below are absolute although the argument is not.
        Start("games/walk.gai", root.path());
        EXPECT_EQ(f().lstFiles->Path(), games);
        EXPECT_EQ(f().lstFiles->FileName(), "walk.gai");
        EXPECT_EQ(f().viewer.m_sCurFile, games + "/walk.gai");
        ASSERT_TRUE(Close());
    }
    {
        SCOPED_TRACE("a file the list does not show is opened directly");
        File_SaveBuf(games + "/notes.bin", ByteBuf{1, 2, 3});
        Start(games + "/notes.bin");
        EXPECT_EQ(f().lstFiles->Path(), games);
        // The list moves to the file's folder but selects nothing, so an empty name here goes
        // together with a viewer that does hold the file.
        EXPECT_EQ(f().lstFiles->FileName(), "");
        EXPECT_EQ(f().viewer.m_sCurFile, games + "/notes.bin");
        ASSERT_TRUE(Close());
    }
    {
        SCOPED_TRACE("a folder is browsed");
        Start(games + "/maps/");
        // The slash at the end of the argument is not part of the folder the list reports.
        EXPECT_EQ(f().lstFiles->Path(), games + "/maps");
        EXPECT_EQ(f().viewer.m_sCurFile, "");
        ASSERT_TRUE(Close());
    }
    {
        SCOPED_TRACE("a name that is not there starts as without one");
        // The runs above left their folder in Options.ini: a first start again.
        std::filesystem::remove(optionsPath());
        Start(games + "/missing.gi");
        EXPECT_EQ(f().lstFiles->Path(), "");
        EXPECT_EQ(f().viewer.m_sCurFile, "");
    }
}

TEST_F(StartupTest, CloseWritesOptionsWithTheShownFolder)
{
    const std::string games = root / "games";
    ASSERT_TRUE(GameFiles_Make(games));
    Start();
    f().lstFiles->SetPath(games);
    g_Options.Dir = games;
    // With the old file gone, whatever Options_Load reads after the close must have been written
    // by that close.
    std::filesystem::remove(optionsPath());
    ASSERT_TRUE(Close());
    EXPECT_EQ(Options_Load(optionsPath()).Dir, games);
}

TEST_F(StartupTest, CloseDuringAYieldingOperationWaitsForItToEnd)
{
    Start();
    // From here on the file's existence is the sign that the shut-down has run; it is tested once
    // inside the operation and once after it.
    std::filesystem::remove(optionsPath());
    // An operation that yields after every item until it is told to stop.
    int items = 0;
    bool stillOpenInside = true;
    // The timer fires inside a DoEvents of the loop below, so the click is handled while the
    // operation is still on the stack.
    QTimer::singleShot(0, &f(), [this] { f().cmdClose_Click(); });
    // The limit of 10000 turns a close that never sets m_bClosing into a failed expectation
    // instead of an endless loop.
    while (!f().m_bClosing && items < 10000) {
        DoEvents();
        ++items;
    }
    stillOpenInside = !f().Unloaded() && !FileExists(optionsPath());
    EXPECT_TRUE(f().m_bClosing);
    EXPECT_TRUE(g_bAbort);
    EXPECT_TRUE(stillOpenInside);
    // Unwound: the deferred close runs the shut-down once.
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_TRUE(f().Unloaded());
    EXPECT_TRUE(FileExists(optionsPath()));
    // The flag is global and the close has set it; left true, it would still be set for whatever
    // runs next in this process.
    g_bAbort = false;
}

// Runs the events until the window is unloaded (a signal's request comes through the loop).
bool UnloadedSoon(frmMain& window)
{
    // At most 100 rounds, so a signal that is never acted on gives false instead of hanging the
    // test.
    for (int i = 0; i < 100 && !window.Unloaded(); ++i)
        QApplication::processEvents();
    return window.Unloaded();
}

TEST_F(StartupTest, TerminationSignalsCloseAsTheCloseButtonDoes)
{
    for (int signo : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signo);
        // A run in the background may have had it ignored.
        ::signal(signo, SIG_DFL);
        Start();
        std::filesystem::remove(optionsPath());
        // A value set only in memory: reading 37 back from the deleted and rewritten file shows
        // that the signal's close saved the settings.
        g_Options.JPEGQuality = 37;
        // With the default action in force this signal would end the test program, so getting past
        // this line already needs the handler that Start installed.
        ASSERT_EQ(::kill(::getpid(), signo), 0);
        EXPECT_TRUE(UnloadedSoon(f()));
        EXPECT_EQ(Options_Load(optionsPath()).JPEGQuality, 37);
        EXPECT_TRUE(messages.shown.empty());
        // The window has to be destroyed before the signal's action is read, because giving the
        // old action back is part of its end.
        window.reset();
        // Its handling before the window is back.
        struct sigaction now = {};
        ::sigaction(signo, nullptr, &now);
        EXPECT_EQ(now.sa_handler, SIG_DFL);
    }
}

TEST_F(StartupTest, ASignalIgnoredAtStartStaysIgnored)
{
    ::signal(SIGHUP, SIG_IGN);
    // SIGHUP is already ignored at this point, as it is for a program started through nohup, and
    // the start has to leave it so.
    Start();
    struct sigaction now = {};
    ::sigaction(SIGHUP, nullptr, &now);
    EXPECT_EQ(now.sa_handler, SIG_IGN);
    ::kill(::getpid(), SIGHUP);
    QApplication::processEvents();
    EXPECT_FALSE(f().Unloaded());
    ::signal(SIGHUP, SIG_DFL);
}

TEST_F(StartupTest, ASettingsFileThatCannotBeWrittenIsToldAtStartAndAtTheClose)
{
    Start();
    ASSERT_TRUE(Close());
    // Read-only in a writable folder (refused to root too).
    ASSERT_EQ(::chmod(optionsPath().c_str(), 0444), 0);
    // Taken from the file itself, so the comparison at the end shows whether any of the later
    // closes changed it.
    const OptionsData before = Options_Load(optionsPath());
    Start();
    const std::string told = "File access denied.\n" + optionsPath();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, told);
    EXPECT_EQ(messages.shown[0].title, "Error");
    EXPECT_EQ(messages.shown[0].icon, MsgIcon::Critical);
    // One more than the stored value makes memory and file differ; a close that did write would be
    // seen in the comparison below.
    g_Options.JPEGQuality = before.JPEGQuality + 1;
    ASSERT_TRUE(Close());
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(messages.shown[1].text, told);
    EXPECT_EQ(Options_Load(optionsPath()), before);

    // After a signal no one may be there to answer: standard error only.
    ::signal(SIGTERM, SIG_DFL);
    Start();
    // Drops what the start recorded for the read-only file, so the check for no boxes speaks of
    // the signal's close alone.
    messages.shown.clear();
    // Begun after the start, so the captured text holds only what is printed from the signal on.
    testing::internal::CaptureStderr();
    ::kill(::getpid(), SIGTERM);
    const bool unloaded = UnloadedSoon(f());
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(unloaded);
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_NE(err.find(told), std::string::npos) << err;
    ::chmod(optionsPath().c_str(), 0644);
}

TEST_F(StartupTest, ASettingsFileWithoutRoomIsToldAsAFullDiskAndKeptWhole)
{
    Start();
    const OptionsData before = Options_Load(optionsPath());
    g_Options.JPEGQuality = before.JPEGQuality + 1;
    {
        // The limit lives only as long as this block, so the close runs under it while the reading
        // and checking below do not.
        SizeLimit limit(100);
        ASSERT_TRUE(Close());
    }
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "Disk full.\n" + optionsPath());
    EXPECT_EQ(Options_Load(optionsPath()), before);
}

TEST_F(StartupTest, AFirstSettingsFileWithoutRoomIsToldAtStart)
{
    std::filesystem::remove(optionsPath());
    {
        SizeLimit limit(100);
        Start();
    }
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "Disk full.\n" + optionsPath());
    EXPECT_EQ(messages.shown[0].icon, MsgIcon::Critical);
    // The failed first write must leave no file at all, not a short one that the next start would
    // read as settings.
    EXPECT_FALSE(FileExists(optionsPath()));
    // Tried again at the close, with room now.
    ASSERT_TRUE(Close());
    EXPECT_TRUE(FileExists(optionsPath()));
    // Still one box: the close that found room adds none.
    EXPECT_EQ(messages.shown.size(), 1u);
}

TEST_F(StartupTest, ASignalWhileABoxIsOpenClosesItAndTheProgramOnceItHasReturned)
{
    ::signal(SIGTERM, SIG_DFL);
    Start();
    // A real modal box, as a handler shows one; the signal comes while it waits.
    QtMessageSink boxes;
    // The recorder is exchanged for a sink that opens real boxes. It must be put back before the
    // test ends, since boxes is a local object.
    MessageSink* recorder = SetMessageSink(&boxes);
    // MsgBox runs its own event loop, so the timer fires while the box waits. Nobody presses OK
    // here; the signal has to close the box.
    QTimer::singleShot(0, [] { ::kill(::getpid(), SIGTERM); });
    MsgBox("File access denied.", MsgIcon::Critical, MsgButtons::OK, "Error");
    SetMessageSink(recorder);
    EXPECT_FALSE(f().Unloaded()) << "the handler that showed the box is still on the stack";
    EXPECT_TRUE(f().m_bClosing);
    EXPECT_TRUE(UnloadedSoon(f()));
    g_bAbort = false;
}

TEST_F(StartupTest, TheBrowserListHasTheKeysWhenTheWindowFirstAppears)
{
    const std::string games = root / "games";
    ASSERT_TRUE(GameFiles_Make(games));
    Start(games);
    EXPECT_EQ(f().focusWidget(), f().lstFiles);
    ASSERT_TRUE(Close());
    // An archive on the command line opens the archive view: its list has them.
    Start(games + "/data.pkg");
    // View 1 is the archive view, and lstPKG is the list that takes the focus there.
    EXPECT_EQ(f().CurrentView(), 1);
    EXPECT_EQ(f().focusWidget(), f().lstPKG);
}

TEST_F(StartupTest, HideToTrayAndBack)
{
    Start();
    f().cmdMinT_Click();
    EXPECT_FALSE(f().isVisible());
    EXPECT_TRUE(tray.shown);
    EXPECT_EQ(tray.tip, kMainCaption);
    // Stops the test before the next line calls a handler that was not set.
    ASSERT_TRUE(tray.activated);
    tray.activated();
    EXPECT_TRUE(f().isVisible());
    EXPECT_FALSE(tray.shown);

    // Without a notification area the window is minimised instead of lost.
    tray.available = false;
    f().cmdMinT_Click();
    EXPECT_TRUE(f().isVisible());
    EXPECT_EQ(f().WindowState(), Form::vbMinimized);
}

TEST_F(StartupTest, ReleasingAToolbarButtonGivesTheFocusBackToTheList)
{
    Start();
    f().activateWindow();
    for (const char* name : {"cmdZoomIn", "cmdPlay", "cmdSub", "cmdClose"}) {
        auto& button = C<StyleButton>(name);
        // The button gets the focus first, so finding it on the list afterwards must be the work
        // of the MouseUp handler.
        button.setFocus();
        int16_t b = 1, s = 0;
        float x = 1, y = 1;
        emit button.MouseUp(b, s, x, y);
        EXPECT_EQ(f().focusWidget(), f().lstFiles) << name;
    }
    // The same in the archive view, where the focus has to go to that view's own list and not to
    // lstFiles.
    f().SelectView(1);
    f().cmdFileView[1]->setFocus();
    int16_t b = 1, s = 0;
    float x = 1, y = 1;
    emit f().cmdFileView[1]->MouseUp(b, s, x, y);
    EXPECT_EQ(f().focusWidget(), f().lstPKG);
}

TEST_F(StartupTest, WheelStepsTheListOfTheViewByThreeRows)
{
    const std::string many = root / "many";
    std::filesystem::create_directories(many);
    // The numbers 100 to 179 all have three digits, so the order by name is also the order by
    // number.
    for (int i = 0; i < 80; ++i)
        File_SaveBuf(many + "/f" + std::to_string(100 + i) + ".gi", ByteBuf{0});
    Start(many);
    ASSERT_GT(f().lstFiles->ListCount(), 60);
    // A step of -1 moves down by three rows and +1 moves up by three: 0 to 3, then 6 and back to
    // 3, then 0, where the last step up changes nothing.
    f().SubClassProc(-1);
    EXPECT_EQ(f().lstFiles->TopIndex(), 3);
    f().SubClassProc(-1);
    f().SubClassProc(+1);
    EXPECT_EQ(f().lstFiles->TopIndex(), 3);
    f().SubClassProc(+1);
    f().SubClassProc(+1);
    EXPECT_EQ(f().lstFiles->TopIndex(), 0);
}

} // namespace

namespace {

TEST_F(StartupTest, CloseReleasesAPausedRunAndClosesWhenItEnded)
{
    Start();
    f().unpack.run.Begin();
    f().unpack.run.paused = true;
    QTimer::singleShot(0, &f(), [this] { f().close(); });
    // Returns only because the timer's close runs while it waits; false tells the run not to go
    // on.
    EXPECT_FALSE(f().unpack.run.WaitWhilePaused(f().m_bClosing));
    EXPECT_TRUE(f().unpack.run.abort);
    EXPECT_FALSE(f().unpack.run.paused);
    EXPECT_FALSE(f().Unloaded());
    // The close was held back while the run was open, so the window may unload only after this
    // call.
    f().unpack.run.End();
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_TRUE(f().Unloaded());
    g_bAbort = false;
}

TEST_F(StartupTest, DraggingTheRightFrameEdgeResizesNotBelowTheMinimum)
{
    Start();
    f().move(0, 0);
    QApplication::processEvents();
    // Two pixels inside the right edge, where a press takes hold of the frame.
    const QPoint edge = f().mapToGlobal(QPoint(f().width() - 2, 300));
    Pointer_Move(edge);
    Pointer_Press(vbLeftButton);
    Pointer_Move(edge + QPoint(120, 0));
    Pointer_Release(vbLeftButton);
    QApplication::processEvents();
    EXPECT_EQ(f().width(), kDesignWidth + 120);
    // Worked out again because the first drag has moved the edge by 120 pixels.
    Pointer_Move(f().mapToGlobal(QPoint(f().width() - 2, 300)));
    Pointer_Press(vbLeftButton);
    // Following the pointer 400 pixels to the left would give kDesignWidth - 280, so the width has
    // to stop at kDesignWidth.
    Pointer_Move(f().mapToGlobal(QPoint(f().width() - 2 - 400, 300)));
    Pointer_Release(vbLeftButton);
    QApplication::processEvents();
    EXPECT_EQ(f().width(), kDesignWidth);
}

} // namespace
