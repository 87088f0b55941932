/*
 * Draws DIBs, raw pixel buffers, bitmaps and text onto a device context. Most of the work is in
 * DrawBitmapEx, which either hands a plain copy to StretchImage or clips the rectangle and blends
 * it pixel by pixel, while the other drawing calls pass theirs on to the platform's functions.
 */
#include "services/ui/ddraw.h"

#include <algorithm>

#include "platform/ui/colors.h"
#include "platform/ui/vxgf_draw.h"

void DrawDibStretched(HDC dc, int32_t x, int32_t y, HDIB dib, int32_t width, int32_t height, uint32_t backColour)
{
    const int32_t w = VXGF_DIB_GetWidth(dib), h = VXGF_DIB_GetHeight(dib);
    if (!dc || w <= 0 || h <= 0)
        return;
    MemoryDC memory(w, h);
    VXGF_DIB_DrawFast(&memory, 0, 0, dib, backColour);
    StretchBlt(dc, x, y, width, height, &memory, 0, 0, w, h);
}

void DrawBufFast(HDC dc, int32_t x, int32_t y, std::span<const uint8_t> pixels, int32_t width, int32_t height,
                 uint32_t backColour)
{
    VXGF_DrawBuf_Fast_32(dc, x, y, pixels.data(), pixels.size(), width, height, backColour);
}

int32_t Grey3(int32_t r, int32_t g, int32_t b)
{
    // The colour 30, 60, 90 averages 60 and gives 140; averages above 175 end at 255.
    return std::min(255, RoundEven((static_cast<double>(r) + g + b) / 3.0 + 80.0));
}

void DrawBitmapEx(HDC dc, int32_t x, int32_t y, int32_t width, int32_t height, HBITMAP bitmap, int32_t srcX,
                  int32_t srcY, int32_t flags, uint32_t keyColour, int32_t opacity)
{
    if (!dc || !bitmap)
        return;
    const QImage& src = bitmap->image;
    const int32_t bw = src.width(), bh = src.height();
    if (srcX >= bw || srcY >= bh)
        return;
    QImage& dst = dc->Pixels();
    // Such a bitmap skips the plain copy even when flags is 0, because its own alpha has to be
    // blended.
    const bool alphaBitmap = bitmap->bpp == 32 && bitmap->ownPixels;
    if (!alphaBitmap && flags == 0) {
        // A plain copy, as given: no clipping to the bitmap, no stand-in for a zero size.
        StretchImage(dst, QRect(x, y, width, height), src, QRect(srcX, srcY, width, height));
        dc->Changed();
        return;
    }
    if (width == 0)
        width = bw;
    if (height == 0)
        height = bh;
    if (srcX < 0) {
        // A negative start moves the target along with it: srcX -3, x 5 and width 10 become srcX
        // 0, x 8 and width 7.
        width += srcX;
        x -= srcX;
        srcX = 0;
    }
    if (srcY < 0) {
        height += srcY;
        y -= srcY;
        srcY = 0;
    }
    width = std::min(width, bw - srcX);
    height = std::min(height, bh - srcY);
    if (width <= 0 || height <= 0)
        return;
    opacity = std::min(opacity, 255);
    const uint32_t key = ToQRgb(keyColour) & 0xFFFFFF;
    for (int32_t r = 0; r < height; ++r) {
        if (y + r < 0 || y + r >= dst.height())
            continue;
        // Both images are read as 32-bit pixels here, whatever bpp says, so their lines must be
        // stored that way.
        const auto* in = reinterpret_cast<const uint32_t*>(src.constScanLine(srcY + r)) + srcX;
        auto* out = reinterpret_cast<uint32_t*>(dst.scanLine(y + r));
        for (int32_t c = 0; c < width; ++c) {
            if (x + c < 0 || x + c >= dst.width())
                continue;
            uint32_t s = in[c];
            int32_t alpha = bitmap->bpp == 32 ? static_cast<int32_t>(s >> 24) : 255;
            // The key is compared with the source colour before grey changes it, and without the
            // alpha byte.
            if ((flags & kDrawKey) && (s & 0xFFFFFF) == key)
                alpha = 0;
            if (alpha == 0)
                continue;
            // An opacity of 0 or less leaves alpha as it is; 128 on an opaque pixel gives alpha
            // 128.
            if ((flags & kDrawOpacity) && opacity > 0)
                alpha = RoundEven(alpha * opacity / 255.0);
            if (flags & kDrawGrey) {
                const uint32_t grey =
                    static_cast<uint32_t>(Grey3((s >> 16) & 0xFF, (s >> 8) & 0xFF, s & 0xFF));
                s = (grey << 16) | (grey << 8) | grey;
            }
            if (alpha == 255) {
                out[x + c] = 0xFF000000u | (s & 0xFFFFFF);
            } else if (alpha > 0) {
                // Each channel is weighted by alpha: 200 in the target under 100 at alpha 64 gives
                // 149.8 + 25.1, rounded to 175. The result is written as opaque.
                const uint32_t d = out[x + c];
                uint32_t mixed = 0xFF000000u;
                for (int shift = 0; shift < 24; shift += 8) {
                    const double dc8 = (d >> shift) & 0xFF, sc8 = (s >> shift) & 0xFF;
                    mixed |= static_cast<uint32_t>(RoundEven(dc8 * (255 - alpha) / 255.0 + sc8 * alpha / 255.0))
                             << shift;
                }
                out[x + c] = mixed;
            }
        }
    }
    dc->Changed();
}

void DrawTextBox(HDC dc, int32_t x, int32_t y, int32_t width, int32_t height, const std::string& text,
                 uint32_t format)
{
    QRect rect(x, y, width, height);
    DrawText(dc, text, rect, format);
}
