// Stands in for the main window's work display and runs an action at one yield.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "services/work.h"

class YieldInjector : public WorkDisplay {
public:
    explicit YieldInjector(WorkDisplay& window) : window_(window) { previous_ = SetWorkDisplay(this); }
    ~YieldInjector() override { SetWorkDisplay(previous_); }
    YieldInjector(const YieldInjector&) = delete;
    YieldInjector& operator=(const YieldInjector&) = delete;

    int32_t at = 0; // yields before the one that runs the action
    int32_t yields = 0;
    std::function<void()> action;

    void SetMax(int32_t max) override { window_.SetMax(max); }
    void SetValue(int32_t value) override { window_.SetValue(value); }
    void SetLabel(WorkLabel label, const std::string& text) override { window_.SetLabel(label, text); }
    void Yield() override
    {
        if (yields++ == at && action)
            action();
        window_.Yield();
    }

private:
    WorkDisplay& window_;
    WorkDisplay* previous_ = nullptr;
};
