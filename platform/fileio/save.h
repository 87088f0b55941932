// Atomic whole-file writes, shared by the services and the graphics library.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// True when the n bytes became the file's contents. Written to a temporary file
// beside the target and renamed over it, so a failed save keeps the old file.
// A link is followed and its target replaced, so the link stays. A file without
// write permission is refused (errno EACCES); errno tells why on every failure.
// Replacing a file waits until the new one is on the disk; a new file does not wait.
bool FileIO_SaveAtomic(const std::string& path, const uint8_t* data, size_t n);

// False when a save to path would be refused for its permissions: an existing file
// (a link is followed) that FileIO_SaveAtomic would not replace, or a new file in a
// folder that cannot be written.
bool FileIO_MaySave(const std::string& path);
