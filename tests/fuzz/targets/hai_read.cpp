// HAI_Read on any bytes; the frames it gives are whole, and write and read back as they were.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "formats/hai.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<ImageBuf> frames;
    const int32_t n = HAI_Read(ByteBuf(data, data + size), frames);
    if (n == 0)
        return 0;
    ByteBuf file;
    std::vector<ImageBuf> back;
    if (static_cast<size_t>(n) != frames.size() || !HAI_Write(file, frames, n) || HAI_Read(file, back) != n)
        std::abort();
    for (int32_t i = 0; i < n; ++i)
        if (back[i].Width != frames[i].Width || back[i].Height != frames[i].Height ||
            back[i].Buf != frames[i].Buf || back[i].Palette != frames[i].Palette)
            std::abort();
    return 0;
}
