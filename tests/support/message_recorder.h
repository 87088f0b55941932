// Records the message boxes of the code under test and answers them.
#pragma once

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

    MessageRecorder() { previous_ = SetMessageSink(this); }
    ~MessageRecorder() override { SetMessageSink(previous_); }

    MsgResult Show(const std::string& text, const std::string& title, MsgIcon icon, MsgButtons buttons) override
    {
        shown.push_back({text, title, icon, buttons});
        return answer;
    }

private:
    MessageSink* previous_ = nullptr;
};
