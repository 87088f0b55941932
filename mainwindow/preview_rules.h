// The viewer's sizing rules, free of widgets: the zoom a picture opens at, where a
// zoomed frame sits in its border, how large a zoomed surface may grow, and the
// default names of exported frames.
#pragma once

#include <cstdint>
#include <string>

// The zoom ladder's ends: zoom in stops at kZoomMax, zoom out works from kZoomOutMin.
constexpr int32_t kZoomMax = 1000;
constexpr int32_t kZoomOutMin = 13;

// The surface a zoomed frame is drawn on may not pass these (a 2000 x 2000 frame at
// 1000 % would be 1.6 GB of pixels).
constexpr int32_t kSurfaceMaxSide = 32767;
constexpr int64_t kSurfaceMaxPixels = 64LL * 1024 * 1024;

constexpr const char* kMsgCantZoom = "Can't zoom more, image is to large.";

// The zoom to open a w x h frame with in a border of inner size bw x bh: 100 without
// stretching or for an empty frame, else the largest z <= 100 at which
// w * z \ 100 <= bw and h * z \ 100 <= bh (0 when not even 1 % fits).
int32_t View_FitZoomFor(int32_t w, int32_t h, int32_t bw, int32_t bh, bool stretch);

// A side zoomed: side * zoom \ 100, in 64 bits (never wraps).
int64_t View_ZoomedSide(int32_t side, int32_t zoom);

// Where a zoomed frame and its surface go inside a border of inner size bw x bh.
struct FramePlacement {
    int64_t w = 0, h = 0;               // the zoomed frame
    int64_t surfaceW = 0, surfaceH = 0;  // the surface: the inner size, or larger
    int64_t x = 0, y = 0;               // the frame's top-left on the surface
    bool wide = false, tall = false;    // larger than the border (drag-scrolling)
    bool Draggable() const { return wide || tall; }
};
FramePlacement View_PlaceFrame(int32_t frameW, int32_t frameH, int32_t zoom, int32_t bw, int32_t bh);

// The surface may be made at this size.
bool View_SurfaceAllowed(int64_t w, int64_t h);

// The export name, without folder and extension: the path's title, and for a file of
// two or more frames "_" and the frame index with at least three digits. Inner paths
// of archives split on "\" as well as "/".
std::string View_FrameFileNameFor(const std::string& path, int32_t frame, int32_t count);
