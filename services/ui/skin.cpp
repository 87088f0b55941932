/*
 * Paints the window's skin and derives the window's shape from the painted result. Skin_Draw
 * clears both surfaces, lays the caption and the three frame strips through PaintNineSlice, then
 * reads the caption bar's pixels back: a maximised window has its key-coloured corners filled, any
 * other has them cut from its region. The texts follow, and the host gets the region last.
 */
#include "services/ui/skin.h"

#include <algorithm>

#include "platform/ui/vxgf_draw.h"
#include "resources/frm_res.h"
#include "services/language.h"
#include "services/ui/nine_slice.h"
#include "services/ui/res_icons.h"

SkinPictures SkinPictures_FromRes()
{
    return SkinPictures{frmRes.imgCaption, frmRes.imgFrameLeft, frmRes.imgFrameRight, frmRes.imgFrameBottom,
                        g_dibIcons[kIconMAIN]};
}

namespace {

constexpr int kCornerSize = 6;

// One look of a two-look picture onto a rectangle.
void PaintHalf(SurfaceWidget& target, int32_t x, int32_t y, int32_t w, int32_t h, const Picture& picture, int a,
               int32_t left, int32_t right, int32_t top, int32_t bottom)
{
    if (!picture)
        return;
    // For a picture 60 rows high, a = 0 reads from row 0 and a = 1 from row 30. An odd last row is
    // not used.
    const int32_t half = picture->height() / 2;
    PaintNineSlice(target, x, y, w, h, picture, 0, a * half, picture->width(), half, left, right, top, bottom);
}

// A maximised window has square corners: the key-coloured corner pixels take the
// colour of the first caption pixel below them.
void SquareCorners(SurfaceWidget& bar)
{
    // Works on one column: if rows 0 to 2 hold the key colour, they take the colour of row 3. A
    // column that starts with another colour, or holds the key in all six rows, stays as it is.
    auto fill = [&bar](int x) {
        int below = 0;
        while (below < kCornerSize && bar.Point(x, below) == static_cast<int32_t>(kSkinKey))
            ++below;
        if (below == 0 || below == kCornerSize || bar.Point(x, below) < 0)
            return;
        const uint32_t colour = static_cast<uint32_t>(bar.Point(x, below));
        for (int y = 0; y < below; ++y)
            bar.PSet(x, y, colour);
    };
    const int w = bar.ScaleWidth();
    for (int x = 0; x < std::min(kCornerSize, w); ++x)
        fill(x);
    // Starting no earlier than column 6 keeps the two loops apart on a narrow bar: at width 8 they
    // cover 0 to 5 and 6 to 7.
    for (int x = std::max(kCornerSize, w - kCornerSize); x < w; ++x)
        fill(x);
}

void PrintAt(SurfaceWidget& bar, int x, int y, const std::string& text)
{
    bar.CurrentX = x;
    bar.CurrentY = y;
    bar.Print(text);
}

} // namespace

QRegion Skin_Region(SurfaceWidget& captionBar, int32_t width, int32_t height)
{
    QRegion region(0, 0, width, height);
    // Subtracted, not toggled: on a window narrower than the two corners a pixel
    // seen twice stays cut.
    auto cut = [&](int x0, int x1) {
        for (int y = 0; y < kCornerSize; ++y)
            for (int x = x0; x < x1; ++x)
                if (captionBar.Point(x, y) == static_cast<int32_t>(kSkinKey))
                    region -= QRegion(x, y, 1, 1);
    };
    cut(0, kCornerSize);
    cut(width - kCornerSize, width);
    return region;
}

void Skin_Draw(SkinHost& host, const SkinPictures& pictures, bool active)
{
    SurfaceWidget& surface = host.SkinSurface();
    SurfaceWidget& bar = host.SkinCaptionBar();
    const int32_t W = surface.ScaleWidth(), H = surface.ScaleHeight();
    const int a = active ? 0 : 1;
    const bool maximized = host.SkinMaximized();

    surface.Cls();
    bar.Cls();

    PaintHalf(bar, 0, 0, bar.ScaleWidth(), bar.ScaleHeight(), pictures.caption, a, 10, 10, 14, 1);
    // Of the 4 pixels across, margins 2 and 1 stay unscaled and the one between is the stretched
    // middle. With no top or bottom margin the strip stretches over the full height.
    PaintHalf(surface, 0, 0, 4, H, pictures.frameLeft, a, 2, 1, 0, 0);
    PaintHalf(surface, W - 4, 0, 4, H, pictures.frameRight, a, 1, 2, 0, 0);
    PaintHalf(surface, 0, H - 4, W, 4, pictures.frameBottom, a, 5, 5, 1, 2);
    if (pictures.mainIcon)
        VXGF_DIB_Draw(bar.hDC(), 6, 8, pictures.mainIcon);

    QRegion region(0, 0, W, H);
    // Both branches read painted pixels, so the caption must already be on the bar.
    if (maximized)
        SquareCorners(bar);
    else
        region = Skin_Region(bar, W, H);

    bar.SetFont(FontSpec{"Tahoma", 9});
    const std::string title = host.SkinCaption();
    const int32_t L = host.SkinMemoryGaugeLeft();
    // Measured after SetFont, as the font decides the width. With the gauge at 500 and a label 80
    // wide, the white text starts at 414 and ends 6 pixels before the gauge.
    const int32_t T = bar.TextWidth(g_sLang_Memory);
    // The black copies lie one pixel to the left and right and one row higher, giving the white
    // text a dark edge. They must come first, or they would cover it.
    if (active) {
        bar.SetForeColor(0x000000);
        PrintAt(bar, 25, 7, title);
        PrintAt(bar, 27, 7, title);
        PrintAt(bar, L - T - 7, 7, g_sLang_Memory);
        PrintAt(bar, L - T - 5, 7, g_sLang_Memory);
    }
    bar.SetForeColor(0xFFFFFF);
    PrintAt(bar, 26, 8, title);
    PrintAt(bar, L - T - 6, 8, g_sLang_Memory);

    host.SkinSetRegion(region);
}
