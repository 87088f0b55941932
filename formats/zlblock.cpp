#include "formats/zlblock.h"

#include <algorithm>

#include "platform/graphics/vxgf.h"
#include "services/work.h"

namespace {

// Room for the packed form of n bytes: n + 1 % + 20, as the block writers have always sized it.
size_t PackRoom(size_t n) { return static_cast<size_t>(RoundEven(static_cast<double>(n) * 0.01)) + n + 20; }

} // namespace

bool ZLib_UnPackBlock(ByteBuf& dst, const ByteBuf& src, int32_t length, int32_t pos)
{
    dst.clear();
    if (length == -1)
        length = ArraySize(src);
    if (pos < 0 || length < 8 || pos > ArraySize(src))
        return false;
    const int64_t blockBytes = std::min<int64_t>(length, ArraySize(src) - int64_t{pos});
    if (blockBytes < 8)
        return false;
    const int32_t n = Buf_ReadLong(src, pos + 4);
    if (n < 0 || n > kZLMaxRatio * (blockBytes - 8))
        return false;
    dst.resize(static_cast<size_t>(n));
    if (VXGF_ZLib_UnCompress(dst.data(), dst.size(), src.data() + pos, static_cast<size_t>(blockBytes)) != n) {
        dst.clear();
        return false;
    }
    return true;
}

bool ZLib_PackBlock(ByteBuf& dst, const ByteBuf& src)
{
    dst.resize(PackRoom(src.size()));
    const int32_t m = VXGF_ZLib_Compress(dst.data(), dst.size(), src.data(), src.size());
    dst.resize(m > 0 ? static_cast<size_t>(m) + 8 : 0);
    return m > 0;
}

int32_t ZLib_PackChunks(ByteBuf& dst, const ByteBuf& src)
{
    const size_t n = src.size();
    const size_t chunks = (n + kZLChunk - 1) / kZLChunk;
    dst.resize(PackRoom(n) + 4 * chunks);
    size_t p = 0;
    for (size_t i = 0; i < chunks; ++i) {
        const size_t piece = std::min<size_t>(kZLChunk, n - i * kZLChunk);
        const int32_t m = VXGF_ZLib_Compress2(dst.data() + p + 4, dst.size() - p - 4, src.data() + i * kZLChunk, piece);
        if (m <= 0 || p + 12 + static_cast<size_t>(m) > INT32_MAX) {
            dst.clear();
            return -1;
        }
        Buf_WriteLong(dst, static_cast<int32_t>(p), m + 8);
        p += static_cast<size_t>(m) + 12;
        Work_Yield();
    }
    dst.resize(p);
    return static_cast<int32_t>(p);
}
