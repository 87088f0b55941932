// 32-bit test pictures built from 0xAARRGGBB values, top row first. Apart from
// picture.h, for tests that also see the resources' Picture type.
#pragma once

#include <cstdint>
#include <vector>

#include "formats/imagebuf.h"

// A w x h picture of the pixels pixel(x, y) gives, y counted from the top.
template <class PixelFn>
ImageBuf PictureOf(int32_t w, int32_t h, PixelFn pixel)
{
    ImageBuf img;
    img.Width = w;
    img.Height = h;
    img.Buf.resize(static_cast<size_t>(w) * h * 4);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const uint32_t c = pixel(x, y);
            uint8_t* p = img.Buf.data() + (static_cast<size_t>(h - 1 - y) * w + x) * 4;
            for (int k = 0; k < 4; ++k)
                p[k] = static_cast<uint8_t>(c >> (8 * k));
        }
    return img;
}

// A w x h picture at (sx, sy) of the pixels given top row first.
inline ImageBuf PictureOf(int32_t w, int32_t h, const std::vector<uint32_t>& topDown, int32_t sx = 0, int32_t sy = 0)
{
    ImageBuf img = PictureOf(w, h, [&](int32_t x, int32_t y) { return topDown[static_cast<size_t>(y) * w + x]; });
    img.StartX = sx;
    img.StartY = sy;
    return img;
}
