/*
 * Splits 32-bit pixel buffers into layers by alpha, packs them to 16 bits and finds the rectangle
 * their content fills. The three copy routines differ only in the alpha range they hand to one
 * shared filter, and the four edge queries each return one side of the same box scan. The 565
 * conversion and the scan take the last row in memory as row 0, while the copies keep the row
 * order. No state is kept between calls.
 */
#include <algorithm>
#include <cstring>

#include "platform/graphics/pixels.h"
#include "platform/graphics/vxgf.h"

namespace {

// dst = the pixels of src whose alpha lies in [lo, hi], every other pixel all zero.
void CopyByAlpha(uint8_t* dst, size_t dstBytes, const uint8_t* src, size_t srcBytes, uint8_t lo, uint8_t hi)
{
    if (!dst || !src)
        return;
    // Whole pixels that fit both buffers: sizes 10 and 16 give 8. Bytes of dst past that stay as
    // they were.
    const size_t n = std::min(dstBytes, srcBytes) / 4 * 4;
    for (size_t i = 0; i < n; i += 4) {
        const uint8_t a = src[i + 3];
        if (a >= lo && a <= hi)
            std::memcpy(dst + i, src + i, 4);
        else
            std::memset(dst + i, 0, 4);
    }
}

// Tests all four bytes, so a pixel of alpha 0 that still has colour counts as content.
bool Empty(const uint8_t* p) { return (p[0] | p[1] | p[2] | p[3]) == 0; }

// Half-open: x1 and y1 lie one past the last pixel, and all zeros means nothing was found.
struct Box {
    int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// In a 4 x 3 picture whose only pixel is at column 2 of the first row in memory, y is 2 and the
// box {2, 2, 3, 3}.
Box NonEmptyBox(const uint8_t* px, size_t bytes, int32_t width, int32_t height)
{
    Box box;
    if (!px || !Px_Holds(bytes, width, height))
        return box;
    int32_t x0 = width, x1 = 0, y0 = height, y1 = 0;
    const size_t stride = static_cast<size_t>(width) * 4;
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* row = px + static_cast<size_t>(height - 1 - y) * stride;
        int32_t first = 0;
        while (first < width && Empty(row + first * 4))
            ++first;
        if (first == width)
            continue;
        int32_t last = width;
        // Needs no lower bound, as the pixel at first stops it.
        while (Empty(row + (last - 1) * 4))
            --last;
        x0 = std::min(x0, first);
        x1 = std::max(x1, last);
        y0 = std::min(y0, y);
        y1 = y + 1;
    }
    // Any row with content makes x1 at least 1; otherwise the inverted starting values must not
    // get out.
    if (x1 > 0)
        box = {x0, y0, x1, y1};
    return box;
}

} // namespace

void VXGF_TransBuf_Copy_32(uint8_t* dst, size_t dstBytes, const uint8_t* src, size_t srcBytes)
{
    CopyByAlpha(dst, dstBytes, src, srcBytes, 255, 255);
}

void VXGF_TransAlphaBuf_Copy_32(uint8_t* dst, size_t dstBytes, const uint8_t* src, size_t srcBytes)
{
    CopyByAlpha(dst, dstBytes, src, srcBytes, 1, 254);
}

void VXGF_AlphaBuf_Copy_32(uint8_t* dst, size_t dstBytes, const uint8_t* src, size_t srcBytes)
{
    CopyByAlpha(dst, dstBytes, src, srcBytes, 1, 254);
}

void VXGF_ConvertRGBAto565(uint8_t* dst, size_t dstBytes, const uint8_t* src, size_t srcBytes, int32_t width,
                           int32_t height)
{
    if (!dst || !src || !Px_Holds(dstBytes, width, height, 2) || !Px_Holds(srcBytes, width, height))
        return;
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* s = src + static_cast<size_t>(height - 1 - y) * width * 4;
        uint8_t* d = dst + static_cast<size_t>(y) * width * 2;
        for (int32_t x = 0; x < width; ++x, s += 4, d += 2) {
            const uint16_t v = VXGF_Pack565(s[0], s[1], s[2]);
            // Low byte first, whatever the machine's byte order.
            d[0] = static_cast<uint8_t>(v);
            d[1] = static_cast<uint8_t>(v >> 8);
        }
    }
}

int32_t VXGF_GetStartX_32(const uint8_t* px, size_t bytes, int32_t width, int32_t height)
{
    return NonEmptyBox(px, bytes, width, height).x0;
}

int32_t VXGF_GetStartY_32(const uint8_t* px, size_t bytes, int32_t width, int32_t height)
{
    return NonEmptyBox(px, bytes, width, height).y0;
}

// 0 here means an empty or refused picture, whereas a start of 0 may also be a real edge.
int32_t VXGF_GetFinishX_32(const uint8_t* px, size_t bytes, int32_t width, int32_t height)
{
    return NonEmptyBox(px, bytes, width, height).x1;
}

int32_t VXGF_GetFinishY_32(const uint8_t* px, size_t bytes, int32_t width, int32_t height)
{
    return NonEmptyBox(px, bytes, width, height).y1;
}
