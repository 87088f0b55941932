#include "services/work.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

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

void UpdateMemoryStatus()
{
    std::FILE* f = std::fopen("/proc/meminfo", "re");
    if (!f)
        return;
    char buf[8192];
    const size_t n = std::fread(buf, 1, sizeof buf, f);
    std::fclose(f);
    MemoryStatus_Parse(std::string_view(buf, n), g_MemStatus);
}

void Key_OnlyDigits(int16_t& key)
{
    if (key != 8 && (key < '0' || key > '9'))
        key = 0;
}
