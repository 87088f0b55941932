/*
 * Integer arithmetic for showing and exporting frames, in plain functions that keep no state; the
 * fit and the placement share View_ZoomedSide, so they round alike.
 */
#include "mainwindow/preview_rules.h"

#include "services/files.h"

int32_t View_FitZoomFor(int32_t w, int32_t h, int32_t bw, int32_t bh, bool stretch)
{
    if (!stretch)
        return 100;
    if (static_cast<int64_t>(w) * h <= 0)
        return 100;
    int32_t z = 100;
    // Counts down to the first zoom that fits: 1000 x 500 in 640 x 480 stops at 64, as 65 would
    // give a width of 650.
    while (z > 0 && (View_ZoomedSide(w, z) > bw || View_ZoomedSide(h, z) > bh))
        --z;
    return z;
}

int64_t View_ZoomedSide(int32_t side, int32_t zoom)
{
    return static_cast<int64_t>(side) * zoom / 100;
}

FramePlacement View_PlaceFrame(int32_t frameW, int32_t frameH, int32_t zoom, int32_t bw, int32_t bh)
{
    FramePlacement p;
    p.w = View_ZoomedSide(frameW, zoom);
    p.h = View_ZoomedSide(frameH, zoom);
    p.surfaceW = bw;
    p.surfaceH = bh;
    if (p.w > bw) {
        p.surfaceW = p.w;
        p.wide = true;
    }
    if (p.h > bh) {
        p.surfaceH = p.h;
        p.tall = true;
    }
    // Centres a smaller frame: 300 wide in 640 starts at 170. A larger one has a surface of its
    // own size and starts at 0.
    p.x = (p.surfaceW >= p.w && p.w > 0) ? (p.surfaceW - p.w) / 2 : 0;
    p.y = (p.surfaceH >= p.h && p.h > 0) ? (p.surfaceH - p.h) / 2 : 0;
    return p;
}

bool View_SurfaceAllowed(int64_t w, int64_t h)
{
    // The sides are tested first, so the product is only formed once neither exceeds the limit.
    return w <= kSurfaceMaxSide && h <= kSurfaceMaxSide && w * h <= kSurfaceMaxPixels;
}

std::string View_FrameFileNameFor(const std::string& path, int32_t frame, int32_t count)
{
    // Archive entries come with "\" between their folders; disk paths with "/".
    const size_t slash = path.find_last_of("\\/");
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string title = GetFileTitle(name);
    // Frame 7 of walk.gai with 12 frames becomes walk_007; a single frame keeps the bare title.
    if (frame >= 0 && count >= 2)
        title += "_" + FormatZero(frame, 3);
    return title;
}
