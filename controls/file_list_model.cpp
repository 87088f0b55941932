#include "controls/file_list_model.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>
#include <memory>
#include <string_view>

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>

#include <QString>

#include "controls/volumes.h"
#include "platform/ui/timers.h"
#include "services/files.h"
#include "services/places.h"

const char* const kParentCaption = "..          ";

namespace {

std::string Lower(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

bool Exists(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// Sort key: the name folded to one case, then its bytes.
struct Named {
    QString folded;
    std::string name;
};

void SortByName(std::vector<Named>& names)
{
    std::sort(names.begin(), names.end(), [](const Named& a, const Named& b) {
        const int c = a.folded.compare(b.folded);
        return c != 0 ? c < 0 : a.name < b.name;
    });
}

Named MakeNamed(std::string name)
{
    return {QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())).toCaseFolded(), std::move(name)};
}

std::string Join(const std::string& folder, const std::string& name)
{
    if (!folder.empty() && folder.back() == '/')
        return folder + name;
    return folder + "/" + name;
}

} // namespace

// --- Paths ------------------------------------------------------------------------

std::string FileList_NormalizePath(const std::string& path, const std::string& programDir)
{
    if (path.empty())
        return {};
    const std::string full = path[0] == '/' ? path : programDir + "/" + path;
    std::vector<std::string> parts;
    size_t i = 0;
    while (i < full.size()) {
        while (i < full.size() && full[i] == '/')
            ++i;
        const size_t start = i;
        while (i < full.size() && full[i] != '/')
            ++i;
        if (i == start)
            break;
        std::string part = full.substr(start, i - start);
        if (part == ".")
            continue;
        if (part == "..") {
            if (parts.empty())
                return {};  // above the root: the drive list
            parts.pop_back();
            continue;
        }
        parts.push_back(std::move(part));
    }
    if (parts.empty())
        return "/";
    std::string out;
    for (const std::string& part : parts)
        out += "/" + part;
    return out;
}

std::string FileList_FindExistingFolder(std::string path, const std::string& programDir)
{
    // Every step removes a component, so the climb ends at "/" or "".
    while (!path.empty() && !Exists(path))
        path = FileList_NormalizePath(path + "/..", programDir);
    return path;
}

std::string FileList_GetFolderName(const std::string& path)
{
    std::string p = path;
    if (!p.empty() && p.back() == '/')
        p.pop_back();
    const size_t slash = p.rfind('/');
    std::string name = slash == std::string::npos ? p : p.substr(slash + 1);
    if (name.empty() && !path.empty())
        return "/";
    return name;
}

std::vector<std::string> FileList_SplitPattern(const std::string& pattern)
{
    std::vector<std::string> out;
    if (pattern.empty())
        return out;
    size_t start = 0;
    for (;;) {
        const size_t semi = pattern.find(';', start);
        out.push_back(pattern.substr(start, semi == std::string::npos ? std::string::npos : semi - start));
        if (semi == std::string::npos)
            break;
        start = semi + 1;
    }
    return out;
}

bool FileList_MatchPattern(const std::string& mask, const std::string& name)
{
    if (mask.empty() || mask == "*.*" || mask == "*")
        return true;
    // "*" and a plain tail ("*.bmp"), the usual mask, by the name's end: a big folder is
    // matched against many masks.
    const std::string_view tail = std::string_view(mask).substr(1);
    if (mask[0] == '*' && std::all_of(tail.begin(), tail.end(), [](char c) {
            return static_cast<unsigned char>(c) < 0x80 && !std::strchr("*?[]\\", c);
        })) {
        return name.size() >= tail.size() &&
               std::equal(tail.begin(), tail.end(), name.end() - static_cast<std::ptrdiff_t>(tail.size()),
                          [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) ==
                                                      std::tolower(static_cast<unsigned char>(b)); });
    }
    std::string glob;
    glob.reserve(mask.size() + 4);
    for (char c : mask) {
        if (c == '[' || c == ']' || c == '\\')
            glob.push_back('\\');
        glob.push_back(c);
    }
    return ::fnmatch(glob.c_str(), name.c_str(), FNM_CASEFOLD) == 0;
}

// --- Listing ----------------------------------------------------------------------

std::vector<FileListItem> FileList_ListFolder(const std::string& path, const std::string& pattern, int32_t dataType,
                                              const ItemDibTable& itemDibs, const PatternDibTable& patternDibs,
                                              const std::atomic<bool>* cancel)
{
    std::vector<FileListItem> rows;
    if (dataType != kDataFilesOnly)
        rows.push_back({kParentCaption, kItemParent, itemDibs[kItemDibParent], "..", false});

    // One pass over the folder; an entry whose kind cannot be read is left out alone.
    std::vector<Named> folders, files;
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(path.c_str()), ::closedir);
    if (!dir)
        return rows;
    const int fd = ::dirfd(dir.get());
    while (const dirent* e = ::readdir(dir.get())) {
        if (cancel && cancel->load(std::memory_order_relaxed))
            return rows;
        const std::string name = e->d_name;
        if (name == "." || name == "..")
            continue;
        // The entry's kind as the folder keeps it; links (followed) and file systems
        // that keep none ask for it.
        bool folder = e->d_type == DT_DIR, file = e->d_type == DT_REG;
        if (e->d_type == DT_LNK || e->d_type == DT_UNKNOWN) {
            struct stat st;
            if (::fstatat(fd, e->d_name, &st, 0) != 0)
                continue;
            folder = S_ISDIR(st.st_mode);
            file = S_ISREG(st.st_mode);
        }
        if (folder)
            folders.push_back(MakeNamed(name));
        else if (file && name[0] != '.')
            files.push_back(MakeNamed(name));
        // FIFOs, sockets and devices stand for the system files: never listed.
    }

    if (dataType != kDataFilesOnly) {
        SortByName(folders);
        for (Named& f : folders)
            rows.push_back({f.name, kItemFolder, itemDibs[kItemDibFolder], f.name, false});
    }
    if (dataType != kDataFoldersOnly) {
        SortByName(files);
        std::vector<std::string> masks = FileList_SplitPattern(pattern);
        if (masks.size() <= 1)
            masks = {pattern};
        for (size_t j = 0; j < masks.size(); ++j) {
            const HDIB dib = j < patternDibs.size() ? patternDibs[j] : 0;
            for (const Named& f : files)
                if (FileList_MatchPattern(masks[j], f.name))
                    rows.push_back({f.name, kItemFile, dib, f.name, false});
        }
    }
    return rows;
}

std::vector<FileListItem> FileList_ListDrives(VolumeSource& volumes, const ItemDibTable& itemDibs)
{
    std::vector<FileListItem> rows;
    for (const Volume& v : volumes.List()) {
        if (v.type < kVolumeRemovable || v.type > kVolumeRam)
            continue;
        // Removable volumes show the removable picture of the letters past B.
        const int32_t icon = v.type == kVolumeRemovable ? kVolumeRam : v.type;
        FileListItem row;
        if (!v.label.empty()) {
            row.Caption = v.label + " (" + v.mountPoint + ")";
        } else {
            static const char* const kTypeText[] = {"Съемный диск (", "Локальный диск (", "Сетевой диск (",
                                                    "CD дисковод (", "RAM диск ("};
            row.Caption = std::string(kTypeText[v.type - kVolumeRemovable]) + v.mountPoint + ")";
        }
        row.Kind = kItemDrive;
        row.Name = v.mountPoint;
        row.hDib = itemDibs[icon - 2];
        rows.push_back(std::move(row));
    }
    return rows;
}

// --- The model --------------------------------------------------------------------

FileListModel::FileListModel(FileListView& view)
    : view_(view), volumes_(&SystemVolumes()), programDir_(GetPath(ProgramPath()))
{
}

FileListModel::~FileListModel()
{
    // The listing still running ends at once: the futures' waits for their threads are short.
    if (flags_)
        flags_->cancel = true;
}

int32_t FileListModel::Visible() const { return std::max<int32_t>(1, view_.VisibleRows()); }

std::string FileListModel::List(int32_t index) const
{
    return index >= 0 && index < ListCount() ? rows_[index].Caption : std::string();
}

bool FileListModel::Selected(int32_t index) const
{
    return index >= 0 && index < ListCount() && rows_[index].Selected;
}

std::string FileListModel::CurrentCaption(int32_t kind) const
{
    // The folder being entered has no current row yet: the one shown is the folder left's.
    return !navigation_ && HasCurrent() && rows_[listIndex_].Kind == kind ? rows_[listIndex_].Caption : std::string();
}

void FileListModel::ClearSelection()
{
    for (FileListItem& row : rows_)
        row.Selected = false;
}

void FileListModel::ToggleSelected(int32_t index)
{
    if (index >= 0 && index < ListCount())
        rows_[index].Selected = !rows_[index].Selected;
}

void FileListModel::MarkSelected(int32_t index)
{
    if (index >= 0 && index < ListCount())
        rows_[index].Selected = true;
}

void FileListModel::SetListIndex(int32_t index)
{
    listIndex_ = index;
    view_.MarkChanged("ListIndex");
    if (!HasCurrent())
        return;
    if (!multiSelect_)
        ClearSelection();
    rows_[index].Selected = true;
    const int32_t visible = Visible();
    if (index > topIndex_ + visible - 1)
        view_.SetScrollValue(index - visible + 1);
    else if (index < topIndex_)
        view_.SetScrollValue(index);
    view_.Repaint();
    view_.RaiseClick();
}

void FileListModel::SyncTopIndex(int32_t value)
{
    const int32_t top = std::clamp(value, 0, std::max(0, ListCount() - view_.VisibleRows()));
    if (top == topIndex_)
        return;
    topIndex_ = top;
    view_.Repaint();
}

void FileListModel::SetTopIndex(int32_t top)
{
    if (top == topIndex_)
        return;
    const int32_t last = std::max(0, ListCount() - view_.VisibleRows());
    view_.SetScrollValue(std::clamp(top, 0, last));
}

void FileListModel::UpdateScrollRange()
{
    const int32_t visible = view_.VisibleRows();
    if (ListCount() < visible) {
        view_.SetScrollMax(1);
        view_.SetScrollValue(0);
    } else {
        view_.SetScrollMax(ListCount() - visible);
        view_.SetScrollLargeChange(visible - 1);
    }
}

void FileListModel::Clear()
{
    listIndex_ = -1;
    rows_.clear();
    view_.SetScrollValue(0);
    UpdateScrollRange();
    view_.Repaint();
}

void FileListModel::AddItem(const std::string& item, int32_t itemType, HDIB dib, int32_t index, bool redraw)
{
    if (fillType_ == kFillAutomatic)
        return;
    FileListItem row{item, itemType, dib, item, false};
    if (index >= 0 && index < ListCount())
        rows_.insert(rows_.begin() + index, std::move(row));
    else
        rows_.push_back(std::move(row));
    listIndex_ = 0;
    rows_[0].Selected = true;
    if (redraw) {
        view_.Repaint();
        UpdateScrollRange();
    }
}

void FileListModel::RemoveItem(int32_t index, bool redraw)
{
    if (fillType_ == kFillAutomatic || index < 0 || index >= ListCount())
        return;
    if (ListCount() == 1) {
        Clear();
        return;
    }
    rows_.erase(rows_.begin() + index);
    listIndex_ = -1;
    if (redraw) {
        view_.Repaint();
        UpdateScrollRange();
    }
}

void FileListModel::SetItemDib(HDIB dib, int32_t n)
{
    if (n >= 0 && n < kItemDibCount)
        itemDibs_[n] = dib;
}

HDIB FileListModel::GetItemDib(int32_t n) const { return n >= 0 && n < kItemDibCount ? itemDibs_[n] : 0; }

int32_t FileListModel::FindPatternIndex(const std::string& mask) const
{
    const std::vector<std::string> entries = FileList_SplitPattern(pattern_);
    const std::string lower = Lower(mask);
    if (entries.empty())
        return lower == Lower(pattern_) ? 0 : -1;
    for (size_t j = 0; j < entries.size(); ++j)
        if (Lower(entries[j]) == lower)
            return static_cast<int32_t>(j);
    return -1;
}

HDIB FileListModel::GetPatternDib(const std::string& mask) const
{
    const int32_t j = FindPatternIndex(mask);
    return j >= 0 && j < kPatternDibCount ? patternDibs_[j] : 0;
}

void FileListModel::SetPatternDib(const std::string& mask, HDIB dib) { SetPatternDibs({{mask, dib}}); }

void FileListModel::SetPatternDibs(const std::vector<std::pair<std::string, HDIB>>& dibs)
{
    bool stored = false;
    for (const auto& [mask, dib] : dibs) {
        const int32_t j = FindPatternIndex(mask);
        if (j >= 0 && j < kPatternDibCount) {
            patternDibs_[j] = dib;
            stored = true;
        }
    }
    if (!stored)
        return;
    FillList();
    view_.Repaint();
}

std::vector<FileListItem> FileListModel::Listing()
{
    const std::string p = FileList_NormalizePath(path_, programDir_);
    if (p.empty()) {
        watch_.Disarm();  // the drive list is short: listed on every refresh
        return FileList_ListDrives(*volumes_, itemDibs_);
    }
    watch_.Arm(p);
    return FileList_ListFolder(p, pattern_, dataType_, itemDibs_, patternDibs_);
}

void FileListModel::FillRows(std::vector<FileListItem> rows)
{
    ++fills_;
    rows_ = std::move(rows);
    view_.SetScrollValue(0);
    UpdateScrollRange();
    if (rows_.empty())
        view_.Repaint();
    SetListIndex(0);
}

void FileListModel::FillList()
{
    if (fillType_ == kFillManual)
        return;
    // A navigation still listing goes on to its folder, listed afresh.
    Navigate(navigation_ ? *navigation_ : Navigation{path_, "", false});
}

void FileListModel::Navigate(Navigation to)
{
    const std::string p = FileList_NormalizePath(to.path, programDir_);
    if (p.empty()) {
        DropListing();
        watch_.Disarm();
        Busy busy(*this);
        ShowNavigation(to, FileList_ListDrives(*volumes_, itemDibs_));
        return;
    }
    StartListing(p);
    navigation_ = std::move(to);
    const auto step = std::chrono::milliseconds(listingWaitMs_ > 0 ? 1 : 0);
    for (const uint32_t start = timeGetTime(); pending_.wait_for(step) != std::future_status::ready;) {
        if (timeGetTime() - start >= listingWaitMs_) {
            view_.NavigationWaits();
            return;
        }
    }
    TakeListing();
}

void FileListModel::ShowNavigation(const Navigation& to, std::vector<FileListItem> rows)
{
    path_ = to.path;
    FillRows(std::move(rows));
    if (to.change)
        view_.RaiseChange();
    if (!to.select.empty())
        SelectByName(to.select);
    view_.NavigationShown();
}

void FileListModel::StartListing(const std::string& folder)
{
    DropListing();
    watch_.Arm(folder);
    pendingFills_ = fills_;
    flags_ = std::make_shared<ListingFlags>();
    pending_ = std::async(std::launch::async, [folder, pattern = pattern_, dataType = dataType_, itemDibs = itemDibs_,
                                               patternDibs = patternDibs_, hook = listingHook_, flags = flags_,
                                               view = &view_] {
        if (hook)
            hook();
        std::vector<FileListItem> rows =
            FileList_ListFolder(folder, pattern, dataType, itemDibs, patternDibs, &flags->cancel);
        // Told before the rows are handed over: the future is ready only once this returns.
        flags->done = true;
        view->ListingDone();
        return rows;
    });
}

void FileListModel::DropListing()
{
    navigation_.reset();
    deferred_ = false;
    if (!pending_.valid())
        return;
    flags_->cancel = true;
    std::erase_if(dropped_, [](const std::future<std::vector<FileListItem>>& listing) {
        return listing.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    });
    dropped_.push_back(std::move(pending_));
}

bool FileListModel::ClimbIfGone()
{
    const std::string p = FileList_NormalizePath(path_, programDir_);
    if (p.empty())
        return false;
    std::string there = FileList_FindExistingFolder(p, programDir_);
    if (there == p)
        return false;
    Navigate({std::move(there), "", true});
    return true;
}

bool FileListModel::RefreshDue()
{
    return fillType_ != kFillManual && busy_ == 0 && !navigation_ && (rows_.empty() || watch_.Moved());
}

void FileListModel::RefreshIfChanged()
{
    if (!RefreshDue() || ClimbIfGone())
        return;
    Busy busy(*this);
    ShowIfChanged(Listing());
}

void FileListModel::RefreshTick()
{
    if (pending_.valid()) {
        // The view had no chance to take it yet.
        ListingReady();
        return;
    }
    if (!RefreshDue() || ClimbIfGone())
        return;
    const std::string p = FileList_NormalizePath(path_, programDir_);
    if (p.empty()) {
        RefreshIfChanged();
        return;
    }
    StartListing(p);
}

void FileListModel::ListingReady()
{
    if (!pending_.valid() || !flags_->done)
        return;  // one dropped told, or not done
    // Shown once the host handler that yields has returned.
    if (navigation_ && busy_ > 0) {
        deferred_ = true;
        return;
    }
    TakeListing();
}

void FileListModel::TakeListing()
{
    if (!pending_.valid())
        return;
    std::vector<FileListItem> fresh = pending_.get();
    const std::optional<Navigation> to = std::exchange(navigation_, std::nullopt);
    // Rows filled since were listed afresh.
    if (pendingFills_ != fills_ || fillType_ == kFillManual)
        return;
    if (to) {
        Busy busy(*this);
        ShowNavigation(*to, std::move(fresh));
        return;
    }
    // A host handler that yields: the next tick lists again.
    if (busy_ > 0) {
        watch_.Disarm();
        return;
    }
    Busy busy(*this);
    ShowIfChanged(std::move(fresh));
}

void FileListModel::ShowIfChanged(std::vector<FileListItem> fresh)
{
    bool differ = rows_.empty() || fresh.size() != rows_.size();
    for (size_t i = 0; !differ && i < fresh.size(); ++i)
        differ = fresh[i].Caption != rows_[i].Caption;
    if (!differ)
        return;
    const bool had = HasCurrent();
    const std::string name = had ? rows_[listIndex_].Name : std::string();
    // The current row keeps its line in the view; one out of view is brought into view
    // from where the view stood.
    const int32_t index = listIndex_, top = topIndex_, line = listIndex_ - topIndex_;
    const bool inView = had && line >= 0 && line < Visible();
    // The fresh listing is what a second listing would give.
    FillRows(std::move(fresh));
    if (had) {
        // Gone (deleted or renamed): the row that came to its place.
        int32_t found = FindByName(name);
        if (found < 0)
            found = std::min(index, ListCount() - 1);
        view_.SetScrollValue(inView ? found - line : top);
        SetListIndex(found);
    } else {
        view_.SetScrollValue(top);
        SetListIndex(-1);
    }
    view_.Repaint();
}

int32_t FileListModel::FindByName(const std::string& name) const
{
    // The exact name first: names that differ only in case are different files here.
    for (int32_t i = 0; i < ListCount(); ++i)
        if (rows_[i].Name == name)
            return i;
    const QString upper = QString::fromStdString(name).toUpper();
    for (int32_t i = 0; i < ListCount(); ++i)
        if (QString::fromStdString(rows_[i].Name).toUpper() == upper)
            return i;
    return -1;
}

void FileListModel::SelectByName(const std::string& name) { SetListIndex(std::max(0, FindByName(name))); }

void FileListModel::ChangeFolder()
{
    if (fillType_ == kFillManual || !HasCurrent())
        return;
    const FileListItem& row = rows_[listIndex_];
    if (row.Kind == kItemParent)
        Navigate(UpFrom(path_));
    else if (row.Kind == kItemDrive)
        Navigate({row.Name, "", true});
    else if (row.Kind == kItemFolder)
        Navigate({FileList_FindExistingFolder(FileList_NormalizePath(Join(path_, row.Name), programDir_), programDir_),
                  "", true});
}

void FileListModel::GoUp()
{
    // A navigation still listing is where the user is: up goes from there, not from the rows shown.
    if (fillType_ != kFillManual && !TargetPath().empty())
        Navigate(UpFrom(TargetPath()));
}

FileListModel::Navigation FileListModel::UpFrom(const std::string& folder) const
{
    return {FileList_FindExistingFolder(FileList_NormalizePath(Join(folder, ".."), programDir_), programDir_),
            FileList_GetFolderName(folder), true};
}

void FileListModel::SetPath(const std::string& path)
{
    view_.MarkChanged("Path");
    Navigate({FileList_FindExistingFolder(FileList_NormalizePath(path, programDir_), programDir_), "", true});
}

void FileListModel::SetPattern(const std::string& pattern)
{
    pattern_ = pattern;
    view_.MarkChanged("Pattern");
    FillList();
}

void FileListModel::SetDataType(int32_t dataType)
{
    if (dataType == dataType_)
        return;
    dataType_ = dataType;
    view_.MarkChanged("DataType");
    Clear();
    FillList();
}

void FileListModel::SetFillType(int32_t fillType)
{
    if (fillType == fillType_)
        return;
    fillType_ = fillType;
    view_.MarkChanged("FillType");
    Clear();
    if (fillType == kFillAutomatic)
        FillList();
}
