#include "mainwindow/unpack_run.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "formats/pkg.h"
#include "platform/fileio/save.h"
#include "services/files.h"
#include "services/language.h"
#include "services/messages.h"

namespace {

// A folder open for the walk; closed when the walk leaves it.
class DirFd {
public:
    explicit DirFd(int fd = -1) : fd_(fd) {}
    ~DirFd()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    DirFd(const DirFd&) = delete;
    DirFd& operator=(const DirFd&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// A folder level named by the archive: made when missing and entered without following a
// link, so nothing planted in the target can lead the writes out of it.
int OpenLevel(int parent, const std::string& name)
{
    if (::mkdirat(parent, name.c_str(), 0777) != 0 && errno != EEXIST)
        return -1;
    return ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// Where the link at path leads: the folder it resolves to, else the link's own text.
std::string LinkTarget(const std::string& path)
{
    char text[PATH_MAX];
    if (::realpath(path.c_str(), text))
        return text;
    const ssize_t n = ::readlink(path.c_str(), text, sizeof text - 1);
    return n > 0 ? std::string(text, static_cast<size_t>(n)) : std::string("?");
}

// The target as it will be opened: "." and ".." taken as the text reads (a "data/.." is the
// folder holding data, not the parent of where a link named data leads), runs of "/" as one,
// no trailing "/".
std::string OpenedPath(const std::string& typed)
{
    std::string path = std::filesystem::path(typed).lexically_normal().string();
    while (path.size() > 1 && path.ends_with('/'))
        path.pop_back();
    return path;
}

// The name for the log: control characters as "?".
std::string Shown(const std::string& name)
{
    std::string out;
    out.reserve(name.size());
    for (size_t i = 0; i < name.size(); ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        if (c < 0x20 || c == 0x7F) {
            out += '?';
        } else if (c == 0xC2 && i + 1 < name.size() && static_cast<unsigned char>(name[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(name[i + 1]) <= 0x9F) {
            out += '?';
            ++i;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// The run over the archive's folders, depth first, as the log lists them.
class FolderWalk {
public:
    FolderWalk(UnpackHost& host, int32_t archive) : host_(host), archive_(archive), walked_(archive) {}

    UnpackResult result;

    // The run's target: the folder (links on the way to it followed, but not a link as its last
    // part). The whole archive goes into it; for an extraction, the archive folder whose block is
    // at extract goes into it as its level subFolder.
    void Run(const std::string& folder, const std::string& subFolder, int32_t extract, const std::string& prefix)
    {
        const int32_t root = PKG_RootOffset(archive_);
        walked_.Claim(root);
        if (LinkRefused(folder))
            return;
        if (!MakeDir(folder))
            return LevelFailed();
        DirFd base(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (base.get() < 0)
            return InvalidPath();
        // The paths shown join levels with one "/", a target of "/" itself included.
        const std::string shown = folder == "/" ? "" : folder;
        if (subFolder.empty())
            return UnPack_FolderTree(base.get(), shown, prefix, root, 0);
        // The folders before it are walked as the browser's tree walks them, writing nothing: the
        // extraction then keeps exactly the folders the browser shows in it.
        const int depth = Seek(root, 0, extract);
        if (depth < 0) {
            result.error = 2;
            return host_.ShowError(kUnpackCannotRead);
        }
        const std::string path = shown + "/" + subFolder;
        if (LinkRefused(path))
            return;
        DirFd level(OpenLevel(base.get(), subFolder));
        if (level.get() < 0)
            return LevelFailed();
        UnPack_FolderTree(level.get(), path, prefix, extract, depth);
    }

private:
    void InvalidPath(const std::string& text = "Invalid path.")
    {
        result.error = 3;
        host_.ShowError(text);
    }

    // A target whose last part is a link (one beside the archive, named as the folder the
    // program proposes, could lead anywhere) is refused, naming where it leads: the user may
    // give that folder itself.
    bool LinkRefused(const std::string& path)
    {
        struct stat st;
        if (path.empty() || ::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return false;
        InvalidPath("Invalid path: " + Shown(path) + " is a link to " + Shown(LinkTarget(path)) + ".");
        return true;
    }

    void Fail(const std::string& line)
    {
        host_.Log(line);
        ++result.errorCount;
    }

    // A file not written, errno err: its reason on the log. With no room left the run stops
    // there; the files written before stay whole.
    void WriteFailed(int err)
    {
        Fail(kUnpackWriteError + (": " + WriteErrorText(err)));
        if (WriteFoundNoRoom(err))
            NoRoom(err);
    }

    void NoRoom(int err)
    {
        result.error = 4;
        host_.ShowError(WriteErrorText(err));
    }

    // A level (or the target) that could not be made, errno telling why.
    void LevelFailed()
    {
        const int err = errno;
        if (!WriteFoundNoRoom(err))
            return InvalidPath();
        Fail(kUnpackFolderError + (": " + WriteErrorText(err)));
        NoRoom(err);
    }

    // The entries of the block at offset, and which of its folders are not walked: one whose block
    // overlaps one already listed (a cycle, two folders sharing one, blocks inside each other) or
    // one too deep. The block's folders are taken before any is walked, as the browser's tree takes
    // them: both keep the same folders.
    PKG_ItemList ReadBlock(int32_t offset, int depth, std::vector<bool>& skipped)
    {
        PKG_ItemList list = PKG_ReadDir(archive_, offset);
        skipped.assign(list.Items.size(), false);
        for (size_t i = 0; i < list.Items.size(); ++i) {
            const PKG_Item& item = list.Items[i];
            skipped[i] = item.Type == PKG_Folder && !walked_.Walks(item, depth);
        }
        return list;
    }

    // The folders below the block at offset taken as the tree takes them, nothing written, up to
    // the folder whose block is at find: its depth, or -1 when it is not reached (find -1: none).
    int Seek(int32_t offset, int depth, int32_t find)
    {
        std::vector<bool> skipped;
        const PKG_ItemList list = ReadBlock(offset, depth, skipped);
        for (size_t i = 0; i < list.Items.size(); ++i) {
            const PKG_Item& item = list.Items[i];
            if (item.Type != PKG_Folder || skipped[i])
                continue;
            if (item.Offset == find)
                return depth + 1;
            if (const int found = Seek(item.Offset, depth + 1, find); found >= 0)
                return found;
        }
        return -1;
    }

    // Extracts one directory block into the open folder dirfd, its folders recursively.
    void UnPack_FolderTree(int dirfd, const std::string& folder, const std::string& prefix, int32_t offset, int depth)
    {
        std::vector<bool> skipped;
        const PKG_ItemList list = ReadBlock(offset, depth, skipped);
        for (size_t i = 0; i < list.Items.size(); ++i) {
            if (result.error != 0)
                return;
            if (!UnPack_Going(host_)) {
                result.stopped = true;
                return;
            }
            FolderEntry(dirfd, folder, prefix, list.Items[i], skipped[i], depth);
            host_.Yield();
        }
    }

    void FolderEntry(int dirfd, const std::string& folder, const std::string& prefix, const PKG_Item& item,
                     bool skipped, int depth)
    {
        if (!UnPack_NameIsSafe(item.Name)) {
            Fail(kUnpackBadName + prefix + Shown(item.Name));
            // Not written, but its folders still taken, as the tree takes them.
            if (item.Type == PKG_Folder && !skipped)
                Seek(item.Offset, depth + 1, -1);
            return;
        }
        if (item.Type == PKG_Folder) {
            // One line, and each entry of the archive is listed once.
            if (skipped)
                return Fail(kUnpackSkippedFolder + prefix + item.Name);
            host_.Log("FLDR: " + prefix + item.Name);
            DirFd level(OpenLevel(dirfd, item.Name));
            if (level.get() < 0)
                return LevelFailed();
            return UnPack_FolderTree(level.get(), folder + "/" + item.Name, prefix + item.Name + "/", item.Offset,
                                     depth + 1);
        }
        if (item.Type != PKG_Stored && item.Type != PKG_Packed)
            return;
        host_.ShowWork(folder + "/" + item.Name);
        host_.Log((item.Type == PKG_Packed ? "ZL02: " : "FILE:  ") + prefix + item.Name);
        FileIO_Replacement file;
        if (!file.BeginAt(dirfd, item.Name))
            return WriteFailed(errno);
        switch (UnPack_WriteEntry(host_, archive_, item, file)) {
        case UnpackWrite::Done: return;
        case UnpackWrite::ReadFailed: return Fail(kUnpackReadError);
        case UnpackWrite::WriteFailed: return WriteFailed(errno);
        case UnpackWrite::Stopped: result.stopped = true; return;
        }
    }

    UnpackHost& host_;
    int32_t archive_;
    PKG_BlockSet walked_;
};

} // namespace

bool UnPack_NameIsSafe(const std::string& name)
{
    if (name.empty() || name == "." || name == "..")
        return false;
    for (size_t i = 0; i < name.size(); ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        if (c < 0x20 || c == 0x7F || c == '\\' || c == '/' || c == ':')
            return false;
        // U+0080 to U+009F, the other control characters.
        if (c == 0xC2 && i + 1 < name.size() && static_cast<unsigned char>(name[i + 1]) <= 0x9F &&
            static_cast<unsigned char>(name[i + 1]) >= 0x80)
            return false;
    }
    return true;
}

std::string UnPack_ShownName(const std::string& name) { return Shown(name); }

bool UnPack_Going(UnpackHost& host) { return host.WaitWhilePaused() && !host.Stopped(); }

UnpackWrite UnPack_WriteEntry(UnpackHost& host, int32_t archive, const PKG_Item& item, FileIO_Replacement& file)
{
    // Parts of this many bytes go to the disk between two turns of the window.
    constexpr size_t kPart = size_t{1} << 20;
    int err = 0;
    bool begun = false, stopped = false;
    const bool read = PKG_ReadDataTo(archive, item, [&](const uint8_t* data, size_t n) {
        for (size_t at = 0; at < n; at += kPart) {
            if (begun) {
                host.Yield();
                stopped = !UnPack_Going(host);
                if (stopped)
                    return false;
            }
            begun = true;
            if (!FileIO_WriteAll(file.fd(), data + at, std::min(kPart, n - at))) {
                err = errno;
                return false;
            }
        }
        return true;
    });
    UnpackWrite written = UnpackWrite::Done;
    if (stopped)
        written = UnpackWrite::Stopped;
    else if (err != 0)
        written = UnpackWrite::WriteFailed;
    else if (!read)
        written = UnpackWrite::ReadFailed;
    else if (!file.Commit())
        return UnpackWrite::WriteFailed;  // Commit has let it go
    if (written != UnpackWrite::Done) {
        // Gone before anyone is told: a box left open must not leave the file short under its name.
        file.Discard();
        errno = err;
    }
    return written;
}

UnpackResult UnPack_Execute(UnpackHost& host, const UnpackJob& job)
{
    UnpackResult result;
    const std::string target = job.subFolder.empty() ? job.folder : FixPath(job.folder + "/" + job.subFolder);
    const std::string folder = OpenedPath(job.folder);
    int32_t archive = 0;
    if (!job.fromOpenArchive && !FileExists(job.fileName)) {
        host.ShowError("File not found.");
        result.error = 1;
    } else if (!host.AcceptsFolder(folder) || FileExists(folder) ||
               (!job.subFolder.empty() && !UnPack_NameIsSafe(job.subFolder))) {
        host.ShowError("Invalid path.");
        result.error = 3;
    } else if (job.fromOpenArchive) {
        // The file the browser read, not whatever now bears its name; refused once written over.
        archive = PKG_Share(job.openArchive);
        if (archive == 0) {
            host.ShowError(kUnpackCannotRead);
            result.error = 2;
        }
    } else {
        archive = PKG_Open(job.fileName, false);
        if (archive == 0)
            result.error = 2;
    }
    if (archive != 0) {
        FolderWalk walk(host, archive);
        walk.Run(folder, job.subFolder, job.dirOffset, job.logPrefix);
        PKG_Close(archive);
        result = walk.result;
    }
    if (result.errorCount > 0)
        host.Log(g_sLang_ErrorCount + std::to_string(result.errorCount));
    switch (result.error) {
    case 1:
        host.Log(kUnpackNotFound + job.fileName);
        break;
    case 2:
        host.Log(kRunNoAccess + job.fileName);
        break;
    case 3:
        host.Log(kUnpackBadPath + target);
        break;
    case 4:
        host.Log(kRunDiskFull + target);
        break;
    default:
        if (result.stopped || host.Stopped()) {
            result.stopped = true;
            host.Log(kUnpackAborted);
        } else {
            host.Beep();
            host.Log(kUnpackDone);
        }
    }
    return result;
}
