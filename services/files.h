// Whole-file load and save, and the path helpers. "/" is the folder separator
// and "/" the root.
#pragma once

#include <cstdint>
#include <string>

#include "services/buffers.h"

// Length read (the buffer becomes exactly the file); 0 when nothing was read,
// the buffer then left as it was. Only regular files are read: a pipe or device
// named like a data file is nothing read, and is never waited on. *error gets why nothing was
// read (an errno value: ENOMEM for a file larger than the memory left, EFBIG past 2 GiB;
// 0 for an empty file).
int32_t File_LoadBuf(const std::string& path, ByteBuf& buf, int* error = nullptr);

// True when the whole buffer became the file's contents. Written to a temporary
// file beside the target and renamed over it, so a failed save keeps the old file.
// A large buffer goes in parts of 1 MiB with a yield between them (Work_Yield): the caller
// keeps the buffer as it is meanwhile. An exit in a yield keeps the old file.
bool File_SaveBuf(const std::string& path, const ByteBuf& buf);

// True when no file of that name exists afterwards.
bool File_Delete(const std::string& path);

// True for an existing regular file; the name is taken literally.
bool FileExists(const std::string& path);

// True when every folder of the path exists afterwards (created as needed); errno tells why not.
bool MakeDir(const std::string& path);

std::string GetPath(const std::string& path);
std::string GetFileName(const std::string& path);
std::string GetFileTitle(const std::string& path);
std::string GetFileExt(const std::string& path);
bool IsPKGFile(const std::string& path);
std::string FixPath(const std::string& path);
std::string FormatZero(int32_t number, int32_t width);
