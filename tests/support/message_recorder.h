// Records the message boxes of the code under test and answers them.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "services/messages.h"

class MessageRecorder : public MessageSink {
public:
    struct Shown {
        std::string text, title;
        MsgIcon icon;
        MsgButtons buttons;
    };
    std::vector<Shown> shown;
    MsgResult answer = MsgResult::OK;
    // Runs while a box is shown, before it is answered.
    std::function<void()> onShow;

    MessageRecorder() { previous_ = SetMessageSink(this); }
    ~MessageRecorder() override { SetMessageSink(previous_); }

    MsgResult Show(const std::string& text, const std::string& title, MsgIcon icon, MsgButtons buttons) override
    {
        shown.push_back({text, title, icon, buttons});
        if (onShow)
            onShow();
        return answer;
    }

private:
    MessageSink* previous_ = nullptr;
};
