// ZLib_UnPackBlock on any bytes, whole and cut short; what unpacks has the block's own
// size, and what packs unpacks to itself.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "formats/zlblock.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const ByteBuf src(data, data + size);
    for (const int32_t length : {-1, static_cast<int32_t>(size / 2)}) {
        ByteBuf dst;
        if (ZLib_UnPackBlock(dst, src, length, 0) ? ArraySize(dst) != Buf_ReadLong(src, 4) : !dst.empty())
            std::abort();
    }
    ByteBuf block, back;
    if (!ZLib_PackBlock(block, src) || !ZLib_UnPackBlock(back, block, -1, 0) || back != src)
        std::abort();
    return 0;
}
