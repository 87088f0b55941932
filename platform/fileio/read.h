// Reads by name, shared by every reader that opens a file by its name.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Reads `length` bytes from `offset` (up to the file's end; all of the rest when
// length < 0) into out, which becomes exactly those bytes. 0 on success, else an errno
// value, out then left as it was: ENOENT when nothing is there, EINVAL when the name is
// no regular file (a pipe, device or folder; it is never waited on), EFBIG past maxBytes,
// ENOMEM when the bytes could not be held.
// An offset past the end is EINVAL; at the end it reads nothing and succeeds.
int FileIO_Read(const std::string& path, std::vector<uint8_t>& out, int64_t offset = 0, int64_t length = -1,
                int64_t maxBytes = INT32_MAX);

// Opens a regular file for reading as FileIO_Read does; the descriptor (the caller closes it)
// and the file's length, or -1 with err set to the errno value FileIO_Read would give.
int FileIO_OpenRead(const std::string& path, int64_t& size, int& err);
