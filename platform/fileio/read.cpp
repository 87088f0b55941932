#include "platform/fileio/read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <new>

namespace {

// Opens only a regular file. The name is looked at first, so a device is never opened;
// the open itself does not block, so a pipe put there in between cannot hold us either.
int OpenRegular(const std::string& path, struct stat& st, int& err)
{
    if (::stat(path.c_str(), &st) != 0) {
        err = errno;
        return -1;
    }
    if (!S_ISREG(st.st_mode)) {
        err = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        return -1;
    }
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        err = errno;
        return -1;
    }
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        err = EINVAL;
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

int FileIO_OpenRead(const std::string& path, int64_t& size, int& err)
{
    if (path.empty()) {
        err = ENOENT;
        return -1;
    }
    struct stat st;
    const int fd = OpenRegular(path, st, err);
    if (fd >= 0)
        size = st.st_size;
    return fd;
}

int FileIO_Read(const std::string& path, std::vector<uint8_t>& out, int64_t offset, int64_t length, int64_t maxBytes)
{
    int64_t size = 0;
    int err = 0;
    const int fd = FileIO_OpenRead(path, size, err);
    if (fd < 0)
        return err;
    if (offset < 0 || offset > size) {
        ::close(fd);
        return EINVAL;
    }
    const int64_t n = length < 0 ? size - offset : std::min(length, size - offset);
    if (n > maxBytes) {
        ::close(fd);
        return EFBIG;
    }
    std::vector<uint8_t> data;
    try {
        data.resize(static_cast<size_t>(n));
    } catch (const std::bad_alloc&) {
        ::close(fd);
        return ENOMEM;
    }
    size_t got = 0;
    while (got < data.size()) {
        const ssize_t r = ::pread(fd, data.data() + got, data.size() - got, static_cast<off_t>(offset + got));
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0) {
            err = r < 0 ? errno : EIO;  // cut short while we read it
            break;
        }
        got += static_cast<size_t>(r);
    }
    ::close(fd);
    if (err)
        return err;
    out.swap(data);
    return 0;
}
