/*
 * Loads and saves whole files through the platform's file layer, makes and checks folders, and
 * takes path strings apart. Loading and saving work on a complete ByteBuf, and a load touches the
 * caller's buffer only once it has succeeded. The path helpers work on the text alone and never
 * ask the disk, while the existence checks use stat and so follow symbolic links.
 */
#include "services/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>

#include "platform/fileio/read.h"
#include "platform/fileio/save.h"
#include "services/work.h"

namespace {

bool IsDir(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

int32_t File_LoadBuf(const std::string& path, ByteBuf& buf, int* error)
{
    ByteBuf data;
    // Refused before it is tried: an allocation past what is left may well succeed and end
    // the program only once its pages are touched.
    struct stat st;
    // A size above INT32_MAX skips the memory test and goes to FileIO_Read, so that such a file is
    // not reported as ENOMEM.
    const int err = ::stat(path.c_str(), &st) == 0 && st.st_size <= INT32_MAX && st.st_size > Memory_Left()
                  ? ENOMEM
                  : FileIO_Read(path, data);
    if (error)
        *error = err;
    if (err != 0 || data.empty())
        return 0;
    // Swapping last is what leaves buf untouched on every earlier return.
    buf.swap(data);
    return static_cast<int32_t>(buf.size());
}

bool File_SaveBuf(const std::string& path, const ByteBuf& buf)
{
    // The window's turn between parts: a repaint, a close or a signal does not wait for the whole write.
    constexpr size_t kPart = size_t{1} << 20;
    FileIO_Replacement file;
    if (!file.Begin(path))
        return false;
    // A buffer of 2.5 MiB goes out in three parts with two yields; an empty one skips the loop and
    // commits an empty file.
    for (size_t at = 0; at < buf.size(); at += kPart) {
        if (at > 0)
            Work_Yield();
        if (!FileIO_WriteAll(file.fd(), buf.data() + at, std::min(kPart, buf.size() - at)))
            return false;
    }
    return file.Commit();
}

bool File_Delete(const std::string& path)
{
    // The result of unlink is ignored because the second check decides. A folder or a missing name
    // is not unlinked and counts as success.
    if (FileExists(path))
        ::unlink(path.c_str());
    return !FileExists(path);
}

bool FileExists(const std::string& path)
{
    if (path.empty())
        return false;
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool MakeDir(const std::string& path)
{
    if (path.empty()) {
        errno = ENOENT;
        return false;
    }
    // The added slash makes the last folder end like the others: "a/b" is handled as the prefixes
    // "a" and "a/b".
    const std::string work = path + "/";
    size_t pos = 0;
    for (;;) {
        size_t slash = work.find('/', pos + 1);
        if (slash == std::string::npos)
            break;
        std::string prefix = work.substr(0, slash);
        // Skips the root and the empty level between doubled slashes.
        if (!prefix.empty() && !prefix.ends_with('/')) {
            struct stat st;
            if (::stat(prefix.c_str(), &st) != 0) {
                // EEXIST is accepted because another process may create the folder between stat
                // and mkdir.
                if (::mkdir(prefix.c_str(), 0777) != 0 && errno != EEXIST)
                    return false;
            }
        }
        if (slash >= path.size())
            break;
        pos = slash;
    }
    // A last level that exists as a file is no folder.
    if (IsDir(path))
        return true;
    errno = ENOTDIR;
    return false;
}

// "/a" gives "/", and a bare name gives "", which Options_Save takes as no folder to make.
std::string GetPath(const std::string& path)
{
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return "";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

std::string GetFileName(const std::string& path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Cuts at the last dot only: "x/a.b.gi" gives "a.b".
std::string GetFileTitle(const std::string& path)
{
    std::string name = GetFileName(path);
    size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string GetFileExt(const std::string& path)
{
    size_t dot = path.rfind('.');
    return dot == std::string::npos ? "" : path.substr(dot + 1);
}

bool IsPKGFile(const std::string& path)
{
    std::string ext = GetFileExt(path);
    if (ext.size() != 3)
        return false;
    // Folds ASCII letters by hand, so the result does not depend on the locale.
    for (char& c : ext)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return ext == "pkg";
}

std::string FixPath(const std::string& path)
{
    std::string out;
    out.reserve(path.size());
    for (size_t i = 0; i < path.size(); ++i) {
        out += path[i];
        if (path[i] == '/' && i + 1 < path.size() && path[i + 1] == '/')
            ++i;
    }
    return out;
}

// 7 at width 3 gives "007"; a number already wider, such as 1234, is not cut.
std::string FormatZero(int32_t number, int32_t width)
{
    std::string s = std::to_string(number);
    if (width > 0 && s.size() < static_cast<size_t>(width))
        s.insert(0, static_cast<size_t>(width) - s.size(), '0');
    return s;
}
