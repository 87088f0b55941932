// GI encode/decode round trip: a picture made from the input, GI_Create, GI_Read, and every
// pixel read back equal to its source within the frame type's precision (abort otherwise).
//
// Input: frame type, crop flag, width (2 bytes), height, origin x and y, the number of
// colours (1 to 16, so the indexed types keep every colour) and their BGRA bytes, then one
// colour index a pixel, top row first; pixels past the input take colour 0.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "formats/gi_decode.h"
#include "formats/gi_encode.h"
#include "support/gi_precision.h"
#include "support/picture.h"

namespace {

[[noreturn]] void Fail(const char* what, int32_t type, int32_t trans, bool crop)
{
    std::fprintf(stderr, "GI round trip: %s (frame type %d, class %d, crop %d)\n", what, type, trans, crop);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 8)
        return 0;
    const int32_t type = data[0] % 5;
    const bool crop = data[1] & 1;
    const int32_t width = 1 + (data[2] | data[3] << 8) % 300, height = 1 + data[4] % 40;
    const size_t colours = 1 + data[7] % 16;
    size_t at = 8;
    std::vector<uint32_t> palette(colours, 0);
    for (uint32_t& c : palette)
        for (int k = 0; k < 4 && at < size; ++k)
            c |= static_cast<uint32_t>(data[at++]) << (8 * k);
    std::vector<uint32_t> px(static_cast<size_t>(width) * height);
    for (uint32_t& p : px)
        p = palette[at < size ? data[at++] % colours : 0];
    const ImageBuf src = Picture(width, height, px, static_cast<int8_t>(data[5]), static_cast<int8_t>(data[6]));
    const int32_t trans = VXGF_DetectTransType(src.Buf.data(), src.Buf.size());

    ByteBuf gi;
    if (GI_Create(gi, src, type, trans, crop) <= 0)
        Fail("nothing written", type, trans, crop);
    ImageBuf back;
    GI_Read(back, gi, 0);
    if (back.FrameType != type)
        Fail("frame type", type, trans, crop);
    // A type-4 picture keeps no origin.
    if (back.Width != src.Width || back.Height != src.Height ||
        back.StartX != (type == 4 ? 0 : src.StartX) || back.StartY != (type == 4 ? 0 : src.StartY))
        Fail("box", type, trans, crop);
    for (int32_t y = 0; y < src.Height; ++y)
        for (int32_t x = 0; x < src.Width; ++x)
            if (!GI_PixelClose(PixelAt(back, x, y), PixelAt(src, x, y), type, trans))
                Fail("pixel", type, trans, crop);
    return 0;
}
