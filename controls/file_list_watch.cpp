#include "controls/file_list_watch.h"

#include <cerrno>
#include <ctime>

#include <sys/inotify.h>
#include <unistd.h>

namespace {

// What changes a listing: entries coming, going or renamed, and the folder itself
// going away. Writes into the files do not.
constexpr uint32_t kListingEvents =
    IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT;

// Coarser than any file system's time stamps (FAT keeps 2 s).
constexpr time_t kStampGrainSeconds = 2;

bool SameStamp(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size && a.st_nlink == b.st_nlink &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
           a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

} // namespace

FolderWatch::~FolderWatch() { Close(); }

void FolderWatch::Close()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

void FolderWatch::Disarm()
{
    Close();
    armed_ = false;
}

void FolderWatch::Arm(const std::string& path)
{
    // A fresh descriptor drops whatever the last one had queued.
    Close();
    path_ = path;
    armed_ = ::stat(path.c_str(), &stamp_) == 0;
    if (!armed_)
        return;
    fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ >= 0 && ::inotify_add_watch(fd_, path.c_str(), kListingEvents) < 0)
        Close();
    // No notifications (the watch limit reached, say): the stamp alone tells, and a
    // change within its grain of this moment would leave it as it is.
    const time_t now = ::time(nullptr);
    racy_ = fd_ < 0 &&
            (now - stamp_.st_mtim.tv_sec < kStampGrainSeconds || now - stamp_.st_ctim.tv_sec < kStampGrainSeconds);
}

bool FolderWatch::Moved()
{
    if (!armed_ || racy_)
        return true;
    if (fd_ >= 0) {
        alignas(struct inotify_event) char events[4096];
        const ssize_t n = ::read(fd_, events, sizeof events);
        // Any event, an overflow among them; a failed read other than "nothing queued" cannot tell.
        if (n > 0 || (n < 0 && errno != EAGAIN && errno != EINTR))
            return true;
    }
    struct stat now;
    return ::stat(path_.c_str(), &now) != 0 || !SameStamp(now, stamp_);
}
