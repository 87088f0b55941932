/*
 * Queues a run's log lines and label text, draws them in batches, and keeps the run's busy, abort
 * and pause flags. Begin empties the log and starts queueing, Add and SetWork collect, Step draws
 * once the interval has passed and then yields, and End draws the rest. The flags change only
 * through calls made from outside the waiting loop, so WaitWhilePaused yields and tests them again
 * on each turn.
 */
#include "mainwindow/shell_helpers.h"

#include <QApplication>
#include <QThread>

#include "controls/file_dialog.h"
#include "controls/style_button.h"
#include "controls/xp_list_box.h"
#include "platform/ui/controls.h"
#include "platform/ui/timers.h"
#include "platform/ui/yield.h"
#include "services/language.h"

void WorkLog_Add(XP_ListBox& log, const std::string& line)
{
    log.AddItem(line);
    // The top index counts from 0: with 30 lines it becomes 7, and rows 7 to 29 are in view.
    if (log.ListCount() > kWorkLogRows)
        log.SetTopIndex(log.ListCount() - kWorkLogRows);
}

void WorkLog_AddLines(XP_ListBox& log, const std::vector<std::string>& lines)
{
    if (lines.empty())
        return;
    // The last line is left to WorkLog_Add, which also scrolls.
    for (size_t i = 0; i + 1 < lines.size(); ++i)
        log.AddItem(lines[i], -1, {}, false);
    WorkLog_Add(log, lines.back());
}

void ThrottledWorkLog::Begin()
{
    log_->Clear();
    pending_.clear();
    running_ = true;
    lastFlush_ = timeGetTime();
    // The first step yields: the run's busy state is in view at once.
    lastYield_ = lastFlush_ - kYieldMs;
}

void ThrottledWorkLog::Add(const std::string& line)
{
    if (running_)
        pending_.push_back(line);
    else
        WorkLog_Add(*log_, line);
}

void ThrottledWorkLog::SetWork(const std::string& text)
{
    work_ = text;
    workChanged_ = true;
}

void ThrottledWorkLog::Step()
{
    const uint32_t now = timeGetTime();
    // Unsigned subtraction stays right when the timer wraps: from 0xFFFFFFFB to 5 is 10 ms.
    const bool draw = now - lastFlush_ >= intervalMs;
    if (draw)
        Flush();
    // What was drawn is painted at once.
    if (draw || now - lastYield_ >= kYieldMs) {
        lastYield_ = now;
        DoEvents();
    }
}

void ThrottledWorkLog::Flush()
{
    lastFlush_ = timeGetTime();
    if (!pending_.empty()) {
        WorkLog_AddLines(*log_, pending_);
        pending_.clear();
    }
    if (workChanged_) {
        label_->SetCaption(work_);
        workChanged_ = false;
    }
}

void ThrottledWorkLog::End()
{
    // Must come before the label is cleared, or a work text still queued would be drawn over the
    // empty caption.
    Flush();
    running_ = false;
    label_->SetCaption("");
    work_.clear();
    workChanged_ = false;
}

void ShowPauseCaption(StyleButton& button, bool paused) { button.SetCaption(paused ? "Продолжить" : "Пауза"); }

bool PickPkgArchive(FileDialogControl& dlg, const TextBox& box)
{
    dlg.SetFilter(g_sLang_PKGArchives + " (*.pkg)|*.pkg");
    dlg.SetFileName(box.Text());
    return dlg.Show();
}

void RunState::Begin()
{
    busy = true;
    abort = false;
    paused = false;
}

void RunState::End()
{
    busy = false;
    paused = false;
}

void RunState::TogglePause()
{
    if (busy)
        paused = !paused;
}

// closing is a reference so that a change made during DoEvents ends the wait.
bool RunState::WaitWhilePaused(const bool& closing)
{
    while (paused && !abort && !closing) {
        DoEvents();
        // Not a busy loop while nothing happens.
        if (paused && !abort && !closing)
            QThread::msleep(2);
    }
    return !abort && !closing;
}

bool IsDrivePath(const std::string& path) { return !path.empty() && path.front() == '/'; }

namespace {
int32_t g_beeps = 0;
std::function<void()>& BeepHook()
{
    static std::function<void()> hook;
    return hook;
}
} // namespace

void Shell_Beep()
{
    // Counted before the hook runs, so a hook that reads the count finds its own beep in it.
    ++g_beeps;
    if (BeepHook())
        BeepHook()();
    else
        QApplication::beep();
}

int32_t Shell_BeepCount() { return g_beeps; }

void Shell_SetBeepHook(std::function<void()> hook) { BeepHook() = std::move(hook); }
