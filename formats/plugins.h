// Opening any file or byte buffer as a preview record, by its first bytes, and freeing it.
#pragma once

#include <string>

#include "formats/filetype.h"
#include "services/buffers.h"

// The file is read once and typed from the bytes read. A GAI gets the same-named
// ".gi" beside it (any case of the extension) as its background.
PluginData Plugin_OpenFile(const std::string& path);
// Nothing for fewer than 4 bytes or a packed block or chunk: Kind Pictures, Count 0.
PluginData Plugin_OpenBuf(const ByteBuf& buf);
// Frees the DIBs or the sound stream and leaves the record empty (Kind Empty);
// a record of Count 0 is left as it is.
void Plugin_Free(PluginData& rec);
