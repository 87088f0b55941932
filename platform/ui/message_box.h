// Message boxes shown as modal Qt message boxes.
#pragma once

#include "services/messages.h"

// The narrowest a box is made, so that its caption keeps room for the title.
inline constexpr int kMsgBoxMinWidth = 240;

class QtMessageSink : public MessageSink {
public:
    MsgResult Show(const std::string& text, const std::string& title, MsgIcon icon, MsgButtons buttons) override;
};
