#include "services/messages.h"

#include <cstdio>

namespace {
MessageSink* g_sink = nullptr;
}

MessageSink* SetMessageSink(MessageSink* sink)
{
    MessageSink* old = g_sink;
    g_sink = sink;
    return old;
}

MsgResult MsgBox(const std::string& text, MsgIcon icon, MsgButtons buttons, const std::string& title)
{
    if (g_sink)
        return g_sink->Show(text, title, icon, buttons);
    std::fprintf(stderr, "%s%s%s\n", title.c_str(), title.empty() ? "" : ": ", text.c_str());
    return buttons == MsgButtons::OK ? MsgResult::OK : MsgResult::Yes;
}

void Msg_Error(const std::string& text) { MsgBox(text, MsgIcon::Critical, MsgButtons::OK, "Error"); }

void Msg_NotFound(const std::string& name) { Msg_Error(name + " not found."); }
