#include "platform/fileio/save.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace {

bool WriteAll(int fd, const uint8_t* p, size_t n)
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

std::string FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "./" : path.substr(0, slash + 1);
}

// The file the save replaces: links in the last part of the name are followed (a settings
// file kept in a dotfiles folder keeps its link). Empty, errno ELOOP, for a loop.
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

bool SyncFolder(const std::string& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// No write bit at all refuses root too, as the desktop's editors do.
bool MayReplace(const std::string& target, const struct stat& st)
{
    return (st.st_mode & 0222) != 0 && ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) == 0;
}

} // namespace

bool FileIO_MaySave(const std::string& path)
{
    const std::string target = path.empty() ? "" : Target(path);
    if (target.empty())
        return false;
    struct stat st;
    if (::stat(target.c_str(), &st) == 0)
        return !S_ISDIR(st.st_mode) && MayReplace(target, st);
    return ::faccessat(AT_FDCWD, FolderOf(target).c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

bool FileIO_SaveAtomic(const std::string& path, const uint8_t* data, size_t n)
{
    if (path.empty()) {
        errno = ENOENT;
        return false;
    }
    const std::string target = Target(path);
    if (target.empty())
        return false;
    struct stat st;
    const bool replacing = ::stat(target.c_str(), &st) == 0;
    if (replacing && S_ISDIR(st.st_mode)) {
        errno = EISDIR;
        return false;
    }
    if (replacing && !MayReplace(target, st)) {
        errno = EACCES;
        return false;
    }
    const size_t slash = target.rfind('/');
    const std::string folder = FolderOf(target);
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    std::string tmp = folder + "." + name.substr(0, 200) + ".XXXXXX";
    int fd = ::mkstemp(tmp.data());
    if (fd < 0)
        return false;
    // mkstemp makes the file 0600: give it the old file's mode, or what a plain create would give.
    mode_t mode;
    if (replacing) {
        mode = st.st_mode & 07777;
    } else {
        mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    // Only a replaced file must be on the disk before the rename: a crash then keeps the
    // old or the new one, never an empty file. A new file (an unpack writes thousands) needs no wait.
    bool ok = ::fchmod(fd, mode) == 0 && WriteAll(fd, data, n) && (!replacing || ::fsync(fd) == 0);
    int err = ok ? 0 : errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (ok) {
        if (::rename(tmp.c_str(), target.c_str()) == 0)
            return !replacing || SyncFolder(folder);
        err = errno;
    }
    ::unlink(tmp.c_str());
    errno = err;
    return false;
}
