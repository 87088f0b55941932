#include "services/work.h"

#include <chrono>

namespace {

WorkDisplay* g_display = nullptr;
std::chrono::steady_clock::time_point g_lastYield;

} // namespace

WorkDisplay* SetWorkDisplay(WorkDisplay* display)
{
    WorkDisplay* old = g_display;
    g_display = display;
    return old;
}

void Work_Yield()
{
    if (!g_display)
        return;
    g_lastYield = std::chrono::steady_clock::now();
    g_display->Yield();
}

void Work_YieldThrottled()
{
    if (g_display && std::chrono::steady_clock::now() - g_lastYield >= std::chrono::milliseconds(10))
        Work_Yield();
}
