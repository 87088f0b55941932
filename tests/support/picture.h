// 32-bit test pictures written and read as 0xAARRGGBB values, top row first.
#pragma once

#include <cstdint>
#include <vector>

#include "formats/imagebuf.h"
#include "support/picture_of.h"

// A w x h picture at (sx, sy) of the pixels given top row first.
inline ImageBuf Picture(int32_t w, int32_t h, const std::vector<uint32_t>& topDown, int32_t sx = 0, int32_t sy = 0)
{
    return PictureOf(w, h, topDown, sx, sy);
}

// The pixel at x and y counted from the top.
inline uint32_t PixelAt(const ImageBuf& img, int32_t x, int32_t y)
{
    const uint8_t* p = img.Buf.data() + (static_cast<size_t>(img.Height - 1 - y) * img.Width + x) * 4;
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}
