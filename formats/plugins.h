// Opening any file or byte buffer as a preview record, by its first bytes, and freeing it.
#pragma once

#include <string>

#include "formats/filetype.h"
#include "formats/pkg.h"
#include "services/buffers.h"

// The file is read once and typed from the bytes read. A GAI gets the same-named
// ".gi" beside it (any case of the extension) as its background.
PluginData Plugin_OpenFile(const std::string& path);
// Nothing for fewer than 4 bytes or a packed block or chunk: Kind Pictures, Count 0.
PluginData Plugin_OpenBuf(const ByteBuf& buf);
// An entry of the open archive, read into buf and opened by Plugin_OpenBuf; a corrupt one
// leaves buf empty and gives the record of no file. A sound plays from the archive's bytes,
// never copied: a stored one where it lies in the file, a packed one from buf, which it takes over.
PluginData Plugin_OpenEntry(int32_t pkg, const PKG_Item& item, ByteBuf& buf);
// Frees the DIBs (a picture that frames share once) or the sound stream and leaves the
// record empty (Kind Empty); a record of Count 0 is left as it is.
void Plugin_Free(PluginData& rec);
// The bytes of the pixels of the record's frames, a shared picture counted once.
int64_t Plugin_Bytes(const PluginData& rec);
