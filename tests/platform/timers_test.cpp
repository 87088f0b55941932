#include <gtest/gtest.h>

#include "platform/ui/timers.h"
#include "platform/ui/yield.h"
#include "support/ui_test_env.h"

namespace {

using Timers = UiTest;

TEST_F(Timers, FireEveryIntervalWhileEnabled)
{
    IntervalTimer t;
    std::vector<uint32_t> ticks;
    QObject::connect(&t, &IntervalTimer::Timer, [&] { ticks.push_back(timeGetTime()); });
    const uint32_t start = timeGetTime();
    t.SetInterval(50);
    Clock_Advance(100);
    EXPECT_TRUE(ticks.empty()); // not enabled
    t.SetEnabled(true);
    Clock_Advance(120);
    EXPECT_EQ(ticks, (std::vector<uint32_t>{start + 150, start + 200}));
    // A new interval counts from the assignment.
    t.SetInterval(500);
    Clock_Advance(499);
    EXPECT_EQ(ticks.size(), 2u);
    Clock_Advance(1);
    EXPECT_EQ(ticks.size(), 3u);
    t.SetInterval(0);
    Clock_Advance(5000);
    EXPECT_EQ(ticks.size(), 3u);
}

TEST_F(Timers, AHandlerMayChangeOrDeleteTimers)
{
    // The auto-repeat pattern: first after 500 ms, then every 50 ms, stopped by another timer.
    auto* repeat = new IntervalTimer;
    IntervalTimer stopper;
    int repeats = 0;
    QObject::connect(repeat, &IntervalTimer::Timer, [&] {
        ++repeats;
        repeat->SetInterval(50);
    });
    QObject::connect(&stopper, &IntervalTimer::Timer, [&] {
        delete repeat;
        stopper.SetEnabled(false);
    });
    repeat->SetInterval(500);
    repeat->SetEnabled(true);
    stopper.SetInterval(675);
    stopper.SetEnabled(true);
    Clock_Advance(2000);
    EXPECT_EQ(repeats, 4); // at 500, 550, 600 and 650
}

TEST_F(Timers, ATickDoesNotRunInsideItself)
{
    IntervalTimer t;
    int depth = 0, maxDepth = 0, ticks = 0;
    QObject::connect(&t, &IntervalTimer::Timer, [&] {
        ++ticks;
        maxDepth = std::max(maxDepth, ++depth);
        Clock_Advance(30); // time passes while the handler yields
        DoEvents();
        --depth;
    });
    t.SetInterval(10);
    t.SetEnabled(true);
    Clock_Advance(100);
    EXPECT_EQ(maxDepth, 1);
    EXPECT_GT(ticks, 1);
}

TEST_F(Timers, OneHoverPollerCallsEveryEnabledHoverTimer)
{
    int ticksA = 0, ticksB = 0;
    HoverTimer* b = nullptr;
    HoverTimer a([&] {
        ++ticksA;
        b->SetEnabled(false); // a tick may switch others off
    });
    HoverTimer bTimer([&] { ++ticksB; });
    b = &bTimer;
    Clock_Advance(100);
    EXPECT_EQ(ticksA, 0);
    bTimer.SetEnabled(true);
    Clock_Advance(kHoverPollMs);
    EXPECT_EQ(ticksB, 1);
    a.SetEnabled(true);
    Clock_Advance(kHoverPollMs);
    EXPECT_EQ(ticksA, 1);
    EXPECT_EQ(ticksB, 2); // polled before a switched it off
    Clock_Advance(10 * kHoverPollMs);
    EXPECT_EQ(ticksA, 11);
    EXPECT_EQ(ticksB, 2);
}

TEST_F(Timers, ARestingHoverTimerIsTickedOnlyAfterAWake)
{
    int resting = 0, steady = 0;
    HoverTimer rest([&] { ++resting; });
    HoverTimer poll([&] { ++steady; });
    rest.SetResting(true);
    rest.SetEnabled(true);
    // Switched on, it is ticked once; then the poll stops, nothing else being due.
    Clock_Advance(10 * kHoverPollMs);
    EXPECT_EQ(resting, 1);
    EXPECT_FALSE(HoverPoll_Due());
    HoverPoll_Wake();
    EXPECT_TRUE(HoverPoll_Due());
    Clock_Advance(10 * kHoverPollMs);
    EXPECT_EQ(resting, 2);
    // Beside a timer that polls, it still waits for the wake.
    poll.SetEnabled(true);
    Clock_Advance(10 * kHoverPollMs);
    EXPECT_EQ(steady, 10);
    EXPECT_EQ(resting, 3);  // the poll after the other was switched on ticks all
    HoverPoll_Wake();
    Clock_Advance(kHoverPollMs);
    EXPECT_EQ(resting, 4);
    poll.SetEnabled(false);
    rest.SetResting(false);  // now due at every poll
    Clock_Advance(3 * kHoverPollMs);
    EXPECT_EQ(resting, 7);
    rest.SetEnabled(false);
    EXPECT_FALSE(HoverPoll_Due());
}

TEST_F(Timers, ManualTimeOnlyMovesWhenAdvanced)
{
    const uint32_t t0 = timeGetTime();
    DoEvents();
    EXPECT_EQ(timeGetTime(), t0);
    Clock_Advance(16);
    EXPECT_EQ(timeGetTime(), t0 + 16);
}

} // namespace
