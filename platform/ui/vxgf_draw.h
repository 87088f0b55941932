// The graphics library's drawing onto device contexts. DIBs and buffers are 32-bit
// pixels (blue, green, red, alpha), bottom row first; drawing is clipped to the target.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/graphics/vxgf.h"
#include "platform/ui/dc.h"

// The DIB at (x, y), blended by its alpha over what lies below. width and height
// limit the part drawn from its top-left; 0 draws the whole DIB.
void VXGF_DIB_Draw(HDC dc, int32_t x, int32_t y, HDIB dib, int32_t width = 0, int32_t height = 0);
// The DIB at (x, y) over backColour (0x00BBGGRR): every pixel of its rectangle is painted.
void VXGF_DIB_DrawFast(HDC dc, int32_t x, int32_t y, HDIB dib, uint32_t backColour);
// A buffer of width x height pixels at (x, y) over backColour.
void VXGF_DrawBuf_Fast_32(HDC dc, int32_t x, int32_t y, const uint8_t* pixels, size_t bytes, int32_t width,
                          int32_t height, uint32_t backColour);
// A buffer blended by its alpha over what lies below.
void VXGF_DrawBufGDI_32(HDC dc, int32_t x, int32_t y, const uint8_t* pixels, size_t bytes, int32_t width,
                        int32_t height);
