#include "services/messages.h"

#include <cerrno>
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

int32_t FileErrorCode(int err)
{
    switch (err) {
    case EACCES:
    case EPERM:
    case EROFS:
        return 70;
    case EIO:
    case ENXIO:
    case ENODEV:
    case ENOMEDIUM:
        return 71;
    case EBUSY:
    case ETXTBSY:
    case EISDIR:
        return 75;
    case ENOENT:
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
        return 76;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:  // past the file-size limit: no more room for this file
        return kFileDiskFull;
    default:
        return 0;
    }
}

bool Msg_FileError(int32_t code)
{
    switch (code) {
    case 70:
    case 75:
        Msg_Error("File access denied.");
        return true;
    case 71:
        Msg_Error("Drive not ready.");
        return true;
    case 76:
        Msg_Error("Invalid path.");
        return true;
    case kFileDiskFull:
        Msg_Error("Disk full.");
        return true;
    default:
        return false;
    }
}
