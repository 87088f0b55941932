/*
 * Copies pixels between 32-bit buffers by whole rows, without blending. The two clipped copies
 * share one routine, which counts coordinates from the top left and writes to a destination stored
 * bottom row first; they differ only in the row order assumed for the source. The last function
 * copies a whole image with its rows reversed.
 */
#include <algorithm>
#include <cstring>

#include "platform/graphics/pixels.h"
#include "platform/graphics/vxgf.h"

namespace {

// srcTopDown: the source's first stored row is its top row.
void CopyClip(uint8_t* dst, size_t dstBytes, int32_t x, int32_t y, int32_t dstW, int32_t dstH,
              const uint8_t* src, size_t srcBytes, int32_t srcX, int32_t srcY, int32_t srcW, int32_t srcH,
              bool srcTopDown)
{
    if (!dst || !src || !Px_Holds(dstBytes, dstW, dstH) || !Px_Holds(srcBytes, srcW, srcH))
        return;
    // Shift both origins so that the first copied pixel lies inside both images.
    int64_t dx = x, dy = y, sx = srcX, sy = srcY;
    // The larger overhang is skipped in both images so that they stay aligned: x = -3 with srcX =
    // 1 gives skipX = 3, so dx becomes 0 and sx becomes 4.
    int64_t skipX = std::max<int64_t>({0, -dx, -sx});
    int64_t skipY = std::max<int64_t>({0, -dy, -sy});
    dx += skipX, sx += skipX, dy += skipY, sy += skipY;
    // Zero or negative when the start lies past the right edge of either image, which the check
    // below turns into no copy.
    int64_t w = std::min<int64_t>(dstW - dx, srcW - sx);
    int64_t h = std::min<int64_t>(dstH - dy, srcH - sy);
    if (w <= 0 || h <= 0)
        return;
    for (int64_t j = 0; j < h; ++j) {
        int64_t srcRow = srcTopDown ? sy + j : srcH - 1 - (sy + j);
        // Row 0 from the top of a destination 10 rows high is stored row 9.
        int64_t dstRow = dstH - 1 - (dy + j);
        std::memcpy(dst + (dstRow * dstW + dx) * 4, src + (srcRow * srcW + sx) * 4, static_cast<size_t>(w) * 4);
    }
}

} // namespace

void VXGF_CopyClip_32(uint8_t* dst, size_t dstBytes, int32_t x, int32_t y, int32_t dstW, int32_t dstH,
                      const uint8_t* src, size_t srcBytes, int32_t srcX, int32_t srcY, int32_t srcW, int32_t srcH)
{
    CopyClip(dst, dstBytes, x, y, dstW, dstH, src, srcBytes, srcX, srcY, srcW, srcH, false);
}

void VXGF_CopyClip_Flip_32(uint8_t* dst, size_t dstBytes, int32_t x, int32_t y, int32_t dstW, int32_t dstH,
                           const uint8_t* src, size_t srcBytes, int32_t srcX, int32_t srcY, int32_t srcW,
                           int32_t srcH)
{
    CopyClip(dst, dstBytes, x, y, dstW, dstH, src, srcBytes, srcX, srcY, srcW, srcH, true);
}

void VXGF_VFlipBuf_Copy_32(uint8_t* dst, size_t dstBytes, const uint8_t* src, size_t srcBytes, int32_t width,
                           int32_t height)
{
    if (!dst || !src || !Px_Holds(dstBytes, width, height) || !Px_Holds(srcBytes, width, height))
        return;
    const size_t stride = static_cast<size_t>(width) * 4;
    for (int32_t y = 0; y < height; ++y)
        std::memcpy(dst + static_cast<size_t>(y) * stride, src + static_cast<size_t>(height - 1 - y) * stride,
                    stride);
}
