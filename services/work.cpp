#include "services/work.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

#include "services/language.h"

namespace {

class NoDisplay : public WorkDisplay {
public:
    void SetMax(int32_t) override {}
    void SetValue(int32_t) override {}
    void SetLabel(WorkLabel, const std::string&) override {}
    void Yield() override {}
};

NoDisplay g_none;
WorkDisplay* g_display = nullptr;
std::chrono::steady_clock::time_point g_lastYield;

// The rest of the line that starts with key; none when no line does.
std::optional<std::string_view> After(std::string_view text, std::string_view key)
{
    for (size_t at = 0; (at = text.find(key, at)) != std::string_view::npos; at += key.size())
        if (at == 0 || text[at - 1] == '\n') {
            const std::string_view rest = text.substr(at + key.size());
            return rest.substr(0, rest.find('\n'));
        }
    return std::nullopt;
}

// The number of kB after "key:" in meminfo, in bytes.
bool Field(std::string_view text, const std::string& key, uint64_t& bytes)
{
    const std::optional<std::string_view> rest = After(text, key + ":");
    if (rest)
        bytes = std::strtoull(std::string(rest->substr(0, 32)).c_str(), nullptr, 10) * 1024;
    return rest.has_value();
}

} // namespace

bool g_bAbort = false;
MemoryStatus g_MemStatus;

WorkDisplay* SetWorkDisplay(WorkDisplay* display)
{
    WorkDisplay* old = g_display;
    g_display = display;
    return old;
}

WorkDisplay& Work_Display() { return g_display ? *g_display : g_none; }

void Work_Yield()
{
    g_lastYield = std::chrono::steady_clock::now();
    Work_Display().Yield();
}

void Work_YieldThrottled()
{
    if (std::chrono::steady_clock::now() - g_lastYield >= std::chrono::milliseconds(10))
        Work_Yield();
}

void Work_SetMax(int32_t max, const std::string& text)
{
    Work_Display().SetMax(max);
    Work_Display().SetLabel(WorkLabel::Info, text);
    Work_Yield();
}

void Work_SetValue(int32_t value, const std::string& text)
{
    Work_Display().SetValue(value);
    Work_Display().SetLabel(WorkLabel::Info, text);
    Work_Yield();
}

void Work_Clear(WorkLabel label)
{
    Work_Display().SetValue(0);
    Work_Display().SetMax(1);
    Work_Display().SetLabel(label, "");
}

bool MemoryStatus_Parse(std::string_view meminfo, MemoryStatus& status)
{
    MemoryStatus s;
    if (!Field(meminfo, "MemTotal", s.TotalPhys))
        return false;
    if (!Field(meminfo, "MemAvailable", s.AvailPhys))
        Field(meminfo, "MemFree", s.AvailPhys);
    status = s;
    return true;
}

namespace {

// The root the memory readers look under ("" the machine's own), and its meminfo, kept
// open: the gauge reads it ten times a second, and procfs makes its text anew at every read.
struct MemInfo {
    std::string root;
    int fd = -1;
    ~MemInfo() { Close(); }
    void Close()
    {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
    // The whole file from its start.
    std::string Read()
    {
        if (fd < 0)
            fd = ::open((root + "/proc/meminfo").c_str(), O_RDONLY | O_CLOEXEC);
        std::string text;
        char buf[8192];
        for (ssize_t n = sizeof buf; fd >= 0 && n == sizeof buf;) {
            n = ::pread(fd, buf, sizeof buf, static_cast<off_t>(text.size()));
            text.append(buf, static_cast<size_t>(std::max<ssize_t>(n, 0)));
        }
        return text;
    }
};

// Made at its first use: a static of another file may point it elsewhere as it starts.
MemInfo& TheMemInfo()
{
    static MemInfo memInfo;
    return memInfo;
}

// A small file of /proc or /sys under the root, "" when it cannot be read.
std::string ReadSmall(const std::string& path)
{
    std::string text;
    const int fd = ::open((TheMemInfo().root + path).c_str(), O_RDONLY | O_CLOEXEC);
    char buf[4096];
    for (ssize_t n = 1; fd >= 0 && n > 0 && text.size() < 65536;) {
        n = ::read(fd, buf, sizeof buf);
        text.append(buf, static_cast<size_t>(std::max<ssize_t>(n, 0)));
    }
    if (fd >= 0)
        ::close(fd);
    return text;
}

// The number a text starts with (after blanks); false for "max", "unlimited" or none.
bool Number(std::string_view text, int64_t& value)
{
    const std::string s(text.substr(0, 32));
    char* end = nullptr;
    errno = 0;
    const long long v = std::strtoll(s.c_str(), &end, 10);
    if (end == s.c_str() || errno != 0 || v < 0)
        return false;
    value = v;
    return true;
}

// What a limit leaves, limit less use in units of the use, at least 0; nothing when
// either is not a number (no limit).
void AddRoom(std::vector<int64_t>& rooms, std::string_view limit, std::string_view used, int64_t unit)
{
    int64_t l = 0, u = 0;
    if (Number(limit, l) && Number(used, u))
        rooms.push_back(std::max<int64_t>(l - std::min(u, INT64_MAX / unit) * unit, 0));
}

// What a group's limit leaves it. Its use counts the page cache of the files it has read,
// and the inactive part of that (the line inactiveKey of its memory.stat) is taken back
// before the group is held at its limit, so it counts as free.
void AddGroupRoom(std::vector<int64_t>& rooms, const std::string& dir, const char* limitFile, const char* usageFile,
                  const char* inactiveKey)
{
    int64_t limit = 0, used = 0, inactive = 0;
    if (!Number(ReadSmall(dir + limitFile), limit) || !Number(ReadSmall(dir + usageFile), used))
        return;
    const std::string stat = ReadSmall(dir + "memory.stat");
    if (const std::optional<std::string_view> line = After(stat, inactiveKey))
        Number(*line, inactive);
    rooms.push_back(std::max<int64_t>(limit - (used - std::min(inactive, used)), 0));
}

// The rooms of the control group at path and of each group above it: the limit of any of
// them stops the program. A level that is not there (a container sees its own group as
// the root) is passed over.
void GroupRooms(std::vector<int64_t>& rooms, const std::string& base, std::string path, const char* limitFile,
                const char* usageFile, const char* inactiveKey)
{
    for (;;) {
        AddGroupRoom(rooms, base + path + "/", limitFile, usageFile, inactiveKey);
        const size_t slash = path.find_last_of('/');
        if (slash == std::string::npos)
            return;
        path.erase(slash);
    }
}

// What every limit on the program leaves it: its control groups (the v2 line "0::path",
// the v1 line of the memory controller), then its address space and data under their limits.
std::vector<int64_t> LimitRooms()
{
    std::vector<int64_t> rooms;
    const std::string groups = ReadSmall("/proc/self/cgroup");
    for (size_t at = 0; at < groups.size();) {
        const size_t end = std::min(groups.find('\n', at), groups.size());
        const std::string_view line = std::string_view(groups).substr(at, end - at);
        at = end + 1;
        const size_t c1 = line.find(':');
        const size_t c2 = c1 == std::string_view::npos ? c1 : line.find(':', c1 + 1);
        if (c2 == std::string_view::npos)
            continue;
        const std::string controllers = "," + std::string(line.substr(c1 + 1, c2 - c1 - 1)) + ",";
        std::string path(line.substr(c2 + 1));
        while (!path.empty() && path.back() == '/')
            path.pop_back();
        if (line.substr(0, c1) == "0" && controllers == ",,")
            GroupRooms(rooms, "/sys/fs/cgroup", path, "memory.max", "memory.current", "inactive_file ");
        else if (controllers.find(",memory,") != std::string::npos)
            GroupRooms(rooms, "/sys/fs/cgroup/memory", path, "memory.limit_in_bytes", "memory.usage_in_bytes",
                       "total_inactive_file ");
    }
    const std::string limits = ReadSmall("/proc/self/limits");
    const std::string status = ReadSmall("/proc/self/status");
    AddRoom(rooms, After(limits, "Max address space").value_or(""), After(status, "VmSize:").value_or(""), 1024);
    AddRoom(rooms, After(limits, "Max data size").value_or(""), After(status, "VmData:").value_or(""), 1024);
    return rooms;
}

std::vector<const FramesAccount*>& Accounts()
{
    static std::vector<const FramesAccount*> accounts;
    return accounts;
}

// The pulse of the gauge at 97 % or more, from its usual colour through red and back.
constexpr uint32_t kMemPulse[8] = {kMemoryGaugeColour, 0xAD746C, 0x734D8B, 0x3A27A9,
                                   0x0000C8,           0x3A27A8, 0x734D8A, 0xAD746B};

} // namespace

void UpdateMemoryStatus()
{
    MemoryStatus status;
    if (MemoryStatus_Parse(TheMemInfo().Read(), status))
        g_MemStatus = status;
}

void Memory_SetRoot(const std::string& root)
{
    MemInfo& memInfo = TheMemInfo();
    memInfo.Close();
    memInfo.root = root;
}

FramesAccount::FramesAccount(std::function<int64_t()> held) : held_(std::move(held)) { Accounts().push_back(this); }

FramesAccount::~FramesAccount() { std::erase(Accounts(), this); }

int64_t Memory_FramesHeld()
{
    int64_t held = 0;
    for (const FramesAccount* a : Accounts())
        held += a->held_();
    return held;
}

namespace {

// The least of what /proc/meminfo and every limit on the program leave; known tells whether
// /proc/meminfo could be read.
int64_t LeftToTheProgram(bool& known)
{
    MemoryStatus status;
    known = MemoryStatus_Parse(TheMemInfo().Read(), status) && status.AvailPhys > 0;
    int64_t left = known ? static_cast<int64_t>(std::min<uint64_t>(status.AvailPhys, INT64_MAX)) : INT64_MAX;
    for (const int64_t room : LimitRooms())
        left = std::min(left, room);
    return left;
}

// The budget when the frames hold `held` bytes.
int64_t FramesBudget(int64_t held)
{
    // The editors take copies of what the viewer holds, and the rest of the machine goes on.
    constexpr int64_t kUnknown = int64_t{256} << 20;
    bool known = false;
    const int64_t left = LeftToTheProgram(known);
    // Every measure of what is left already lacks what the frames hold.
    const int64_t budget = static_cast<int64_t>((static_cast<uint64_t>(std::min(left, INT64_MAX / 2)) +
                                                 static_cast<uint64_t>(held)) / 2);
    return known ? budget : std::min(budget, kUnknown);
}

} // namespace

int64_t Memory_FramesBudget() { return FramesBudget(Memory_FramesHeld()); }

int64_t Memory_FramesRoom()
{
    const int64_t held = Memory_FramesHeld();
    return std::max<int64_t>(FramesBudget(held) - held, 0);
}

int64_t Memory_Left()
{
    bool known = false;
    return LeftToTheProgram(known);
}

std::string Memory_NoRoomText(int64_t bytes, int64_t room)
{
    constexpr int64_t kMiB = 1048576;
    return "Not enough memory: the frames need " + std::to_string((bytes + kMiB - 1) / kMiB) + " MB, " +
           std::to_string(std::max<int64_t>(room, 0) / kMiB) + " MB are left for frames.";
}

MemoryGauge MemoryGauge_For(const MemoryStatus& status, uint32_t colour)
{
    const uint64_t total = status.TotalPhys;
    const uint64_t avail = std::min(status.AvailPhys, total);
    constexpr uint64_t kMiB = 1048576, kMaxGauge = 0x7FFFFFFF;
    const auto max = static_cast<int32_t>(std::min(total / kMiB, kMaxGauge));
    const auto used = static_cast<int32_t>(std::min((total - avail) / kMiB, kMaxGauge));
    MemoryGauge g;
    // A gauge of no range would divide by zero: it keeps a range of one.
    g.Max = std::max(max, 1);
    g.Value = std::min(used, g.Max);
    const int64_t percent = max > 0 ? int64_t{g.Value} * 100 / g.Max : 0;
    if (percent >= 97) {
        const uint32_t* at = std::find(kMemPulse, kMemPulse + 7, colour);
        g.Colour = at == kMemPulse + 7 ? kMemPulse[0] : at[1];
    }
    return g;
}

std::string MemoryGauge_ToolTip(const MemoryStatus& status)
{
    const uint64_t total = status.TotalPhys;
    const uint64_t avail = std::min(status.AvailPhys, total);
    constexpr uint64_t kMiB = 1048576, kKiB = 1024;
    return g_sLang_FreeMemory + std::to_string(avail / kKiB) + " " + g_sLang_KB + " (" + std::to_string(avail / kMiB) +
           " " + g_sLang_MB + ") / " + std::to_string(total / kKiB) + " " + g_sLang_KB + " (" +
           std::to_string(total / kMiB) + " " + g_sLang_MB + ")";
}

void Key_OnlyDigits(int16_t& key)
{
    // Control characters are the editing keys (back-erase, Ctrl+A, Ctrl+C, Ctrl+V, Ctrl+X, Ctrl+Z): they pass.
    const bool control = key >= 0 && key < 32;
    if (!control && (key < '0' || key > '9'))
        key = 0;
}
