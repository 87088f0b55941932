// The unpack driver: writes a PKG archive's folder tree into a folder on disk, one
// log line per entry. It knows nothing of the window; the page gives it a host for
// the log, the label, the yield and the pause.
#pragma once

#include <cstdint>
#include <string>

#include "formats/pkg.h"

class FileIO_Replacement;

// The texts of the run's log.
inline constexpr const char* kUnpackDone = "Завершено.";
inline constexpr const char* kUnpackAborted = "Прервано пользователем.";
inline constexpr const char* kUnpackNotFound = "Ошибка: файл не найден ";
inline constexpr const char* kUnpackBadPath = "Ошибка: неверный путь ";
inline constexpr const char* kUnpackReadError = "ERR: Ошибка чтения файла";
// Followed by ": " and the reason ("Disk full.", "File access denied.").
inline constexpr const char* kUnpackWriteError = "ERR: Ошибка записи файла";
// A folder level that could not be made for lack of room; followed by ": Disk full.".
inline constexpr const char* kUnpackFolderError = "ERR: Ошибка создания папки";
// The message of an archive that cannot be read as the browser listed it (written over since,
// or an entry that does not unpack).
inline constexpr const char* kUnpackCannotRead = "Ошибка чтения файла";
inline constexpr const char* kUnpackBadName = "ERR: Недопустимое имя: ";
// The same refusal in a box, for the browser's extraction of one file.
inline constexpr const char* kUnpackBadNameBox = "Недопустимое имя: ";
inline constexpr const char* kUnpackSkippedFolder = "ERR: Папка пропущена: ";

// What a run needs of the window.
class UnpackHost {
public:
    virtual ~UnpackHost() = default;
    virtual void Log(const std::string& line) = 0;
    // The file being written (the page's work label).
    virtual void ShowWork(const std::string& path) = 0;
    // After every entry: the window's turn (the page passes to the message loop by time,
    // not at every call).
    virtual void Yield() = 0;
    // Before every entry: waits, yielding, while paused; false when the run must stop.
    virtual bool WaitWhilePaused() = 0;
    // Aborted by the user, or the window is closing.
    virtual bool Stopped() = 0;
    // A critical message box titled "Error".
    virtual void ShowError(const std::string& text) = 0;
    virtual void Beep() = 0;
    // The target folder test of the page (IsDrivePath).
    virtual bool AcceptsFolder(const std::string& folder) = 0;
};

struct UnpackJob {
    std::string fileName;  // the archive, opened by the run itself; in messages only for an extraction
    std::string folder;    // the chosen target folder
    // Extraction of one archive folder of the browser's archive (openArchive, shared for the
    // run): the folder whose block is at dirOffset, reached as the browser's tree reaches it, is
    // written as the level subFolder inside folder (a level named by the archive, so checked as one).
    bool fromOpenArchive = false;
    int32_t openArchive = 0;
    int32_t dirOffset = 0;
    std::string subFolder;
    std::string logPrefix;  // before every entry name in the log, inner levels joined by "/"
};

struct UnpackResult {
    // 0 none, 1 archive not found, 2 not accessible, 3 invalid target, 4 no room left in the
    // target (the run stops at the entry that found none)
    int32_t error = 0;
    int32_t errorCount = 0;  // entries that were skipped or could not be read or written
    bool stopped = false;    // ended by an abort or the window's close
};

// Runs the job to its final log line (steps after the page's own start-up).
UnpackResult UnPack_Execute(UnpackHost& host, const UnpackJob& job);

// A name that stays inside its folder as one level: not "", "." or "..", and without
// "\", "/", ":" or a control character.
bool UnPack_NameIsSafe(const std::string& name);
// An archive name as the log shows it: control characters as "?".
std::string UnPack_ShownName(const std::string& name);

// Between two entries, and between the parts of a large one: false when the run is to stop
// (aborted, or the window is closing), after waiting, yielding, while it is paused.
bool UnPack_Going(UnpackHost& host);

// How the writing of an entry ended; errno tells why a write failed.
enum class UnpackWrite { Done, ReadFailed, WriteFailed, Stopped };
// Writes the content of a file entry of the archive into the begun file, a window at a time, so
// that an entry of any size takes the same memory, and commits it. Between the parts of a large
// entry the window has its turn (host.Yield) and the run may stop there (UnPack_Going). Nothing
// of a failed or stopped one is kept: it is gone when this returns.
UnpackWrite UnPack_WriteEntry(UnpackHost& host, int32_t archive, const PKG_Item& item, FileIO_Replacement& file);

