// GAI_ReadFrames on any bytes; every frame it gives holds the pixels of its size.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "formats/gai.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<ImageBuf> frames;
    int32_t startX = 0, startY = 0, width = 0, height = 0, haveBg = 0;
    const int32_t n = GAI_ReadFrames(ByteBuf(data, data + size), frames, startX, startY, width, height, haveBg);
    if (n < 0 || static_cast<size_t>(n) > frames.size())
        std::abort();
    for (const ImageBuf& f : frames)
        if (!fuzz::WholePicture(f))
            std::abort();
    return 0;
}
