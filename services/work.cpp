#include "services/work.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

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

// The number of kB after "key:" in meminfo, in bytes.
bool Field(std::string_view text, std::string_view key, uint64_t& bytes)
{
    for (size_t at = 0; (at = text.find(key, at)) != std::string_view::npos; at += key.size()) {
        if ((at == 0 || text[at - 1] == '\n') && text.substr(at + key.size()).starts_with(':')) {
            const std::string rest(text.substr(at + key.size() + 1, 32));
            bytes = std::strtoull(rest.c_str(), nullptr, 10) * 1024;
            return true;
        }
    }
    return false;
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

// Kept open: the gauge reads it ten times a second, and procfs makes its text anew at
// every read.
struct MemInfo {
    std::string path = "/proc/meminfo";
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
            fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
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

int64_t Memory_FramesBudget()
{
    // The editor takes a copy of what the viewer holds, and the rest of the machine goes on.
    constexpr int64_t kUnknown = int64_t{256} << 20;
    MemoryStatus status;
    if (!MemoryStatus_Parse(TheMemInfo().Read(), status) || status.AvailPhys == 0)
        return kUnknown;
    return static_cast<int64_t>(status.AvailPhys / 2);
}

void MemoryStatus_SetSource(const std::string& path)
{
    MemInfo& memInfo = TheMemInfo();
    memInfo.Close();
    memInfo.path = path.empty() ? "/proc/meminfo" : path;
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
    if (key != 8 && (key < '0' || key > '9'))
        key = 0;
}
