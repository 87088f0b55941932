// Files that are no regular files, made in a test folder: a named pipe nobody writes to,
// a socket nobody listens on and, as root, a character device like /dev/null.
#pragma once

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <string>

enum class SpecialFile { Fifo, Socket, Device };

inline const char* SpecialFileName(SpecialFile kind)
{
    return kind == SpecialFile::Fifo ? "fifo" : kind == SpecialFile::Socket ? "socket" : "device";
}

// False when it could not be made (a device node needs root).
inline bool MakeSpecialFile(const std::string& path, SpecialFile kind)
{
    switch (kind) {
    case SpecialFile::Fifo:
        return ::mkfifo(path.c_str(), 0666) == 0;
    case SpecialFile::Device:
        return ::mknod(path.c_str(), S_IFCHR | 0666, ::makedev(1, 3)) == 0;
    case SpecialFile::Socket: {
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        if (path.size() >= sizeof addr.sun_path)
            return false;
        std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        const bool ok = fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
        if (fd >= 0)
            ::close(fd);
        return ok;
    }
    }
    return false;
}

// True when path is still the special file made by MakeSpecialFile (its kind, and the device's number).
inline bool IsSpecialFile(const std::string& path, SpecialFile kind)
{
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0)
        return false;
    switch (kind) {
    case SpecialFile::Fifo:
        return S_ISFIFO(st.st_mode);
    case SpecialFile::Socket:
        return S_ISSOCK(st.st_mode);
    case SpecialFile::Device:
        return S_ISCHR(st.st_mode) && st.st_rdev == ::makedev(1, 3);
    }
    return false;
}
