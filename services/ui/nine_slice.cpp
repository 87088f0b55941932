/*
 * Cuts the source and the target rectangle along the same four margins and hands the nine matching
 * pieces to PaintPicture, one after the other. The margins count pixels in both rectangles, which
 * is why the corners keep their size.
 */
#include "services/ui/nine_slice.h"

void PaintNineSlice(SurfaceWidget& target, int32_t x, int32_t y, int32_t width, int32_t height,
                    const Picture& picture, int32_t srcX, int32_t srcY, int32_t srcWidth, int32_t srcHeight,
                    int32_t leftMargin, int32_t rightMargin, int32_t topMargin, int32_t bottomMargin)
{
    const int32_t L = leftMargin, R = rightMargin, T = topMargin, B = bottomMargin;
    const int32_t W = width, H = height, SW = srcWidth, SH = srcHeight;
    struct Piece {
        int32_t x, y, w, h, sx, sy, sw, sh;
    };
    // With a target width of 100, a source width of 30 and side margins of 10, the top edge takes
    // 10 source pixels and spreads them over 80.
    const Piece pieces[] = {
        {x + L, y + T, W - L - R, H - T - B, srcX + L, srcY + T, SW - L - R, SH - T - B}, // centre
        {x + L, y, W - L - R, T, srcX + L, srcY, SW - L - R, T},                         // top edge
        {x, y + T, L, H - T - B, srcX, srcY + T, L, SH - T - B},                         // left edge
        {x + W - R, y + T, R, H - T - B, srcX + SW - R, srcY + T, R, SH - T - B},         // right edge
        {x + L, y + H - B, W - L - R, B, srcX + L, srcY + SH - B, SW - L - R, B},         // bottom edge
        {x, y, L, T, srcX, srcY, L, T},                                                   // top-left
        {x + W - R, y, R, T, srcX + SW - R, srcY, R, T},                                  // top-right
        {x, y + H - B, L, B, srcX, srcY + SH - B, L, B},                                  // bottom-left
        {x + W - R, y + H - B, R, B, srcX + SW - R, srcY + SH - B, R, B},                 // bottom-right
    };
    // Sizes are not checked here. On a target narrower than both side margins the centre width
    // turns negative and the corners overlap, the right one painted over the left.
    for (const Piece& p : pieces)
        target.PaintPicture(picture, p.x, p.y, p.w, p.h, p.sx, p.sy, p.sw, p.sh);
}
