#include "platform/ui/vxgf_draw.h"

#include <optional>

#include "platform/graphics/dib.h"
#include "platform/ui/colors.h"

namespace {

// Draws the top-left part (w x h when part is empty) of a bottom-up 32-bit buffer of
// w x h at (x, y), each pixel blended by its alpha over the back colour or, without
// one, over the target's pixel.
void DrawBuf(HDC dc, int32_t x, int32_t y, const uint8_t* px, size_t bytes, int32_t w, int32_t h,
             std::optional<uint32_t> back, QSize part = {})
{
    if (!dc || !px || w <= 0 || h <= 0 || static_cast<uint64_t>(w) * static_cast<uint64_t>(h) * 4 > bytes)
        return;
    QImage& img = dc->Pixels();
    if (part.isEmpty())
        part = QSize(w, h);
    const QRect visible = QRect(QPoint(x, y), part.boundedTo(QSize(w, h))).intersected(img.rect());
    if (visible.isEmpty())
        return;
    const uint32_t backRgb = back ? ToQRgb(*back) : 0;
    for (int ty = visible.top(); ty <= visible.bottom(); ++ty) {
        const int row = h - 1 - (ty - y);
        const uint8_t* s = px + (static_cast<size_t>(row) * w + (visible.left() - x)) * 4;
        auto* out = reinterpret_cast<uint32_t*>(img.scanLine(ty)) + visible.left();
        for (int i = 0; i < visible.width(); ++i, s += 4) {
            const uint32_t a = s[3];
            const uint32_t under = back ? backRgb : out[i];
            uint32_t mixed = 0xFF000000u;
            // Target pixels are 0xAARRGGBB: blue in the low byte, as in the buffer.
            for (int c = 0; c < 3; ++c) {
                const uint32_t d = (under >> (8 * c)) & 0xFF;
                mixed |= ((s[c] * a + d * (255 - a) + 127) / 255) << (8 * c);
            }
            out[i] = mixed;
        }
    }
    dc->Changed();
}

} // namespace

void VXGF_DIB_Draw(HDC dc, int32_t x, int32_t y, HDIB dib, int32_t width, int32_t height)
{
    if (const Dib* d = Dib_Get(dib))
        DrawBuf(dc, x, y, d->px.data(), d->px.size(), d->width, d->height, std::nullopt,
                QSize(width > 0 ? width : d->width, height > 0 ? height : d->height));
}

void VXGF_DIB_DrawFast(HDC dc, int32_t x, int32_t y, HDIB dib, uint32_t backColour)
{
    if (const Dib* d = Dib_Get(dib))
        DrawBuf(dc, x, y, d->px.data(), d->px.size(), d->width, d->height, TranslateColor(backColour));
}

void VXGF_DrawBuf_Fast_32(HDC dc, int32_t x, int32_t y, const uint8_t* pixels, size_t bytes, int32_t width,
                          int32_t height, uint32_t backColour)
{
    DrawBuf(dc, x, y, pixels, bytes, width, height, TranslateColor(backColour));
}

void VXGF_DrawBufGDI_32(HDC dc, int32_t x, int32_t y, const uint8_t* pixels, size_t bytes, int32_t width,
                        int32_t height)
{
    DrawBuf(dc, x, y, pixels, bytes, width, height, std::nullopt);
}
