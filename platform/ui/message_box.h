// Message boxes shown as modal Qt message boxes.
#pragma once

#include "services/messages.h"

class QtMessageSink : public MessageSink {
public:
    MsgResult Show(const std::string& text, const std::string& title, MsgIcon icon, MsgButtons buttons) override;
};
