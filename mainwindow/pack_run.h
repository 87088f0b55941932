// The packer's run: a folder on disk into a PKG archive, the archive built in a
// temporary file beside the target and renamed over it only once the whole pack
// succeeded. The tree is listed on a thread of its own and the files are read and packed on
// a pool of workers, a bounded window ahead, while the archive is written and the log, the
// label, the pause and the abort go entry by entry on the caller's thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

#include "formats/pkg.h"

class PackPool;

// What the run needs of its page.
class PackHost {
public:
    virtual ~PackHost() = default;
    virtual void Log(const std::string& line) = 0;
    // The file being read (lblPack_Work).
    virtual void SetWorkLabel(const std::string& text) = 0;
    // After every entry, and every 10 ms while the run waits: the window's turn (the
    // page passes to the message loop by time, not at every call).
    virtual void Yield() = 0;
    // Waits, yielding, while paused; false when the run is to stop (an abort or a close).
    virtual bool WaitWhilePaused() = 0;
    // The abort button or a close.
    virtual bool Aborted() = 0;
    // chkPack_NotComperss ticked: every file stored.
    virtual bool StoreOnly() = 0;
    // A critical message box titled "Error", the log drawn first: the entry it stopped at is in view.
    virtual void ShowError(const std::string& text) = 0;
    virtual void Beep() = 0;
};

// The entries of one disk folder, sub-folders first, each group in name order; hidden
// (dot) files, anything but regular files and folders, and folder links are left out.
PKG_ItemList Pack_ListFolder(const std::string& folder);
// True when the file is to be stored uncompressed: below 128 bytes, or a jpg, jpe, jpeg or png.
bool Pack_IsStoredOnly(const std::string& path);

struct PackResult {
    // 0 none, 1 archive cannot be created, 2 no access to it, 3 bad source folder, 4 no room left for it
    int32_t Error = 0;
    bool Aborted = false;
    int64_t Stored = 0;  // item data written, length fields and directory blocks left out
    int64_t Source = 0;  // source bytes read
};

// The whole share of the page's Pack_Run between its enabling steps: the checks, the
// archive, the final log lines and the beep. threads < 1: one per core.
PackResult Pack_Run(PackHost& host, const std::string& fileName, const std::string& folder, int threads = 0);

// The run's total line: "Итог сжатия: " and the ratio in whole percent, rounded down (0 with no source).
std::string Pack_TotalLine(int64_t stored, int64_t source);
