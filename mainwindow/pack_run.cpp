#include "mainwindow/pack_run.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <new>
#include <set>
#include <thread>
#include <utility>

#include "formats/pack_pool.h"
#include "mainwindow/shell_helpers.h"
#include "platform/fileio/save.h"
#include "services/files.h"
#include "services/messages.h"
#include "services/text.h"

namespace {

constexpr const char* kWriteError = "ERR: Ошибка записи файла";
constexpr const char* kReadError = " (Ошибка чтения файла)";
constexpr size_t kNone = static_cast<size_t>(-1);
// Files read and packed ahead of the one being written: at most this many, and this many
// bytes for each worker unless the next file alone is larger.
constexpr size_t kAheadFiles = 512;
constexpr int64_t kAheadBytesPerThread = int64_t{1} << 20;
// A larger file is read and packed in parts of this many bytes (whole chunks), written one after
// the other: whatever its size, it takes the memory of a few parts.
constexpr int64_t kPartBytes = int64_t{1} << 20;

// The parts a file of size bytes goes in; one past what an archive can hold, which its read refuses.
size_t Parts(int64_t size)
{
    return size > kPartBytes && size <= INT32_MAX ? static_cast<size_t>((size + kPartBytes - 1) / kPartBytes) : 1;
}

using FileId = std::pair<dev_t, ino_t>;

struct DiskEntry {
    std::string name;
    std::string path;
    bool folder = false;
    int64_t size = 0;
    FileId id{};
    bool badName = false;  // not writable in the archive: logged and skipped
    bool tooDeep = false;  // a folder past the reader's depth: logged and skipped
    size_t child = kNone;  // a folder's node
};

std::string Join(const std::string& folder, const std::string& name)
{
    return !folder.empty() && folder.back() == '/' ? folder + name : folder + "/" + name;
}

bool StoredByRule(const std::string& name, int64_t size)
{
    if (size < 128)
        return true;
    std::string ext = GetFileExt(name);
    for (char& c : ext)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    for (const char* stored : {"jpg", "jpe", "jpeg", "png"})
        if (ext == stored)
            return true;
    return false;
}

// The entries of one folder in archive order. exclude: files never packed (the archive
// itself); depth: the folder's depth under the root, whose sub-folders past the reader's
// limit are marked.
std::vector<DiskEntry> ListEntries(const std::string& folder, int depth, const std::set<FileId>& exclude)
{
    std::vector<DiskEntry> folders, files;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return {};
    while (const dirent* d = ::readdir(dir)) {
        const std::string name = d->d_name;
        if (name == "." || name == "..")
            continue;
        DiskEntry e;
        e.name = name;
        e.path = Join(folder, name);
        struct stat st;
        if (::lstat(e.path.c_str(), &st) != 0)
            continue;
        if (S_ISDIR(st.st_mode)) {
            e.folder = true;
        } else {
            // A link to a file is packed as the file; a link to a folder is not followed.
            if (S_ISLNK(st.st_mode) && ::stat(e.path.c_str(), &st) != 0)
                continue;
            if (!S_ISREG(st.st_mode) || name.front() == '.')
                continue;
        }
        e.id = {st.st_dev, st.st_ino};
        if (!e.folder && exclude.count(e.id))
            continue;
        e.size = e.folder ? 0 : static_cast<int64_t>(st.st_size);
        e.tooDeep = e.folder && depth >= kPkgMaxDepth;
        (e.folder ? folders : files).push_back(std::move(e));
    }
    ::closedir(dir);
    // By the upper-case name, then byte by byte: the same folder always packs the same way.
    const auto byName = [](std::vector<DiskEntry>& group) {
        std::vector<std::pair<std::string, size_t>> keys;
        for (size_t i = 0; i < group.size(); ++i)
            keys.emplace_back(UpperUtf8(group[i].name), i);
        std::sort(keys.begin(), keys.end(), [&](const auto& a, const auto& b) {
            return a.first != b.first ? a.first < b.first : group[a.second].name < group[b.second].name;
        });
        std::vector<DiskEntry> sorted;
        for (const auto& k : keys)
            sorted.push_back(std::move(group[k.second]));
        group.swap(sorted);
    };
    byName(folders);
    byName(files);
    folders.insert(folders.end(), std::make_move_iterator(files.begin()), std::make_move_iterator(files.end()));
    // A name must survive the code page and stay apart from the others after the 63-character cut.
    std::set<std::string> fields;
    for (DiskEntry& e : folders) {
        uint8_t field[kPkgNameBytes], upper[kPkgNameBytes];
        e.badName = e.name.find_first_of("\\:") != std::string::npos || !PKG_WriteName(field, e.name) ||
                    !PKG_WriteName(upper, UpperUtf8(e.name)) ||
                    !fields.insert(std::string(field, field + kPkgNameBytes)).second;
    }
    return folders;
}

// The box of the archive's file failing with err: its cause where it has a message, else
// what every writer says.
void Pack_WriteFailed(PackHost& host, int err)
{
    const std::string cause = FileErrorMessage(FileErrorCode(err));
    host.ShowError(cause.empty() ? WriteErrorText(err) : cause);
}

// The run's error for the archive's file failing with err: no room, else no access.
int32_t Pack_WriteError(int err) { return WriteFoundNoRoom(err) ? 4 : 2; }

// Lists the tree on a thread of its own while the caller writes the archive folder by
// folder; the workers read and pack the files listed ahead of the one being written.
class Packer {
public:
    Packer(PackHost& host, PackPool& pool, int32_t archive) : host_(host), pool_(pool), archive_(archive) {}
    ~Packer() { Cancel(); }

    std::set<FileId> exclude;
    PackResult result;

    void Write(const std::string& root)
    {
        struct stat st;
        if (::stat(root.c_str(), &st) == 0)
            visited_.insert({st.st_dev, st.st_ino});
        nodes_.emplace_back();
        lister_ = std::thread([this, root] { List(root); });
        Pack_FolderTree(0, root, "");
    }

    // Stops the listing and the work not yet started.
    void Cancel()
    {
        stop_ = true;
        if (lister_.joinable())
            lister_.join();
        for (auto& t : tickets_)
            if (t.ticket)
                t.ticket->Cancel();
        tickets_.clear();
    }

    // Where the archive ends: a file cut short may have left its first parts past it.
    int64_t End() const { return pos_; }

private:
    struct DirNode {
        std::vector<DiskEntry> entries;  // final once listed
        bool listed = false;
        bool filesListed = false;        // firstFile known: after the sub-folders' files
        size_t firstFile = 0;
    };
    struct FileJob {
        PackPool::File file;
        int64_t size;
    };
    struct Ahead {
        std::shared_ptr<PackTicket> ticket;
        int64_t size = 0;
    };

    bool Stopped() const { return result.Error != 0 || result.Aborted; }

    // --- The lister's thread -----------------------------------------------------------------

    void List(const std::string& root)
    {
        // Out of memory the listing ends; the writer then stops with an error.
        try {
            ListNode(0, root, 0);
        } catch (const std::bad_alloc&) {
        }
        {
            std::lock_guard lock(mutex_);
            listEnded_ = true;
        }
        listed_.notify_all();
    }

    // A folder's entries are handed over at once, each sub-folder with its node; its files
    // follow its sub-folders' files, in the order they are written.
    void ListNode(size_t index, const std::string& folder, int depth)
    {
        if (stop_)
            return;
        std::vector<DiskEntry> entries = ListEntries(folder, depth, exclude);
        {
            std::lock_guard lock(mutex_);
            for (DiskEntry& e : entries) {
                if (!e.folder || e.badName || e.tooDeep)
                    continue;
                // A folder met twice (a bind mount of its parent) would never end.
                if (!visited_.insert(e.id).second) {
                    e.badName = true;
                    continue;
                }
                e.child = nodes_.size();
                nodes_.emplace_back();
            }
            nodes_[index].entries = std::move(entries);
            nodes_[index].listed = true;
        }
        listed_.notify_all();
        // Only this thread adds nodes: it reads them without the lock.
        const std::vector<DiskEntry>& listed = nodes_[index].entries;
        for (const DiskEntry& e : listed)
            if (e.child != kNone)
                ListNode(e.child, e.path, depth + 1);
        std::vector<FileJob> jobs;
        for (const DiskEntry& e : listed) {
            if (e.folder || e.badName)
                continue;
            const bool pack = !storeOnly_ && !StoredByRule(e.name, e.size);
            const size_t parts = Parts(e.size);
            if (parts == 1)
                jobs.push_back({{e.path, pack}, e.size});
            for (size_t k = 0; parts > 1 && k < parts; ++k) {
                const int64_t offset = static_cast<int64_t>(k) * kPartBytes;
                const int64_t length = std::min(kPartBytes, e.size - offset);
                jobs.push_back({{e.path, pack, offset, length}, length});
            }
        }
        {
            std::lock_guard lock(mutex_);
            nodes_[index].firstFile = files_.size();
            files_.insert(files_.end(), std::make_move_iterator(jobs.begin()), std::make_move_iterator(jobs.end()));
            nodes_[index].filesListed = true;
        }
        listed_.notify_all();
    }

    // --- The caller's thread -----------------------------------------------------------------

    // Waits, yielding, until the listing has come as far as ready() (called with the lock
    // held); false when the run stops first.
    template <class Ready>
    bool WaitForList(Ready ready)
    {
        std::unique_lock lock(mutex_);
        while (!ready()) {
            if (listEnded_) {
                lock.unlock();
                WriteError();
                return false;
            }
            listed_.wait_for(lock, std::chrono::milliseconds(10));
            if (ready())
                break;
            lock.unlock();
            host_.Yield();
            if (host_.Aborted()) {
                result.Aborted = true;
                return false;
            }
            lock.lock();
        }
        return true;
    }

    PackTicket& Take(size_t file)
    {
        // Refilled once half the window is used: many small files go to the workers at once.
        if (next_ <= file || next_ - file <= kAheadFiles / 2) {
            const size_t first = next_;
            std::vector<PackPool::File> batch;
            std::vector<int64_t> sizes;
            {
                std::lock_guard lock(mutex_);
                while (next_ < files_.size() &&
                       (next_ <= file ||
                        (next_ - file < kAheadFiles && ahead_ + files_[next_].size <= aheadBytes_))) {
                    batch.push_back(files_[next_].file);
                    sizes.push_back(files_[next_].size);
                    ahead_ += files_[next_].size;
                    ++next_;
                }
            }
            std::vector<std::shared_ptr<PackTicket>> tickets = pool_.Submit(batch);
            tickets_.resize(next_);
            for (size_t i = 0; i < tickets.size(); ++i)
                tickets_[first + i] = {std::move(tickets[i]), sizes[i]};
        }
        PackTicket& t = *tickets_[file].ticket;
        t.Wait([this] { host_.Yield(); });
        return t;
    }

    void Release(size_t file)
    {
        ahead_ -= tickets_[file].size;
        tickets_[file].ticket.reset();
    }

    bool WriteLong(int64_t pos, int32_t value)
    {
        ByteBuf b(4);
        Buf_WriteLong(b, 0, value);
        return WriteBytes(pos, b);
    }
    bool WriteBytes(int64_t pos, const ByteBuf& bytes)
    {
        return pos <= INT32_MAX && Written(PKG_WriteBytes(archive_, static_cast<int32_t>(pos), bytes));
    }
    // A write's result; a failure keeps its errno for the message.
    bool Written(bool ok)
    {
        if (!ok)
            writeErrno_ = errno;
        return ok;
    }

    // Stops the run; a file that stops it is named in the log first. A failed write tells its
    // cause (a full disk among them); anything else is no access.
    void WriteError(const std::string& line = "")
    {
        if (result.Error == 0) {
            if (!line.empty())
                host_.Log(line);
            Pack_WriteFailed(host_, writeErrno_);
            result.Error = Pack_WriteError(writeErrno_);
        }
    }

    void Pack_FolderTree(size_t index, const std::string& folder, const std::string& prefix)
    {
        if (!WaitForList([&] { return nodes_[index].listed; }))
            return;
        DirNode* node;
        {
            std::lock_guard lock(mutex_);
            node = &nodes_[index];
        }
        const std::vector<DiskEntry>& entries = node->entries;
        PKG_ItemList list;
        std::vector<size_t> slot(entries.size(), kNone);
        for (size_t i = 0; i < entries.size(); ++i) {
            if (entries[i].badName || entries[i].tooDeep)
                continue;
            slot[i] = list.Items.size();
            PKG_Item item;
            item.Name = item.FullPath = entries[i].name;
            item.Type = entries[i].folder ? PKG_Folder : PKG_Stored;
            list.Items.push_back(std::move(item));
        }
        const int64_t blockPos = pos_;
        pos_ += kPkgBlockHeader + int64_t{kPkgEntryBytes} * list.Count();
        if (pos_ > INT32_MAX) {
            WriteError();
            return;
        }
        size_t file = kNone;  // the next file's place in the run's file order
        for (size_t i = 0; i < entries.size(); ++i) {
            if (!host_.WaitWhilePaused() || host_.Aborted())
                result.Aborted = true;
            if (Stopped())
                return;
            const DiskEntry& e = entries[i];
            if (slot[i] == kNone) {
                host_.Log((e.folder ? "FLDR: " : "FILE:  ") + prefix + e.name);
                host_.Log(kWriteError);
                host_.Yield();
                continue;
            }
            PKG_Item& item = list.Items[slot[i]];
            item.Offset = static_cast<int32_t>(std::min<int64_t>(pos_, INT32_MAX));
            if (e.folder) {
                host_.Log("FLDR: " + prefix + e.name);
                Pack_FolderTree(e.child, e.path, prefix + e.name + "/");
                if (Stopped())
                    return;
            } else {
                if (file == kNone) {
                    if (!WaitForList([&] { return node->filesListed; }))
                        return;
                    file = node->firstFile;
                }
                WriteFile(e, item, prefix, file);
                file += Parts(e.size);
                if (Stopped())
                    return;
            }
            host_.Yield();
        }
        // The block into the room reserved for it.
        if (!Written(PKG_WriteDir(archive_, static_cast<int32_t>(blockPos), list)))
            WriteError();
    }

    // The file whose first part is the place file of the file order: its parts' runs (or bytes)
    // written one after the other behind the record's length, which follows once all are in.
    void WriteFile(const DiskEntry& e, PKG_Item& item, const std::string& prefix, size_t file)
    {
        host_.SetWorkLabel(e.path);
        const size_t parts = Parts(e.size);
        bool pack = false, writeFailed = false;
        int readError = 0;
        int64_t body = 0, source = 0;
        // A failed write ends the run: the parts after it are not waited for.
        for (size_t k = 0; k < parts && !writeFailed; ++k) {
            PackTicket& t = Take(file + k);
            pack = t.Packed();
            const int64_t planned = tickets_[file + k].size;
            if (readError == 0) {
                if (t.ReadError() != 0) {
                    readError = t.ReadError();
                } else if (parts > 1 && t.SourceSize() != planned) {
                    readError = EIO;  // cut short since it was listed: its parts no longer join up
                } else if (t.SourceSize() > 0) {
                    const int64_t n = pack ? t.RunLength() : t.SourceSize();
                    // No run (past 2^31 - 1 bytes), or one the archive cannot take.
                    writeFailed = n < 0 || pos_ + 4 + body + n > INT32_MAX ||
                                  !WriteBytes(pos_ + 4 + body, pack ? t.Run() : t.Data());
                    body += n;
                    source += t.SourceSize();
                }
            }
            Release(file + k);
            // Between the parts of a large file, the window's turn too.
            if (k + 1 < parts)
                host_.Yield();
        }
        const std::string line = prefix + e.name;
        const bool packed = pack && source > 0;
        if (readError == EFBIG) {
            // Past what an archive can hold at all.
            WriteError((pack ? "ZL02: " : "FILE:  ") + line);
        } else if (readError != 0) {
            host_.Log("FILE:  " + line + kReadError);
        } else if (writeFailed || (source > 0 && !WriteLong(pos_, static_cast<int32_t>(body)))) {
            WriteError((packed ? "ZL02: " : "FILE:  ") + line);
        } else {
            item.Type = packed ? PKG_Packed : PKG_Stored;
            item.Size = static_cast<int32_t>(source);
            if (source > 0) {
                item.PackedSize = static_cast<int32_t>(body + 4);
                pos_ += body + 4;
            }
            result.Stored += body;
            result.Source += source;
            host_.Log(packed ? "ZL02: " + line + " (Сжатие: " + std::to_string((body + 4) * 100 / source) + "%)"
                             : "FILE:  " + line);
        }
    }

    PackHost& host_;
    PackPool& pool_;
    int32_t archive_;
    int writeErrno_ = 0;  // of the failed write that stops the run
    bool storeOnly_ = host_.StoreOnly();

    // The listing: nodes and files added by the lister only, under mutex_.
    std::mutex mutex_;
    std::condition_variable listed_;
    std::deque<DirNode> nodes_;
    std::vector<FileJob> files_;
    bool listEnded_ = false;
    std::set<FileId> visited_;  // the lister's own
    std::atomic<bool> stop_{false};
    std::thread lister_;

    const int64_t aheadBytes_ = kAheadBytesPerThread * std::max(1, pool_.Threads());
    std::vector<Ahead> tickets_;  // by place in the file order; submitted up to next_
    size_t next_ = 0;
    int64_t ahead_ = 0;
    int64_t pos_ = 4;
};

bool StatOf(const std::string& path, struct stat& st) { return !path.empty() && ::stat(path.c_str(), &st) == 0; }

} // namespace

PKG_ItemList Pack_ListFolder(const std::string& folder)
{
    PKG_ItemList list;
    for (const DiskEntry& e : ListEntries(folder, 0, {})) {
        if (e.badName)
            continue;
        PKG_Item item;
        item.Name = item.FullPath = e.name;
        item.Type = e.folder ? PKG_Folder : PKG_Stored;
        list.Items.push_back(std::move(item));
    }
    return list;
}

bool Pack_IsStoredOnly(const std::string& path)
{
    struct stat st;
    const int64_t size = FileExists(path) && ::stat(path.c_str(), &st) == 0 ? static_cast<int64_t>(st.st_size) : 0;
    return StoredByRule(GetFileName(path), size);
}

std::string Pack_TotalLine(int64_t stored, int64_t source)
{
    const int64_t ratio = source > 0 ? stored * 100 / source : 0;
    return "Итог сжатия: " + std::to_string(ratio) + "%";
}

PackResult Pack_Run(PackHost& host, const std::string& fileName, const std::string& folder, int threads)
{
    PackResult result;
    struct stat src, old;
    const bool replacing = StatOf(fileName, old);
    FileIO_Replacement out;
    int32_t archive = 0;
    if (!StatOf(folder, src) || !S_ISDIR(src.st_mode) || FileExists(folder) || !IsDrivePath(folder)) {
        host.ShowError("Invalid path.");
        result.Error = 3;
    } else if (!out.Begin(fileName)) {
        // The old archive stays until the new one is whole, but one that cannot be replaced is refused now.
        const int err = errno;
        Pack_WriteFailed(host, err);
        result.Error = WriteFoundNoRoom(err) ? 4 : replacing ? 2 : 1;
    } else {
        // The file is there: a first write that fails is no room or no access (PKG_CreateOn told why).
        archive = PKG_CreateOn(::fcntl(out.fd(), F_DUPFD_CLOEXEC, 0));
        if (archive == 0)
            result.Error = Pack_WriteError(errno);
    }
    if (archive != 0) {
        PackPool pool(threads);
        Packer packer(host, pool, archive);
        struct stat st;
        if (::fstat(out.fd(), &st) == 0)
            packer.exclude.insert({st.st_dev, st.st_ino});
        if (replacing)
            packer.exclude.insert({old.st_dev, old.st_ino});
        packer.Write(folder);
        packer.Cancel();
        result = packer.result;
        PKG_Close(archive);
        if (result.Error == 0 && !result.Aborted && (::ftruncate(out.fd(), packer.End()) != 0 || !out.Commit())) {
            const int err = errno;
            Pack_WriteFailed(host, err);
            result.Error = Pack_WriteError(err);
        }
    }

    switch (result.Error) {
    case 1: host.Log("Ошибка: неверный путь к файлу " + fileName); break;
    case 2: host.Log(kRunNoAccess + fileName); break;
    case 3: host.Log("Ошибка: неверный путь " + folder); break;
    case 4: host.Log(kRunDiskFull + fileName); break;
    default:
        if (result.Aborted) {
            host.Log("Прервано пользователем.");
        } else {
            host.Beep();
            host.Log(Pack_TotalLine(result.Stored, result.Source));
            host.Log("Завершено.");
        }
    }
    return result;
}
