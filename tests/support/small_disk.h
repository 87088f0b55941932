// A folder on a disk that takes only a few KiB, so a write past them fails with ENOSPC as on a
// full disk; given a number of inodes, a new folder past them fails the same way. As root a tmpfs
// of that size is mounted on it. Where mounting is not allowed the process's write, pwrite, mkdir
// and mkdirat stand in for the disk (there only folders take inodes): one source file of a test
// program that uses SmallDisk defines TARNWICK_DISK_SEAM before including this header, which
// then defines them.
#pragma once

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <filesystem>
#include <mutex>
#include <string>

#include "support/temp_dir.h"

namespace small_disk {
inline std::mutex lock;
inline std::string folder;  // the seam's folder, "" while no SmallDisk stands on the seam
inline int64_t room = 0;    // bytes the seam's folder still takes
inline int64_t inodes = -1; // folders it still takes; -1 any number

// The bytes of a write of n to fd that the seam lets through; -1 with ENOSPC when none.
inline ssize_t Allowed(int fd, size_t n)
{
    std::lock_guard<std::mutex> guard(lock);
    if (folder.empty())
        return static_cast<ssize_t>(n);
    char path[PATH_MAX];
    const ssize_t len = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), path, sizeof path - 1);
    if (len <= 0 || !std::string(path, static_cast<size_t>(len)).starts_with(folder + "/"))
        return static_cast<ssize_t>(n);
    if (room <= 0 && n > 0) {
        errno = ENOSPC;
        return -1;
    }
    const auto take = static_cast<ssize_t>(std::min<int64_t>(room, static_cast<int64_t>(n)));
    room -= take;
    return take;
}

// Whether a new folder at path (its parent's real path and its name) may be made; false with
// ENOSPC once the seam's folder takes no more.
inline bool MayMakeFolder(const std::string& path)
{
    std::lock_guard<std::mutex> guard(lock);
    if (folder.empty() || inodes < 0 || !path.starts_with(folder + "/"))
        return true;
    if (inodes == 0) {
        errno = ENOSPC;
        return false;
    }
    --inodes;
    return true;
}
} // namespace small_disk

class SmallDisk {
public:
    // inodes: the files and folders it takes besides its own root; -1 any number.
    explicit SmallDisk(size_t bytes, int64_t inodes = -1)
    {
        std::string options = "size=" + std::to_string(bytes);
        if (inodes >= 0)
            options += ",nr_inodes=" + std::to_string(inodes + 1);
        mounted_ = ::geteuid() == 0 && ::mount("tmpfs", dir_.path().c_str(), "tmpfs", 0, options.c_str()) == 0;
        if (!mounted_) {
            std::lock_guard<std::mutex> guard(small_disk::lock);
            small_disk::folder = std::filesystem::canonical(dir_.path()).string();
            small_disk::room = static_cast<int64_t>(bytes);
            small_disk::inodes = inodes;
        }
    }
    ~SmallDisk()
    {
        if (mounted_) {
            ::umount2(dir_.path().c_str(), MNT_DETACH);
        } else {
            std::lock_guard<std::mutex> guard(small_disk::lock);
            small_disk::folder.clear();
            small_disk::inodes = -1;
        }
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    // Takes the room left, with a file named "filler": every write from now on finds none.
    void Fill()
    {
        if (!mounted_) {
            std::lock_guard<std::mutex> guard(small_disk::lock);
            small_disk::room = 0;
            return;
        }
        const int fd = ::open((dir_ / "filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        const char block[4096] = {};
        while (fd >= 0 && ::write(fd, block, sizeof block) > 0) {
        }
        ::close(fd);
    }

    const std::string& path() const { return dir_.path(); }
    std::string operator/(const std::string& name) const { return dir_ / name; }
    bool mounted() const { return mounted_; }

private:
    TempDir dir_;
    bool mounted_ = false;
};

#ifdef TARNWICK_DISK_SEAM
extern "C" ssize_t write(int fd, const void* p, size_t n)
{
    static auto real = reinterpret_cast<ssize_t (*)(int, const void*, size_t)>(::dlsym(RTLD_NEXT, "write"));
    const ssize_t allowed = small_disk::Allowed(fd, n);
    return allowed < 0 ? -1 : real(fd, p, static_cast<size_t>(allowed));
}

extern "C" ssize_t pwrite(int fd, const void* p, size_t n, off_t offset)
{
    static auto real = reinterpret_cast<ssize_t (*)(int, const void*, size_t, off_t)>(::dlsym(RTLD_NEXT, "pwrite"));
    const ssize_t allowed = small_disk::Allowed(fd, n);
    return allowed < 0 ? -1 : real(fd, p, static_cast<size_t>(allowed), offset);
}

extern "C" int mkdirat(int dirfd, const char* path, mode_t mode)
{
    static auto real = reinterpret_cast<int (*)(int, const char*, mode_t)>(::dlsym(RTLD_NEXT, "mkdirat"));
    const std::filesystem::path name(path);
    std::string parent;
    if (name.is_absolute() || dirfd == AT_FDCWD) {
        std::error_code ec;
        parent = std::filesystem::weakly_canonical(std::filesystem::absolute(name).parent_path(), ec).string();
    } else {
        char link[PATH_MAX];
        const ssize_t len = ::readlink(("/proc/self/fd/" + std::to_string(dirfd)).c_str(), link, sizeof link - 1);
        parent = len > 0 ? (std::filesystem::path(std::string(link, static_cast<size_t>(len))) / name).parent_path().string() : "";
    }
    if (!small_disk::MayMakeFolder(parent + "/" + name.filename().string()))
        return -1;
    return real(dirfd, path, mode);
}

extern "C" int mkdir(const char* path, mode_t mode) { return mkdirat(AT_FDCWD, path, mode); }
#endif
