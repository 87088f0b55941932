// Packed blocks ("ZL01" tag, unpacked size, zlib stream) and chunk runs: for
// each piece of 65536 source bytes a 32-bit block length, then a "ZL02" block.
#pragma once

#include <cstdint>

#include "services/buffers.h"

constexpr int32_t kZL01 = 0x31304C5A;  // "ZL01" as a little-endian Long
constexpr int32_t kZL02 = 0x32304C5A;  // "ZL02"
constexpr int32_t kZLChunk = 65536;
// No deflate stream unpacks to more than this many bytes per stream byte.
constexpr int64_t kZLMaxRatio = 1032;

// Unpacks the block at pos of src into dst, which becomes exactly its unpacked
// size. length is how many bytes from pos the block may take, -1 the whole
// buffer. False, and dst empty, when the block does not lie in src, its size is
// below 0 or above what its stream can hold, or the stream does not unpack to
// exactly that size. Junk that claims a large size fails before that much is made.
bool ZLib_UnPackBlock(ByteBuf& dst, const ByteBuf& src, int32_t length, int32_t pos);

// Packs the whole src into one "ZL01" block in dst. False when it cannot be packed.
bool ZLib_PackBlock(ByteBuf& dst, const ByteBuf& src);

// Packs src into a chunk run in dst and returns its length; yields to the
// message loop after every chunk. -1, and dst empty, when the run would pass 2^31 - 1 bytes.
int32_t ZLib_PackChunks(ByteBuf& dst, const ByteBuf& src);
