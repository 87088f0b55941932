// GI_Read on any bytes, onto a new image and onto a small canvas.
#include <cstddef>
#include <cstdint>

#include "formats/gi_decode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const ByteBuf buf(data, data + size);
    ImageBuf fresh;
    GI_Read(fresh, buf, 0);
    ImageBuf canvas;
    canvas.StartX = 3, canvas.StartY = -2, canvas.Width = 9, canvas.Height = 7;
    canvas.Buf.assign(9 * 7 * 4, 0x40);
    GI_Read(canvas, buf, 0);
    return 0;
}
