/*
 * Checks progress reporting, the digit key filter and the memory arithmetic that bounds what
 * picture frames may take. Progress calls go to whichever WorkDisplay is set, and WorkRecorder
 * logs them in order. The budget is worked out from text files that FakeMemInfo supplies: it is
 * half of the least room left by the machine and by the program's own limits, with what registered
 * frames already hold counted in. Memory_FramesRoom is the budget less what is held. A FakeMemInfo
 * must therefore be alive while the budget is asked for.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "services/work.h"
#include "support/mem_info.h"
#include "support/work_recorder.h"

TEST(Work, ProgressGoesToTheBarAndTheStatusLabel)
{
    WorkRecorder work;
    Work_SetMax(3, "Сохранение: 0 / 3");
    Work_SetValue(1, "Сохранение: 1 / 3");
    Work_Clear();
    // Each step sets the bar, then the label, then yields; Work_Clear resets the value before the
    // maximum and does not yield.
    EXPECT_EQ(work.log, (std::vector<std::string>{"max 3", "info Сохранение: 0 / 3", "yield",
                                                  "value 1", "info Сохранение: 1 / 3", "yield",
                                                  "value 0", "max 1", "info "}));
    EXPECT_EQ(work.value, 0);
    EXPECT_EQ(work.max, 1);
    EXPECT_EQ(work.info, "");
}

TEST(Work, WithoutADisplayNothingHappens)
{
    WorkRecorder taken;
    // The recorder is taken off again: the calls reach no display.
    WorkDisplay* const previous = SetWorkDisplay(nullptr);
    EXPECT_EQ(previous, &taken);
    // Something still answers as the display, so the SetLabel call below needs no null check.
    EXPECT_NE(&Work_Display(), &taken);
    Work_SetMax(3, "x");
    Work_YieldThrottled();
    Work_Clear();
    Work_Display().SetLabel(WorkLabel::GAIInfo, "|");
    EXPECT_TRUE(taken.log.empty());
    // Set again, so that the recorder is the current display when it goes out of scope.
    SetWorkDisplay(previous);
}

TEST(Work, ThrottledYieldComesAtMostOncePer10ms)
{
    WorkRecorder work;
    Work_Yield();
    for (int i = 0; i < 100; ++i)
        Work_YieldThrottled();
    // However slow the machine, 100 calls right after a yield cannot all be 10 ms apart.
    EXPECT_GE(work.yields, 1);
    // Work_Yield gives one; 101 would mean that none of the 100 throttled calls was held back.
    EXPECT_LT(work.yields, 101);
}

TEST(Work, KeyFilterKeepsDigitsAndControlCharacters)
{
    // The control characters are the editing keys: Ctrl+A 1, Ctrl+C 3, Ctrl+V 22, Ctrl+X 24, Ctrl+Z 26.
    struct Case {
        int16_t key, want;
    } cases[] = {{'7', '7'}, {'0', '0'}, {'9', '9'}, {8, 8},   {1, 1},   {3, 3},   {22, 22}, {24, 24},
                 {26, 26},   {13, 13},   {27, 27},   {'a', 0}, {'-', 0}, {'.', 0}, {' ', 0},  {0x7F, 0},
                 {0x0431, 0}, {-20000, 0}};
    for (const Case& c : cases) {
        int16_t key = c.key;
        // The key is changed in place: codes 1 to 27 in the table and the digits stay, the rest
        // become 0. -20000 is lower than a space too, but a negative code is no control character.
        Key_OnlyDigits(key);
        EXPECT_EQ(key, c.want) << c.key;
    }
}

TEST(Work, MemoryStatusIn64Bits)
{
    MemoryStatus s;
    // 33554432 kB is 32 GiB and 6291456 kB is 6 GiB, both more bytes than 32 bits can count.
    // MemAvailable wins over MemFree.
    ASSERT_TRUE(MemoryStatus_Parse("MemTotal:       33554432 kB\nMemFree:  1024 kB\nMemAvailable:    6291456 kB\n", s));
    EXPECT_EQ(s.TotalPhys, uint64_t{32} << 30);
    EXPECT_EQ(s.AvailPhys, uint64_t{6} << 30);
    ASSERT_TRUE(MemoryStatus_Parse("MemTotal: 2048 kB\nMemFree: 1024 kB\n", s));
    EXPECT_EQ(s.AvailPhys, 1024u * 1024);
    EXPECT_FALSE(MemoryStatus_Parse("SwapTotal: 1 kB\n", s));
    EXPECT_EQ(s.TotalPhys, 2048u * 1024) << "left as it was";

    UpdateMemoryStatus();
    EXPECT_GT(g_MemStatus.TotalPhys, uint64_t{64} << 20);
    EXPECT_GT(g_MemStatus.AvailPhys, 0u);
    EXPECT_LE(g_MemStatus.AvailPhys, g_MemStatus.TotalPhys);
}

TEST(Work, AnAnimationMayHoldHalfTheMemoryAvailable)
{
    struct Case {
        const char* what;
        std::optional<std::string> meminfo;
        int64_t budget;
    };
    // Half of what is available: 1024 kB gives 512 kB. Zero or unreadable memory falls back to 256
    // MiB instead of leaving no budget.
    const Case cases[] = {
        {"a machine of 24 GB", "MemTotal: 24678072 kB\nMemFree: 1024 kB\nMemAvailable: 19333656 kB\n",
         int64_t{19333656} * 1024 / 2},
        {"no MemAvailable: the free memory", "MemTotal: 2048 kB\nMemFree: 1024 kB\n", 512 * 1024},
        {"nothing available", "MemTotal: 2048 kB\nMemFree: 0 kB\n", int64_t{256} << 20},
        {"no MemTotal", "SwapTotal: 1 kB\n", int64_t{256} << 20},
        {"no file", std::nullopt, int64_t{256} << 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto memory = c.meminfo ? std::make_unique<FakeMemInfo>(*c.meminfo) : std::make_unique<FakeMemInfo>();
        EXPECT_EQ(Memory_FramesBudget(), c.budget);
    }
    // 600 frames of 512 x 512 fit on the 24 GB machine.
    EXPECT_GE(cases[0].budget, int64_t{600} * 512 * 512 * 4);
}

TEST(Work, TheBudgetTakesTheLeastOfEveryLimitOnTheProgram)
{
    constexpr int64_t kMiB = 1 << 20;
    // 8 GiB available on the machine; each case adds the files of one setting.
    const std::string meminfo = FakeMemInfo::Available(8 * 1024 * 1024);
    using Files = std::vector<std::pair<std::string, std::string>>;
    // The group's path follows 0::. Groups above it count as well: a limit on user.slice also
    // binds app.scope.
    const std::string v2 = "0::/user.slice/app.scope\n";
    // Here memory has to be found inside the list cpu,memory, between lines for other controllers.
    const std::string v1 = "12:pids:/x\n4:cpu,memory:/docker/abc\n1:name=systemd:/docker/abc\n";
    // VmSize, 1 GiB, is the use set against the address space limit: 3 - 1 leaves 2 GiB, so 1024
    // MiB. VmData, 512 MiB, is set against the data limit of 1 GiB, so 256 MiB. VmPeak does not
    // count.
    const std::string status = "Name:\ttarnwick\nVmPeak:\t  2000000 kB\nVmSize:\t  1048576 kB\nVmData:\t   524288 kB\n";
    // The value goes in the soft column while the hard one stays unlimited, so the soft limit has
    // to be obeyed. Without a status file the use is unknown and the limit is passed over.
    auto limits = [](const char* as, const char* data) {
        return std::string("Limit                     Soft Limit           Hard Limit           Units     \n") +
               "Max data size             " + data + "            unlimited            bytes     \n" +
               "Max address space         " + as + "            unlimited            bytes     \n";
    };
    struct Case {
        const char* what;
        Files files;
        int64_t budget;
    };
    // Room is a limit less its use, and the budget is half the least room. In MiB: 3072 - 1024
    // leaves 2048, so 1024; a group above with 2048 - 1536 leaves 512, so 256. Inactive file pages
    // come off the use first: 2816 - 1792 is 1024, again 2048 of room. Use and room stop at 0, so
    // a group past its limit gets 0 and not the 256 MiB fallback. In v1 total_inactive_file is the
    // line that counts: 1024 - 512 is the use, which leaves 512.
    const Case cases[] = {
        {"no limits: half the memory available", {}, 4096 * kMiB},
        {"v2: the group's room", {{"proc/self/cgroup", v2},
                                  {"sys/fs/cgroup/user.slice/app.scope/memory.max", "3221225472\n"},
                                  {"sys/fs/cgroup/user.slice/app.scope/memory.current", "1073741824\n"}},
         1024 * kMiB},
        {"v2: a group above with less room", {{"proc/self/cgroup", v2},
                                              {"sys/fs/cgroup/user.slice/app.scope/memory.max", "max\n"},
                                              {"sys/fs/cgroup/user.slice/app.scope/memory.current", "5\n"},
                                              {"sys/fs/cgroup/user.slice/memory.max", "2147483648\n"},
                                              {"sys/fs/cgroup/user.slice/memory.current", "1610612736\n"}},
         256 * kMiB},
        {"v2: no limit anywhere", {{"proc/self/cgroup", v2},
                                   {"sys/fs/cgroup/user.slice/memory.max", "max\n"},
                                   {"sys/fs/cgroup/user.slice/memory.current", "1610612736\n"}},
         4096 * kMiB},
        // The page cache of a file just read is taken back before the group is held at its limit.
        {"v2: inactive file pages count as free", {{"proc/self/cgroup", v2},
                                                   {"sys/fs/cgroup/user.slice/app.scope/memory.max", "3221225472\n"},
                                                   {"sys/fs/cgroup/user.slice/app.scope/memory.current", "2952790016\n"},
                                                   {"sys/fs/cgroup/user.slice/app.scope/memory.stat",
                                                    "anon 536870912\nfile 2415919104\nactive_file 536870912\n"
                                                    "inactive_file 1879048192\n"}},
         1024 * kMiB},
        {"v2: more inactive pages than use", {{"proc/self/cgroup", "0::/\n"},
                                              {"sys/fs/cgroup/memory.max", "2147483648\n"},
                                              {"sys/fs/cgroup/memory.current", "5\n"},
                                              {"sys/fs/cgroup/memory.stat", "inactive_file 1073741824\n"}},
         1024 * kMiB},
        {"v2: past the limit", {{"proc/self/cgroup", "0::/\n"},
                                {"sys/fs/cgroup/memory.max", "1000\n"},
                                {"sys/fs/cgroup/memory.current", "2000\n"}},
         0},
        // A container sees its own group as the root of the memory controller.
        {"v1: the container's group", {{"proc/self/cgroup", v1},
                                       {"sys/fs/cgroup/memory/memory.limit_in_bytes", "1073741824\n"},
                                       {"sys/fs/cgroup/memory/memory.usage_in_bytes", "536870912\n"}},
         256 * kMiB},
        // The group's own line is not the one of its whole subtree.
        {"v1: inactive file pages of the group and below", {{"proc/self/cgroup", v1},
                                                            {"sys/fs/cgroup/memory/memory.limit_in_bytes", "1073741824\n"},
                                                            {"sys/fs/cgroup/memory/memory.usage_in_bytes", "1073741824\n"},
                                                            {"sys/fs/cgroup/memory/memory.stat",
                                                             "cache 700000000\ninactive_file 7\n"
                                                             "total_inactive_file 536870912\n"}},
         256 * kMiB},
        {"v1: unlimited", {{"proc/self/cgroup", v1},
                           {"sys/fs/cgroup/memory/docker/abc/memory.limit_in_bytes", "9223372036854771712\n"},
                           {"sys/fs/cgroup/memory/docker/abc/memory.usage_in_bytes", "536870912\n"}},
         4096 * kMiB},
        {"address space", {{"proc/self/limits", limits("3221225472", "unlimited")}, {"proc/self/status", status}},
         1024 * kMiB},
        {"data", {{"proc/self/limits", limits("unlimited", "1073741824")}, {"proc/self/status", status}},
         256 * kMiB},
        {"limits without the use", {{"proc/self/limits", limits("1", "1")}}, 4096 * kMiB},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Made anew for each case, so that the files of one setting do not reach the next.
        const FakeMemInfo memory(meminfo);
        for (const auto& [name, text] : c.files)
            memory.File(name, text);
        EXPECT_EQ(Memory_FramesBudget(), c.budget);
        // No frames are held here, so room and budget agree.
        EXPECT_EQ(Memory_FramesRoom(), c.budget);
    }
}

TEST(Work, AMemoryStatThatCannotBeReadLeavesTheUseAsItIs)
{
    // A group of 2 GiB that uses 1 GiB: half of the 1 GiB left whatever its memory.stat says.
    constexpr int64_t kMiB = 1 << 20;
    const std::string far = std::string(70000, 'x') + "\ninactive_file 1073741824\n";
    // Missing, not a number, negative, too large, not at the start of a line or under a longer
    // name: none of these counts. The explicit length keeps the zero byte at the front, where a
    // plain C string would end.
    const std::string stats[] = {
        "",
        "inactive_file\n",
        "inactive_file many\n",
        "inactive_file -1073741824\n",
        "inactive_file 99999999999999999999999999\n",
        "anon 5 inactive_file 1073741824",
        "inactive_file_x 1073741824\ninactive_filex 1073741824\n",
        std::string("\0inactive_file 1073741824\n", 27),
        far,  // past what is read of it
    };
    for (const std::string& stat : stats) {
        SCOPED_TRACE(stat.substr(0, 40));
        const FakeMemInfo memory(FakeMemInfo::Available(8 * 1024 * 1024));
        memory.File("proc/self/cgroup", "0::/\n");
        memory.File("sys/fs/cgroup/memory.max", "2147483648\n");
        memory.File("sys/fs/cgroup/memory.current", "1073741824\n");
        memory.File("sys/fs/cgroup/memory.stat", stat);
        // 2048 - 1024 leaves 1024 MiB, and half is 512. Had 1 GiB of inactive pages been taken off
        // the use, the result would be 1024.
        EXPECT_EQ(Memory_FramesBudget(), 512 * kMiB);
    }
}

TEST(Work, WhatTheFramesHoldCountsOnceAgainstTheBudget)
{
    // 1 GiB available beside what the frames hold: they may take half of it all.
    constexpr int64_t kMiB = 1 << 20;
    const FakeMemInfo memory(FakeMemInfo::Available(1024 * 1024));
    int64_t viewer = 0, editor = 0;
    // The callback is asked when the sum is needed, so values set later count; the account ends
    // with its scope.
    const FramesAccount a([&] { return viewer; });
    {
        const FramesAccount b([&] { return editor; });
        viewer = 300 * kMiB;
        editor = 100 * kMiB;
        EXPECT_EQ(Memory_FramesHeld(), 400 * kMiB);
        // (1024 available + 400 held) / 2 = 712, and 712 - 400 leaves 312 of room.
        EXPECT_EQ(Memory_FramesBudget(), 712 * kMiB);
        EXPECT_EQ(Memory_FramesRoom(), 312 * kMiB);
    }
    EXPECT_EQ(Memory_FramesHeld(), 300 * kMiB);
    // The need rounds up, 400 MiB and 1 byte to 401, and what is left rounds down, 312 MiB and 5
    // bytes to 312, so the message does not make the gap look smaller.
    EXPECT_EQ(Memory_NoRoomText(400 * kMiB + 1, 312 * kMiB + 5),
              "Not enough memory: the frames need 401 MB, 312 MB are left for frames.");
}
