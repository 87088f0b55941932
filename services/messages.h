// Message boxes of the lower layers. The main window installs a sink that shows
// them as modal boxes; tests install one that records and answers them.
#pragma once

#include <cstdint>
#include <string>

enum class MsgIcon { None, Critical, Question, Exclamation, Information };
enum class MsgButtons { OK, YesNo, YesNoCancel };
enum class MsgResult { OK, Yes, No, Cancel };

class MessageSink {
public:
    virtual ~MessageSink() = default;
    virtual MsgResult Show(const std::string& text, const std::string& title, MsgIcon icon,
                           MsgButtons buttons) = 0;
};

// Installs the sink (nullptr: messages go to standard error and get the first button's answer).
// Returns the previous one.
MessageSink* SetMessageSink(MessageSink* sink);

MsgResult MsgBox(const std::string& text, MsgIcon icon = MsgIcon::None, MsgButtons buttons = MsgButtons::OK,
                 const std::string& title = "");

// Critical box titled "Error".
void Msg_Error(const std::string& text);

// name & " not found." as an error.
void Msg_NotFound(const std::string& name);

// The file error code of a write that found no room: a full disk, a used-up quota, the file-size limit.
constexpr int32_t kFileDiskFull = 61;

// The file error code of an errno value: 70 or 75 no access, 71 drive not ready,
// 76 bad path, kFileDiskFull no room; 0 for any other error.
int32_t FileErrorCode(int err);

// The message of a file error code: "File access denied." for 70 and 75, "Drive not ready."
// for 71, "Invalid path." for 76, "Disk full." for kFileDiskFull; "" for other codes.
std::string FileErrorMessage(int32_t code);
// Shows that message and returns true; other codes show nothing.
bool Msg_FileError(int32_t code);

// Whether a write that failed with errno err found no room: a full disk, a used-up quota, the
// file-size limit.
bool WriteFoundNoRoom(int err);

// What every writer (a save, an export, an extracted or unpacked file, the settings) says of a
// write that failed with errno err: "Disk full." when no room was left, else "File access denied.".
std::string WriteErrorText(int err);
// That text in a critical box titled title.
void Msg_WriteError(int err, const std::string& title = "Error");

// The last line of an unpacker's or packer's log, before the path: a file that cannot be opened
// or written, and a write that found no room.
inline constexpr const char* kRunNoAccess = "Ошибка: нет доступа к файлу ";
inline constexpr const char* kRunDiskFull = "Ошибка: нет места на диске ";
// What a read of a whole file that failed with errno err says of its size: "Not enough memory:
// the file does not fit in the memory left." when it could not be held (ENOMEM), "The file is
// too large (over 2 GB)." past the read limit (EFBIG); "" for any other error.
std::string TooLargeText(int err);
// That text, or "File access denied." for any other error.
std::string ReadErrorText(int err);
