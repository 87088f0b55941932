#include <gtest/gtest.h>

#include <QTimer>

#include "controls/xp_list_box.h"
#include "controls/xp_progress_bar.h"
#include "main_window_fixture.h"
#include "mainwindow/shell_helpers.h"
#include "platform/ui/controls.h"
#include "services/work.h"

namespace {

using ShellHelpers = MainWindowTest;

TEST_F(ShellHelpers, WorkLogKeepsItsLast23LinesInView)
{
    Start();
    auto& log = C<XP_ListBox>("lstUnPack_Work");
    EXPECT_EQ(log.GetVisibleRows(), kWorkLogRows);
    EXPECT_EQ(C<XP_ListBox>("lstPack_Work").GetVisibleRows(), kWorkLogRows);
    for (int i = 0; i < 23; ++i)
        WorkLog_Add(log, "line " + std::to_string(i));
    EXPECT_EQ(log.TopIndex(), 0);
    WorkLog_Add(log, "line 23");
    EXPECT_EQ(log.TopIndex(), 1);
    for (int i = 24; i < 40; ++i)
        WorkLog_Add(log, "line " + std::to_string(i));
    EXPECT_EQ(log.ListCount(), 40);
    EXPECT_EQ(log.TopIndex(), 40 - 23);
    EXPECT_EQ(log.List(39), "line 39");
}

TEST_F(ShellHelpers, PauseWaitsYieldingUntilReleasedAbortedOrClosing)
{
    RunState run;
    run.Begin();
    EXPECT_TRUE(run.busy);
    bool closing = false;
    EXPECT_TRUE(run.WaitWhilePaused(closing));

    run.paused = true;
    int ticks = 0;
    QTimer release;
    QObject::connect(&release, &QTimer::timeout, [&] {
        if (++ticks == 3)
            run.paused = false;
    });
    release.start(0);
    EXPECT_TRUE(run.WaitWhilePaused(closing));
    EXPECT_EQ(ticks, 3);
    release.stop();

    run.paused = true;
    QTimer::singleShot(0, [&] { run.abort = true; });
    EXPECT_FALSE(run.WaitWhilePaused(closing));

    run.abort = false;
    QTimer::singleShot(0, [&] { closing = true; });
    EXPECT_FALSE(run.WaitWhilePaused(closing));
    EXPECT_TRUE(run.Stopped(closing));
    run.End();
    EXPECT_FALSE(run.busy);
    EXPECT_FALSE(run.paused);
}

TEST(ShellHelpersPlain, DrivePathIsAnAbsolutePath)
{
    struct Case {
        const char* path;
        bool drive;
    };
    for (const Case& c : {Case{"/", true}, Case{"/home/x", true}, Case{"", false}, Case{"x/y", false},
                          Case{"./y", false}, Case{"C:\\Games", false}})
        EXPECT_EQ(IsDrivePath(c.path), c.drive) << c.path;
}

TEST(ShellHelpersPlain, BeepIsCounted)
{
    int heard = 0;
    Shell_SetBeepHook([&] { ++heard; });
    const int before = Shell_BeepCount();
    Shell_Beep();
    Shell_Beep();
    EXPECT_EQ(Shell_BeepCount(), before + 2);
    EXPECT_EQ(heard, 2);
    Shell_SetBeepHook(nullptr);
}

TEST_F(ShellHelpers, TheWindowIsTheWorkDisplay)
{
    Start();
    Work_SetMax(40, "Чтение ...");
    Work_SetValue(10, "Чтение: 10");
    EXPECT_EQ(f().prgWork->Max(), 40);
    EXPECT_EQ(f().prgWork->Value(), 10);
    EXPECT_EQ(C<Label>("lblInfo").Caption(), "Чтение: 10");
    Work_Display().SetLabel(WorkLabel::DatWork, "Запись данных ...");
    EXPECT_EQ(C<Label>("lblDAT_Work").Caption(), "Запись данных ...");
    Work_Clear();
    EXPECT_EQ(f().prgWork->Value(), 0);
    EXPECT_EQ(C<Label>("lblInfo").Caption(), "");
    // The GAI editor's label does not exist yet: nothing happens.
    Work_Display().SetLabel(WorkLabel::GAIInfo, "x");
    ASSERT_TRUE(Close());
    // After the window, progress goes nowhere.
    Work_SetValue(1, "y");
}

} // namespace
