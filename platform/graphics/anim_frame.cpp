/*
 * Compares two equally sized 32-bit frames pixel by pixel and writes to the output only the
 * current pixels that differ from the previous ones, returning how many it wrote.
 */
#include <cstring>

#include "platform/graphics/pixels.h"
#include "platform/graphics/vxgf.h"

int64_t VXGF_AnimFrame_Build_32(uint8_t* dst, size_t dstBytes, const uint8_t* prev, size_t prevBytes,
                                const uint8_t* cur, size_t curBytes, int32_t width, int32_t height)
{
    if (!dst || !prev || !cur || !Px_Holds(dstBytes, width, height) || !Px_Holds(prevBytes, width, height) ||
        !Px_Holds(curBytes, width, height))
        return -1;
    const size_t n = static_cast<size_t>(width) * static_cast<size_t>(height);
    int64_t copied = 0;
    for (size_t i = 0; i < n; ++i) {
        uint32_t p, c;
        std::memcpy(&p, prev + i * 4, 4);
        std::memcpy(&c, cur + i * 4, 4);
        if (p != c) {
            // Where the frames agree nothing is written, so dst keeps what it held before.
            std::memcpy(dst + i * 4, &c, 4);
            ++copied;
        }
    }
    return copied;
}
