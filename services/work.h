// The main window's work display (its progress bar prgWork and the labels
// lblInfo, lblDAT_Work and lblGAICR_Info) as the lower layers see it. The main
// window installs its implementation; tests install one that records.
#pragma once

#include <cstdint>
#include <string>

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

void Work_Yield();
// As Work_Yield, at most once per 10 ms: for loops over many small items.
void Work_YieldThrottled();
