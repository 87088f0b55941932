// Records what the code under test shows on the main window's work display.
#pragma once

#include <string>
#include <vector>

#include "services/work.h"

class WorkRecorder : public WorkDisplay {
public:
    int32_t max = 0, value = 0;
    std::string info, datWork, gaiInfo;
    int yields = 0;
    // One line per call: "max 5", "value 3", "info <text>", "dat <text>", "gai <text>", "yield".
    std::vector<std::string> log;

    WorkRecorder() { previous_ = SetWorkDisplay(this); }
    ~WorkRecorder() override { SetWorkDisplay(previous_); }

    void SetMax(int32_t m) override
    {
        max = m;
        log.push_back("max " + std::to_string(m));
    }
    void SetValue(int32_t v) override
    {
        value = v;
        log.push_back("value " + std::to_string(v));
    }
    void SetLabel(WorkLabel label, const std::string& text) override
    {
        static const char* const names[] = {"info ", "dat ", "gai "};
        std::string* const labels[] = {&info, &datWork, &gaiInfo};
        *labels[static_cast<int>(label)] = text;
        log.push_back(names[static_cast<int>(label)] + text);
    }
    void Yield() override
    {
        ++yields;
        log.push_back("yield");
    }

private:
    WorkDisplay* previous_ = nullptr;
};
