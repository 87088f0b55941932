/*
 * Counts the nested event loops and holds actions back until none is left. The last one to end
 * posts RunPending through a zero timer, so the actions run from the message loop after the
 * yielding handler has returned.
 */
#include "platform/ui/yield.h"

#include <utility>
#include <vector>

#include <QCoreApplication>
#include <QTimer>

namespace {

int g_depth = 0;
std::vector<std::function<void()>> g_pending;
bool g_scheduled = false;

void RunPending()
{
    g_scheduled = false;
    // Inside a later yield the check comes again when that yield ends.
    if (g_depth > 0)
        return;
    // The list is emptied first, because an action may itself yield and queue more.
    auto actions = std::exchange(g_pending, {});
    for (auto& action : actions)
        action();
}

void SchedulePending()
{
    if (!g_pending.empty() && !g_scheduled) {
        g_scheduled = true;
        QTimer::singleShot(0, RunPending);
    }
}

} // namespace

ModalLoop::ModalLoop() { ++g_depth; }

ModalLoop::~ModalLoop()
{
    if (--g_depth == 0)
        SchedulePending();
}

void DoEvents()
{
    ModalLoop yield;
    QCoreApplication::processEvents();
}

bool Yield_Active() { return g_depth > 0; }

void RunWhenNotYielding(std::function<void()> action)
{
    if (g_depth == 0) {
        action();
        return;
    }
    g_pending.push_back(std::move(action));
}
