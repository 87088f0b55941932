/*
 * Checks the helpers behind the main window's long jobs: the log lists, the run that yields to the
 * event loop, the pause state, and the progress calls that end in the window's gauge and labels.
 * Fixture tests call Start() first, since the controls they look up by name belong to the window.
 * Clock time moves only through Advance(), so durations are exact. Zero-delay QTimer callbacks
 * stand for user input and show when the code under test lets events through. Two plain tests
 * cover the path check and the beep counter and need no window.
 */
#include <gtest/gtest.h>

#include <QTimer>

#include <functional>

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

// A run of items taking 1 ms of clock time each: the steps yield at the first item, every
// kYieldMs and after every draw; what comes in between is handled within 50 ms; the log
// keeps every line in order.
TEST_F(ShellHelpers, ARunYieldsByTimeAndDrawsAtMostEveryInterval)
{
    Start();
    auto& list = C<XP_ListBox>("lstUnPack_Work");
    auto& label = C<Label>("lblUnPack_Work");
    ThrottledWorkLog log(100);
    log.Bind(list, label);
    // The bounds checked further down lean on this range: a yield at least every 20 ms keeps a
    // click well inside its 50 ms.
    static_assert(ThrottledWorkLog::kYieldMs >= 10 && ThrottledWorkLog::kYieldMs <= 20);

    struct Yield {
        int item;
        int32_t drawn;
        std::string label;
    };
    std::vector<Yield> yields;
    int item = 0;
    bool running = true;
    // Queues itself again each time it runs, so it leaves a record whenever the run processes
    // events. It captures item by reference and so notes the index the loop has reached.
    std::function<void()> watch = [&] {
        if (!running)
            return;
        yields.push_back({item, list.ListCount(), label.Caption()});
        QTimer::singleShot(0, watch);
    };
    QTimer::singleShot(0, watch);
    // A click that comes while the run works, between two of its yields.
    int clickedAt = -1, seenAt = -1;
    bool clicked = false;

    log.Begin();
    const uint32_t start = timeGetTime();
    for (item = 0; item < 300; ++item) {
        if (clicked && seenAt < 0)
            seenAt = item;
        // Item 137 lies between the draws at 99 and 199, so it takes a yield by time, not one
        // caused by a draw, to deliver the click promptly.
        if (item == 137) {
            clickedAt = item;
            QTimer::singleShot(0, [&] { clicked = true; });
        }
        log.Add("line " + std::to_string(item));
        log.SetWork("item " + std::to_string(item));
        // The clock moves before Step(), so the step of item n sees n + 1 ms since the start.
        Advance(1);
        log.Step();
    }
    log.End();
    running = false;
    // Lets a callback still queued run out while the locals it captures by reference exist; with
    // running off it does not queue itself again.
    QApplication::processEvents();

    ASSERT_FALSE(yields.empty());
    EXPECT_EQ(yields[0].item, 0) << "the first item yields";
    std::vector<int> drawnAt;
    for (size_t i = 1; i < yields.size(); ++i) {
        EXPECT_LE(yields[i].item - yields[i - 1].item, static_cast<int>(ThrottledWorkLog::kYieldMs)) << "yield " << i;
        if (yields[i].drawn != yields[i - 1].drawn)
            drawnAt.push_back(yields[i].item);
    }
    // Item 99 is stepped at 100 ms, item 199 at 200 ms and item 299 at 300 ms.
    EXPECT_EQ(drawnAt, (std::vector<int>{99, 199, 299})) << "a draw yields at once";
    EXPECT_LE(yields.size(), 300 / ThrottledWorkLog::kYieldMs + 3) << "by time, not once per item";
    // Drawn at most every 100 ms: 100 items after the start, then every 100.
    for (const Yield& y : yields) {
        const uint32_t at = 1 + static_cast<uint32_t>(y.item);  // the clock at that step, from the start
        // Integer division rounds down to the last draw: at item 150 the clock is at 151, so 100
        // lines are in the list and the label still reads "item 99".
        EXPECT_EQ(y.drawn, static_cast<int32_t>(at / 100 * 100)) << "item " << y.item;
        EXPECT_EQ(y.label, at < 100 ? "" : "item " + std::to_string(at / 100 * 100 - 1)) << "item " << y.item;
    }
    ASSERT_GE(seenAt, 0);
    EXPECT_LE(seenAt - clickedAt, 50) << "ms of clock time";
    EXPECT_EQ(timeGetTime() - start, 300u);
    ASSERT_EQ(list.ListCount(), 300);
    for (int32_t i = 0; i < 300; ++i)
        ASSERT_EQ(list.List(i), "line " + std::to_string(i));
    EXPECT_EQ(list.TopIndex(), 300 - kWorkLogRows);
    EXPECT_EQ(label.Caption(), "");
}

// An unpaused wait returns true at once. A paused one keeps handling events until paused is
// cleared, which gives true, or until abort or closing is set, which gives false.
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
    // Only events handled inside the wait can run this, so three ticks prove that it yields
    // repeatedly and returns as soon as the pause is lifted.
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

    // paused is still on from the aborted wait; were it off, the next wait would return true
    // before closing is set.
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
    // Only a leading slash counts: the empty path, relative paths and a drive letter are all
    // refused.
    for (const Case& c : {Case{"/", true}, Case{"/home/x", true}, Case{"", false}, Case{"x/y", false},
                          Case{"./y", false}, Case{"C:\\Games", false}})
        EXPECT_EQ(IsDrivePath(c.path), c.drive) << c.path;
}

TEST(ShellHelpersPlain, BeepIsCounted)
{
    int heard = 0;
    Shell_SetBeepHook([&] { ++heard; });
    // The count is compared with its value before, as it may already hold beeps from elsewhere.
    const int before = Shell_BeepCount();
    Shell_Beep();
    Shell_Beep();
    EXPECT_EQ(Shell_BeepCount(), before + 2);
    EXPECT_EQ(heard, 2);
    // The hook refers to the local heard, so it has to be removed before this test returns.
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
    // The window must really be gone for the last call to prove anything, hence the assertion.
    ASSERT_TRUE(Close());
    // After the window, progress goes nowhere.
    Work_SetValue(1, "y");
}

} // namespace
