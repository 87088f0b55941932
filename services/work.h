// Work progress on the main window (its progress bar prgWork and the labels
// lblInfo, lblDAT_Work and lblGAICR_Info, reached through a display the main
// window installs; tests install one that records), the memory status and the
// number fields' key filter.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

enum class WorkLabel { Info, DatWork, GAIInfo };

class WorkDisplay {
public:
    virtual ~WorkDisplay() = default;
    virtual void SetMax(int32_t max) = 0;
    virtual void SetValue(int32_t value) = 0;
    virtual void SetLabel(WorkLabel label, const std::string& text) = 0;
    // One pass of the message loop: repaints and the abort buttons run meanwhile.
    virtual void Yield() = 0;
};

// Installs the display (nullptr: progress goes nowhere). Returns the previous one.
WorkDisplay* SetWorkDisplay(WorkDisplay* display);
// The installed display, or one that does nothing.
WorkDisplay& Work_Display();

void Work_Yield();
// As Work_Yield, at most once per 10 ms: for loops over many small items.
void Work_YieldThrottled();

// The bar's maximum and the status text, then a yield.
void Work_SetMax(int32_t max, const std::string& text);
// The bar's value and the status text, then a yield.
void Work_SetValue(int32_t value, const std::string& text);
// Value 0, maximum 1, the label (the status text unless told) empty; no yield.
void Work_Clear(WorkLabel label = WorkLabel::Info);

// Set to stop a long preview read (the abort button, Esc, the exit); the reader clears it when it ends.
extern bool g_bAbort;

// Total and available physical memory in bytes.
struct MemoryStatus {
    uint64_t TotalPhys = 0;
    uint64_t AvailPhys = 0;
};
extern MemoryStatus g_MemStatus;
// Fills g_MemStatus from /proc/meminfo; left as it was when that cannot be read.
void UpdateMemoryStatus();
// Where the memory readers find /proc and /sys ("" is the machine's own "/"; tests give a
// folder of their own files).
void Memory_SetRoot(const std::string& root);
// The status of the text of /proc/meminfo; false when it has no MemTotal.
bool MemoryStatus_Parse(std::string_view meminfo, MemoryStatus& status);

// One holder of frames in memory (the preview, an editor's project): while it lives, the
// bytes it tells it holds count against the one budget of all frames. User-interface thread.
class FramesAccount {
public:
    explicit FramesAccount(std::function<int64_t()> held);
    ~FramesAccount();
    FramesAccount(const FramesAccount&) = delete;
    FramesAccount& operator=(const FramesAccount&) = delete;

private:
    friend int64_t Memory_FramesHeld();
    std::function<int64_t()> held_;
};
// The bytes every holder holds now.
int64_t Memory_FramesHeld();
// The bytes the frames of the program (the preview's and the editors' together) may hold:
// half of the memory left to the program counted with what they hold now. What is left is
// the least of the memory available, the room of each of the program's control groups up to
// the root, and the room under its address-space and data limits; 256 MiB when
// /proc/meminfo cannot be read.
int64_t Memory_FramesBudget();
// What new frames may take: the budget less what is held, at least 0.
int64_t Memory_FramesRoom();
// The memory left to the program now: the least of the memory available and the room of
// its control groups and under its address-space and data limits; INT64_MAX when none of
// them can be read.
int64_t Memory_Left();
// The refusal of frames of these bytes: "Not enough memory: the frames need 960 MB,
// 412 MB are left for frames."
std::string Memory_NoRoomText(int64_t bytes, int64_t room);

// What the caption bar's memory gauge shows: its range and value in MiB and its colour,
// which pulses from one tick to the next at 97 % or more.
constexpr uint32_t kMemoryGaugeColour = 0xE79B4D;  // 0x00BBGGRR
struct MemoryGauge {
    int32_t Max = 1;
    int32_t Value = 0;
    uint32_t Colour = kMemoryGaugeColour;
};
// The gauge for the status, its colour following the one it shows now.
MemoryGauge MemoryGauge_For(const MemoryStatus& status, uint32_t colour);
// The gauge's tool tip: the free and total memory.
std::string MemoryGauge_ToolTip(const MemoryStatus& status);

// Keeps the digits and the control characters (back-erase and the editing keys, Ctrl+A to Ctrl+Z);
// any other character becomes 0.
void Key_OnlyDigits(int16_t& key);
