// Safe file replacement: the one way every writer of the program (saves, the packer's
// archive, the unpacker's files) creates or replaces a file.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>

// Ends the program at once as the signal signo ends it (its default action; no destructors,
// nothing flushed), so a parent sees a program killed by that signal, after removing the files
// of the writes still in progress (the temporary file beside a file being replaced, or a new
// file of an unpack written in place): an exit in the middle of a write leaves the old files as
// they were and nothing half-written. Not for a signal handler: it waits for a write that is
// just starting or ending on another thread.
[[noreturn]] void FileIO_ExitBySignal(int signo);

// A file being written. The new contents go into a temporary file beside the target and
// take its place only at Commit, so a failure at any point (a full disk, a file-size limit)
// keeps the old file and leaves no temporary one behind.
// Only a regular file is replaced: a folder is refused (EISDIR), a pipe, device node or
// socket too (EACCES), and none of them is opened, so nothing ever waits on one. A file
// without write permission is refused (EACCES); one without any write bit refuses root too,
// as the desktop's editors do. A replaced file keeps its permission bits (never a set-uid,
// set-gid or sticky bit), and its owner and group where the process may set them; a file of several hard links is replaced by a new one, its other
// names keeping the old contents. errno tells why on every failure.
class FileIO_Replacement {
public:
    FileIO_Replacement() = default;
    // An uncommitted temporary file is removed.
    ~FileIO_Replacement();
    FileIO_Replacement(const FileIO_Replacement&) = delete;
    FileIO_Replacement& operator=(const FileIO_Replacement&) = delete;

    // One of the two Begins, once per object.
    // The file at path. Links in its last part are followed: the file they lead to is
    // written and the links stay (a settings file kept in a dotfiles folder keeps its link).
    bool Begin(const std::string& path);
    // The name inside the open folder dirfd, which the caller keeps open until Commit. A link
    // of that name is replaced itself, never followed, so nothing planted in a folder being
    // filled (an unpack target) can lead the write out of it. A name not there yet is written
    // as the file itself, without a temporary file, and removed again on a failure.
    bool BeginAt(int dirfd, const std::string& name);
    // The file being written (the temporary one, or the new name itself), open for writing;
    // -1 before a successful Begin.
    int fd() const { return fd_; }
    // The new file takes the target's place. Replacing a file waits until the new one is on
    // the disk; a new file does not wait. False, the old file kept, when it could not.
    bool Commit();
    // Gives the write up now: the file being written is removed (a new name written in place
    // too), the old file kept. Nothing to do after a Commit.
    void Discard();

private:
    friend void FileIO_ExitBySignal(int signo);

    bool Open(int dirfd, const std::string& name, bool newInPlace);
    // The file being written is on the list FileIO_ExitBySignal removes, from the moment it is made
    // until it has its place or is removed. Create makes it (O_EXCL) in dir_; false, errno telling
    // why, when it could not.
    bool Create(const std::string& file, mode_t mode);
    void Untrack();

    int dir_ = -1;
    bool ownDir_ = false;
    std::string name_, temp_;
    int fd_ = -1;
    bool replacing_ = false;
    bool inPlace_ = false;  // a new name written as the file itself
};

// Writes all n bytes at fd's position; false, errno telling why, when it could not.
bool FileIO_WriteAll(int fd, const uint8_t* p, size_t n);

// The n bytes as the whole file at path, through a FileIO_Replacement (links followed).
bool FileIO_SaveAtomic(const std::string& path, const uint8_t* data, size_t n);
// The n bytes as the file name inside the open folder dirfd (a link of that name replaced).
bool FileIO_SaveAt(int dirfd, const std::string& name, const uint8_t* data, size_t n);

// False when a save to path would be refused for its permissions or kind: an existing
// file (a link is followed) that a FileIO_Replacement would not replace, or a new one in
// a folder that cannot be written.
bool FileIO_MaySave(const std::string& path);

// Called first thing at program start: a write past the file-size limit (ulimit -f) then
// fails with EFBIG, as a full disk does, instead of ending the program.
void FileIO_IgnoreSizeLimitSignal();
