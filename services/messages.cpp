/*
 * Routes message boxes to an installed sink, or to standard error when there is none, and turns
 * errno values into user texts. An errno is first reduced to a file error code by FileErrorCode,
 * and FileErrorText then gives the code its wording. The Msg_ functions all show their text
 * through MsgBox.
 */
#include "services/messages.h"

#include <cerrno>
#include <cstdio>

namespace {
// Not owned: nothing here deletes it, so a sink must stay alive until another one, or nullptr, is
// installed.
MessageSink* g_sink = nullptr;
}

// Returning the old sink lets a caller put it back after a temporary replacement.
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
    // Without a sink nobody is asked: both YesNo and YesNoCancel are answered Yes, so a question
    // counts as agreed.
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
        // Also the result for err 0, so 0 does not tell success from an unlisted error.
        return 0;
    }
}

namespace {

// The message of a file error code; nullptr for a code without one.
const char* FileErrorText(int32_t code)
{
    switch (code) {
    case 70:
    case 75: return "File access denied.";
    case 71: return "Drive not ready.";
    case 76: return "Invalid path.";
    case kFileDiskFull: return "Disk full.";
    default: return nullptr;
    }
}

} // namespace

std::string FileErrorMessage(int32_t code)
{
    const char* text = FileErrorText(code);
    return text ? text : "";
}

bool Msg_FileError(int32_t code)
{
    const char* text = FileErrorText(code);
    if (text)
        Msg_Error(text);
    return text != nullptr;
}

bool WriteFoundNoRoom(int err) { return FileErrorCode(err) == kFileDiskFull; }

// Only codes that have a text are passed, which matters because a std::string must not be built
// from nullptr.
std::string WriteErrorText(int err) { return FileErrorText(WriteFoundNoRoom(err) ? kFileDiskFull : 70); }

std::string TooLargeText(int err)
{
    switch (err) {
    case ENOMEM: return "Not enough memory: the file does not fit in the memory left.";
    case EFBIG: return "The file is too large (over 2 GB).";
    default: return "";
    }
}

std::string ReadErrorText(int err)
{
    const std::string text = TooLargeText(err);
    return text.empty() ? FileErrorText(70) : text;
}

void Msg_WriteError(int err, const std::string& title)
{
    MsgBox(WriteErrorText(err), MsgIcon::Critical, MsgButtons::OK, title);
}
