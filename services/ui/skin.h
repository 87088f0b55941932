// The main window's skin: caption bar and frame painted from the skin pictures, the
// program's picture, title and memory label in the caption bar, and the window
// region with rounded top corners.
#pragma once

#include <cstdint>
#include <string>

#include <QRegion>

#include "platform/graphics/vxgf.h"
#include "platform/ui/picture.h"
#include "platform/ui/surface_widget.h"

// What the skin needs of the main window.
class SkinHost {
public:
    virtual ~SkinHost() = default;
    // The window's own surface (the frame is painted on it) and the caption bar
    // picCaption at (0, 0) of it.
    virtual SurfaceWidget& SkinSurface() = 0;
    virtual SurfaceWidget& SkinCaptionBar() = 0;
    // The left edge of the memory gauge prgMem, in caption-bar pixels.
    virtual int32_t SkinMemoryGaugeLeft() = 0;
    virtual std::string SkinCaption() = 0;
    virtual bool SkinMaximized() = 0;
    virtual void SkinSetRegion(const QRegion& region) = 0;
};

// The pictures: each skin picture holds the active look in its top half and the
// inactive one in its bottom half.
struct SkinPictures {
    Picture caption;     // imgCaption
    Picture frameLeft;   // imgFrameLeft
    Picture frameRight;  // imgFrameRight
    Picture frameBottom; // imgFrameBottom
    HDIB mainIcon = 0;   // the program's 16 x 16 picture (g_dibIcons "MAIN"); 0 draws none
};

// The skin pictures of the picture store frmRes and the "MAIN" picture of g_dibIcons
// (empty and 0 until they are loaded).
SkinPictures SkinPictures_FromRes();

constexpr uint32_t kSkinKey = 0xFF00FF; // magenta: cut out of the window

// Paints the skin in the active or inactive look and sets the window region. Nothing
// in it yields, so no other event runs in the middle of a repaint.
void Skin_Draw(SkinHost& host, const SkinPictures& pictures, bool active);

// The window region for the caption bar as painted: the window's rectangle without
// the key-coloured pixels of the top six rows' first and last six columns.
QRegion Skin_Region(SurfaceWidget& captionBar, int32_t width, int32_t height);
