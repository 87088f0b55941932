// Helpers the pages share: the work log, the run state of a long operation, the
// folder test of the pack and unpack boxes and the beep at the end of a run.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class FileDialogControl;
class Label;
class StyleButton;
class TextBox;
class XP_ListBox;

// Rows a work log shows: after the 24th line the last 23 stay in view.
constexpr int32_t kWorkLogRows = 23;
constexpr int32_t kWorkLogRowHeight = 16;

// Appends a line to a work log and keeps its last 23 lines in view.
void WorkLog_Add(XP_ListBox& log, const std::string& line);
// Appends several lines at once, drawing the log once.
void WorkLog_AddLines(XP_ListBox& log, const std::vector<std::string>& lines);

// A run's work log and work label, and its yield to the message loop. Lines and the label
// are queued and drawn at most every intervalMs of timeGetTime (0: at every step); a pause
// or the end draws what is queued. The run steps after every item: a step yields at the
// first item, after every draw and otherwise once kYieldMs have passed, so the window
// repaints and abort, pause and close act within kYieldMs and the item in hand, without a
// pass of the message loop per item.
class ThrottledWorkLog {
public:
    static constexpr uint32_t kYieldMs = 15;

    explicit ThrottledWorkLog(uint32_t intervalMs) : intervalMs(intervalMs) {}

    void Bind(XP_ListBox& log, Label& label)
    {
        log_ = &log;
        label_ = &label;
    }
    // A run starts: an empty log, the interval counted from now.
    void Begin();
    // Queues a line; outside a run it is drawn at once.
    void Add(const std::string& line);
    // Sets the work label's text (drawn with the lines).
    void SetWork(const std::string& text);
    // An item is done, or a wait goes on: draws and yields when due.
    void Step();
    // Draws everything queued now.
    void Flush();
    // The run ends: everything drawn, the label empty.
    void End();
    uint32_t intervalMs;

private:
    XP_ListBox* log_ = nullptr;
    Label* label_ = nullptr;
    std::vector<std::string> pending_;
    std::string work_;
    bool workChanged_ = false;
    bool running_ = false;
    uint32_t lastFlush_ = 0;
    uint32_t lastYield_ = 0;
};

// The pause button's caption: "Продолжить" while paused, else "Пауза".
void ShowPauseCaption(StyleButton& button, bool paused);

// Asks for a PKG archive, proposing the box's text; true when one was chosen (the
// dialog's FileName).
bool PickPkgArchive(FileDialogControl& dlg, const TextBox& box);

// The state of a page's long operation that yields to the message loop after every
// item: the busy flag, the abort request of its button, and its pause.
struct RunState {
    bool busy = false;
    bool abort = false;
    bool paused = false;

    // Starts a run: busy, no abort, no pause.
    void Begin();
    // Ends it: not busy, no pause (the abort request stays for the caller to read).
    void End();
    // The pause button: only a run pauses, between runs it does nothing.
    void TogglePause();
    // Waits, yielding, while paused and neither aborted nor closing. True when the run
    // should go on.
    bool WaitWhilePaused(const bool& closing);
    // The run should stop: aborted or the window is closing.
    bool Stopped(const bool& closing) const { return abort || closing; }
};

// A folder the pack and unpack boxes accept: an absolute path.
bool IsDrivePath(const std::string& path);

// The end-of-run beep. Tests count it; without a hook it is the desktop's beep.
void Shell_Beep();
int32_t Shell_BeepCount();
// Replaces the sound of the beep (nullptr: the desktop's); the count runs either way.
void Shell_SetBeepHook(std::function<void()> hook);
