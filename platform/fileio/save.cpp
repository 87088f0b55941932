#include "platform/fileio/save.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <mutex>
#include <unordered_set>

bool FileIO_WriteAll(int fd, const uint8_t* p, size_t n)
{
    while (n > 0) {
        ssize_t w = ::write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

namespace {

// The writes in progress, for FileIO_ExitBySignal.
std::mutex g_writingLock;
std::unordered_set<const FileIO_Replacement*> g_writing;

std::string FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "./" : path.substr(0, slash + 1);
}

// The file the save replaces: links in the last part of the name are followed.
// Empty, errno ELOOP, for a loop.
std::string Target(std::string path)
{
    for (int hops = 0; hops <= 40; ++hops) {
        struct stat st;
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return path;
        char link[PATH_MAX];
        const ssize_t n = ::readlink(path.c_str(), link, sizeof link);
        if (n <= 0 || static_cast<size_t>(n) >= sizeof link)
            return path;
        const std::string to(link, static_cast<size_t>(n));
        path = to.starts_with('/') || path.find('/') == std::string::npos ? to : FolderOf(path) + to;
    }
    errno = ELOOP;
    return "";
}

// One without any write bit refuses root too, as the desktop's editors do.
bool MayReplace(int dirfd, const std::string& name, const struct stat& st)
{
    return (st.st_mode & 0222) != 0 && ::faccessat(dirfd, name.c_str(), W_OK, AT_EACCESS) == 0;
}

} // namespace

bool FileIO_MaySave(const std::string& path)
{
    const std::string target = path.empty() ? "" : Target(path);
    if (target.empty())
        return false;
    struct stat st;
    if (::lstat(target.c_str(), &st) != 0)
        return ::faccessat(AT_FDCWD, FolderOf(target).c_str(), W_OK | X_OK, AT_EACCESS) == 0;
    return S_ISREG(st.st_mode) && MayReplace(AT_FDCWD, target, st);
}

FileIO_Replacement::~FileIO_Replacement()
{
    const int err = errno;
    Discard();
    if (ownDir_)
        ::close(dir_);
    errno = err;
}

// Off the list only once it is gone, so that an exit meanwhile still removes it.
void FileIO_Replacement::Discard()
{
    std::lock_guard<std::mutex> guard(g_writingLock);
    g_writing.erase(this);
    if (fd_ >= 0)
        ::close(fd_);
    if (!temp_.empty())
        ::unlinkat(dir_, temp_.c_str(), 0);
    fd_ = -1;
    temp_.clear();
}

// Made and put on the list under one lock, so that no exit comes between; temp_ and dir_ change
// only while the file is off the list.
bool FileIO_Replacement::Create(const std::string& file, mode_t mode)
{
    std::lock_guard<std::mutex> guard(g_writingLock);
    fd_ = ::openat(dir_, file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd_ < 0)
        return false;
    temp_ = file;
    g_writing.insert(this);
    return true;
}

void FileIO_Replacement::Untrack()
{
    std::lock_guard<std::mutex> guard(g_writingLock);
    g_writing.erase(this);
}

bool FileIO_Replacement::Begin(const std::string& path)
{
    if (path.empty()) {
        errno = ENOENT;
        return false;
    }
    const std::string target = Target(path);
    if (target.empty())
        return false;
    // A folder handle that reads nothing: a folder we may write but not list still takes the file.
    const int dir = ::open(FolderOf(target).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return false;
    ownDir_ = true;
    dir_ = dir;
    return Open(dir, target.substr(target.rfind('/') + 1), false);
}

bool FileIO_Replacement::BeginAt(int dirfd, const std::string& name) { return Open(dirfd, name, true); }

bool FileIO_Replacement::Open(int dirfd, const std::string& name, bool newInPlace)
{
    static std::atomic<uint32_t> serial{0};
    dir_ = dirfd;
    name_ = name;
    if (name.empty()) {
        errno = EISDIR;
        return false;
    }
    if (newInPlace) {
        // A name not there yet is made as the file itself: there is nothing to keep, so no
        // temporary file and no rename (an unpack makes thousands). A failure removes it again.
        if (Create(name, 0666)) {
            inPlace_ = true;
            return true;
        }
        if (errno != EEXIST)
            return false;
    }
    struct stat st;
    const bool exists = ::fstatat(dirfd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
    if (!exists && errno != ENOENT)
        return false;
    replacing_ = exists && !S_ISLNK(st.st_mode);
    if (replacing_ && !S_ISREG(st.st_mode)) {
        errno = S_ISDIR(st.st_mode) ? EISDIR : EACCES;
        return false;
    }
    if (replacing_ && !MayReplace(dirfd, name, st)) {
        errno = EACCES;
        return false;
    }
    // A new file gets what a plain create would give (umask, the folder's default ACL).
    for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
        const std::string temp =
            "." + name.substr(0, 200) + "." + std::to_string(::getpid()) + "-" + std::to_string(serial++);
        if (!Create(temp, replacing_ ? 0600 : 0666) && errno != EEXIST)
            break;
    }
    if (fd_ < 0)
        return false;
    if (replacing_) {
        // Owner and group where we may set them (root), else the group alone where we belong to it;
        // then the permission bits alone: new bytes never inherit a set-uid, set-gid or sticky bit
        // (a hard link to a set-uid program in an unpack target must not make the archive's bytes one).
        if (::fchown(fd_, st.st_uid, st.st_gid) != 0)
            (void)::fchown(fd_, static_cast<uid_t>(-1), st.st_gid);
        if (::fchmod(fd_, st.st_mode & 0777) != 0) {
            const int err = errno;
            Discard();
            errno = err;
            return false;
        }
    }
    return true;
}

bool FileIO_Replacement::Commit()
{
    if (fd_ < 0) {
        errno = EBADF;
        return false;
    }
    // Only a replaced file must be on the disk before the rename: a crash then keeps the
    // old or the new one, never an empty file. A new file (an unpack writes thousands) needs no wait.
    bool ok = !replacing_ || ::fsync(fd_) == 0;
    int err = ok ? 0 : errno;
    if (::close(fd_) != 0 && ok) {
        ok = false;
        err = errno;
    }
    fd_ = -1;
    if (ok && !inPlace_ && ::renameat(dir_, temp_.c_str(), dir_, name_.c_str()) != 0) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        Discard();
        errno = err;
        return false;
    }
    Untrack();
    temp_.clear();
    // The new file is in place: a folder that cannot be flushed fails nothing.
    if (replacing_) {
        const int folder = ::openat(dir_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folder >= 0) {
            (void)::fsync(folder);
            ::close(folder);
        }
    }
    return true;
}

bool FileIO_SaveAtomic(const std::string& path, const uint8_t* data, size_t n)
{
    FileIO_Replacement file;
    return file.Begin(path) && FileIO_WriteAll(file.fd(), data, n) && file.Commit();
}

bool FileIO_SaveAt(int dirfd, const std::string& name, const uint8_t* data, size_t n)
{
    FileIO_Replacement file;
    return file.BeginAt(dirfd, name) && FileIO_WriteAll(file.fd(), data, n) && file.Commit();
}

void FileIO_IgnoreSizeLimitSignal() { std::signal(SIGXFSZ, SIG_IGN); }

void FileIO_ExitBySignal(int signo)
{
    // Held to the end: no write starts meanwhile.
    g_writingLock.lock();
    for (const FileIO_Replacement* file : g_writing)
        ::unlinkat(file->dir_, file->temp_.c_str(), 0);
    // The signal again, now with its default action and not blocked: it ends the program.
    struct sigaction act = {};
    act.sa_handler = SIG_DFL;
    ::sigemptyset(&act.sa_mask);
    ::sigaction(signo, &act, nullptr);
    sigset_t set;
    ::sigemptyset(&set);
    ::sigaddset(&set, signo);
    ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    ::raise(signo);
    // A signal whose default action does not end a program.
    std::_Exit(128 + signo);
}
