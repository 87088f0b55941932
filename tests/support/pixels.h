// Pixels of 32-bit images in tests.
#pragma once

#include <cstdint>

#include "formats/imagebuf.h"

// The pixel at (x, y), y counted from the top, as 0xAARRGGBB.
inline uint32_t PixelAt(const ImageBuf& img, int32_t x, int32_t y)
{
    const uint8_t* p = img.Buf.data() + (static_cast<size_t>(img.Height - 1 - y) * img.Width + x) * 4;
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}
