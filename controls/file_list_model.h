// The file list's rows without any painting: the listing of drives (the mounted
// volumes), folders and files, path normalising, entering folders, the refresh, the
// host's own rows and the selection. The control (file_list.h) is its view.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "controls/file_list_watch.h"
#include "platform/graphics/vxgf.h"

class VolumeSource;

enum FileListItemKind : int32_t {
    kItemParent = -1,
    kItemDrive = 0,
    kItemFolder = 1,
    kItemFile = 2,
};

enum FileListDataType : int32_t { kDataFoldersAndFiles = 0, kDataFoldersOnly = 1, kDataFilesOnly = 2 };
enum FileListFillType : int32_t { kFillAutomatic = 0, kFillManual = 1 };

// Item picture table indexes: drives of types 2 to 6, the folder, the parent entry.
constexpr int32_t kItemDibCount = 7;
constexpr int32_t kItemDibFolder = 5;
constexpr int32_t kItemDibParent = 6;
constexpr int32_t kPatternDibCount = 256;

struct FileListItem {
    std::string Caption;
    int32_t Kind = kItemFile;
    HDIB hDib = 0;        // 0 or less: no picture; the host owns it
    std::string Name;     // raw bytes of the file name, for building paths
    bool Selected = false;
};

// The parent entry's caption: ".." and ten blanks.
extern const char* const kParentCaption;

// What the rows ask of the control around them.
class FileListView {
public:
    virtual ~FileListView() = default;
    // Whole 16-pixel rows between the frame lines.
    virtual int32_t VisibleRows() = 0;
    // The scroll bar: it clamps the value and calls SyncTopIndex back.
    virtual void SetScrollValue(int32_t value) = 0;
    virtual void SetScrollMax(int32_t value) = 0;
    virtual void SetScrollLargeChange(int32_t value) = 0;
    virtual void Repaint() = 0;
    virtual void RaiseClick() = 0;
    virtual void RaiseChange() = 0;
    // A persisted property was set.
    virtual void MarkChanged(const char* /*name*/) {}
    // Called on the listing thread when a listing is done (and by the model when one
    // waits to be shown): the view has ListingReady run on the interface thread.
    virtual void ListingDone() {}
    // A navigation goes on listing past the wait: TargetPath is where the list goes.
    virtual void NavigationWaits() {}
    // A navigation's rows are shown.
    virtual void NavigationShown() {}
};

// Absolute form of a path: relative paths are taken from programDir; runs of "/"
// become one; "." and ".." components are resolved, ".." above "/" gives "" (the
// drive list); no trailing "/" but for the root. "" stays "".
std::string FileList_NormalizePath(const std::string& path, const std::string& programDir);
// The nearest existing folder (or file) up from the path; "" past the root.
std::string FileList_FindExistingFolder(std::string path, const std::string& programDir);
// The last component ("/" for the root).
std::string FileList_GetFolderName(const std::string& path);
// A file name against one pattern entry, without regard to case; "" and "*.*" take
// every name, "[" is taken literally.
bool FileList_MatchPattern(const std::string& mask, const std::string& name);
// Pattern entries (split at ";"; an empty pattern has none).
std::vector<std::string> FileList_SplitPattern(const std::string& pattern);

using ItemDibTable = std::array<HDIB, kItemDibCount>;
using PatternDibTable = std::array<HDIB, kPatternDibCount>;

// The rows of a folder: "..", its folders (dot-names too), then its regular files
// (no dot-names) pattern by pattern; each group sorted by name without regard to
// case, then by bytes. A folder that cannot be read gives the ".." row alone. A set
// cancel flag ends the listing early (what it gives then is not used).
std::vector<FileListItem> FileList_ListFolder(const std::string& path, const std::string& pattern, int32_t dataType,
                                              const ItemDibTable& itemDibs, const PatternDibTable& patternDibs,
                                              const std::atomic<bool>* cancel = nullptr);
// The rows of the drive list.
std::vector<FileListItem> FileList_ListDrives(VolumeSource& volumes, const ItemDibTable& itemDibs);

// How long the interface thread waits for the listing of a folder it enters, on the
// controls' clock (a manual clock stands still: there it waits for the end). A longer
// listing is shown when it is done, the window answering meanwhile.
constexpr uint32_t kFileListListingWaitMs = 50;

class FileListModel {
public:
    explicit FileListModel(FileListView& view);
    ~FileListModel();
    FileListModel(const FileListModel&) = delete;
    FileListModel& operator=(const FileListModel&) = delete;

    // --- Methods ---------------------------------------------------------------
    void Clear();
    void AddItem(const std::string& item, int32_t itemType, HDIB dib, int32_t index = -1, bool redraw = true);
    void RemoveItem(int32_t index, bool redraw = true);
    void SetItemDib(HDIB dib, int32_t n);
    HDIB GetItemDib(int32_t n) const;
    HDIB GetPatternDib(const std::string& mask) const;
    void SetPatternDib(const std::string& mask, HDIB dib);
    // Several at once, with one listing.
    void SetPatternDibs(const std::vector<std::pair<std::string, HDIB>>& dibs);
    void ChangeFolder();
    // One level up from the folder being entered (from Path when none is), the folder
    // left made current.
    void GoUp();

    // --- Properties --------------------------------------------------------------
    int32_t ListCount() const { return static_cast<int32_t>(rows_.size()); }
    std::string List(int32_t index) const;
    bool Selected(int32_t index) const;
    // "" while a navigation lists.
    std::string DriveName() const { return CurrentCaption(kItemDrive); }
    std::string FolderName() const { return CurrentCaption(kItemFolder); }
    std::string FileName() const { return CurrentCaption(kItemFile); }
    int32_t ListIndex() const { return listIndex_; }
    // The current-row assignment: selects, scrolls into view, repaints, raises Click.
    void SetListIndex(int32_t index);
    int32_t TopIndex() const { return topIndex_; }
    const std::string& Path() const { return path_; }
    // The folder a navigation still listing goes to, else Path: what the user acts from.
    const std::string& TargetPath() const { return navigation_ ? navigation_->path : path_; }
    void SetPath(const std::string& path);
    const std::string& Pattern() const { return pattern_; }
    void SetPattern(const std::string& pattern);
    int32_t DataType() const { return dataType_; }
    void SetDataType(int32_t dataType);
    int32_t FillType() const { return fillType_; }
    void SetFillType(int32_t fillType);
    bool MultiSelect() const { return multiSelect_; }
    void SetMultiSelect(bool on) { multiSelect_ = on; }
    int32_t FindPatternIndex(const std::string& mask) const;

    // Stored properties are taken as they are, without listing.
    void LoadPath(const std::string& path) { path_ = path; }
    void LoadPattern(const std::string& pattern) { pattern_ = pattern; }
    void LoadDataType(int32_t v) { dataType_ = v; }
    void LoadFillType(int32_t v) { fillType_ = v; }
    void LoadListIndex(int32_t v) { listIndex_ = v; }

    // --- Listing -----------------------------------------------------------------
    // Lists Path (or the folder a navigation still listing goes to) and shows it. A
    // folder is listed off the interface thread: what takes longer than the wait is
    // shown when it is done; until then the rows, Path and the events stay as they were.
    void FillList();
    // Re-lists and refills when a caption changed; skipped while a fill is running, and
    // when the folder tells it has not changed since it was listed. A folder gone is
    // left for the nearest one that exists, as a navigation.
    void RefreshIfChanged();
    // The timer's refresh: the same, but a folder is listed off the interface thread;
    // ListingReady shows what it found.
    void RefreshTick();
    // Shows a listing that is done and still applies; a navigation's waits for the
    // host handler the model is in to return.
    void ListingReady();
    // Shows the listing when it still applies, waiting for it to end.
    void TakeListing();
    bool ListingPending() const { return pending_.valid(); }
    // A navigation lists still: the rows are those of the folder before it.
    bool NavigationPending() const { return navigation_.has_value(); }
    void SelectByName(const std::string& name);
    void UpdateScrollRange();

    // --- For the view ----------------------------------------------------------
    const std::vector<FileListItem>& Rows() const { return rows_; }
    bool HasCurrent() const { return listIndex_ >= 0 && listIndex_ < ListCount(); }
    // The scroll bar's call-back: TopIndex follows the value (kept within the rows);
    // repaints only when it moved.
    void SyncTopIndex(int32_t value);
    void SetTopIndex(int32_t top);
    void ClearSelection();
    void ToggleSelected(int32_t index);
    void MarkSelected(int32_t index);
    // ListIndex set without selecting, scrolling or Click.
    void SetListIndexDirect(int32_t index) { listIndex_ = index; }
    // Visible rows, at least 1.
    int32_t Visible() const;

    void SetVolumeSource(VolumeSource* volumes) { volumes_ = volumes; }
    void SetProgramDir(const std::string& dir) { programDir_ = dir; }
    void SetListingWait(uint32_t ms) { listingWaitMs_ = ms; }
    // Run on the listing thread before each folder listing (tests hold a listing there).
    void SetListingHook(std::function<void()> hook) { listingHook_ = std::move(hook); }

private:
    // Where a navigation goes, and what it does once its folder is listed.
    struct Navigation {
        std::string path;
        std::string select;  // the row made current then; "" keeps row 0
        bool change = false; // raises Change
    };

    // Up from a folder: its parent (the nearest that exists), the folder made current.
    Navigation UpFrom(const std::string& folder) const;
    std::vector<FileListItem> Listing();
    void FillRows(std::vector<FileListItem> rows);
    void Navigate(Navigation to);
    void ShowNavigation(const Navigation& to, std::vector<FileListItem> rows);
    // Lists the folder on the listing thread into pending_.
    void StartListing(const std::string& folder);
    // The listing running is not shown: it is stopped and left to end on its own.
    void DropListing();
    // The shown folder is gone: goes to the nearest one that exists.
    bool ClimbIfGone();
    // Whether a refresh has anything to do.
    bool RefreshDue();
    // The refill of a refresh: keeps the current row and where it stands in the view.
    void ShowIfChanged(std::vector<FileListItem> fresh);
    // The row of that name (the exact name first, then without regard to case), or -1.
    int32_t FindByName(const std::string& name) const;
    std::string CurrentCaption(int32_t kind) const;

    // Listing, refilling or entering a folder: a refresh tick that comes in meanwhile
    // (a host handler that yields) is skipped, a navigation's listing shown after.
    struct Busy {
        explicit Busy(FileListModel& model) : model_(model) { ++model_.busy_; }
        ~Busy()
        {
            if (--model_.busy_ == 0 && std::exchange(model_.deferred_, false))
                model_.view_.ListingDone();
        }
        FileListModel& model_;
    };

    FileListView& view_;
    VolumeSource* volumes_;
    std::string programDir_;
    std::vector<FileListItem> rows_;
    int32_t listIndex_ = 0;
    int32_t topIndex_ = 0;
    std::string path_;
    std::string pattern_ = "*.*";
    int32_t dataType_ = kDataFoldersAndFiles;
    int32_t fillType_ = kFillAutomatic;
    bool multiSelect_ = false;
    ItemDibTable itemDibs_{};
    PatternDibTable patternDibs_{};
    int busy_ = 0;
    FolderWatch watch_;
    // Counts the fills, so that a listing begun before one is not shown.
    uint64_t fills_ = 0;
    uint64_t pendingFills_ = 0;
    uint32_t listingWaitMs_ = kFileListListingWaitMs;
    std::function<void()> listingHook_;
    // Set while pending_ lists for a navigation.
    std::optional<Navigation> navigation_;
    // A navigation's listing came in while busy.
    bool deferred_ = false;
    // The running listing's flags, shared with its thread: stop early; its rows are there.
    struct ListingFlags {
        std::atomic<bool> cancel{false}, done{false};
    };
    std::shared_ptr<ListingFlags> flags_;
    // Declared last, so ended first: they wait for the listings still running, which call the view.
    std::vector<std::future<std::vector<FileListItem>>> dropped_;
    std::future<std::vector<FileListItem>> pending_;
};
