// Drawing helpers onto device contexts: a DIB scaled, a pixel buffer, a bitmap with
// colour key, opacity, grey and alpha, and text in a rectangle. Everything is
// clipped to the target.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "platform/graphics/vxgf.h"
#include "platform/ui/dc.h"
#include "platform/ui/picture.h"
#include "services/buffers.h"

// DrawBitmapEx flags.
constexpr int32_t kDrawKey = 1;     // pixels of the key colour are transparent
constexpr int32_t kDrawOpacity = 2; // alpha scaled by Opacity / 255 (Opacity above 0)
constexpr int32_t kDrawGrey = 4;    // drawn pixels become light grey

// The whole DIB over backColour, scaled (nearest neighbour) to (x, y, width, height).
void DrawDibStretched(HDC dc, int32_t x, int32_t y, HDIB dib, int32_t width, int32_t height, uint32_t backColour);

// width x height pixels laid out as ImageBuf.Buf, unscaled at (x, y) over backColour;
// nothing when the buffer is too short.
void DrawBufFast(HDC dc, int32_t x, int32_t y, std::span<const uint8_t> pixels, int32_t width, int32_t height,
                 uint32_t backColour);

// The part of bitmap from (srcX, srcY) into (x, y, width, height), unscaled, with the
// effects of flags; width or height 0 stands for the bitmap's. Nothing for a zero
// context or bitmap, a start outside the bitmap or an empty clipped rectangle; an
// Opacity above 255 counts as 255.
void DrawBitmapEx(HDC dc, int32_t x, int32_t y, int32_t width, int32_t height, HBITMAP bitmap, int32_t srcX,
                  int32_t srcY, int32_t flags, uint32_t keyColour, int32_t opacity);

// The light grey of a colour: Min(255, round((R + G + B) / 3 + 80)).
int32_t Grey3(int32_t r, int32_t g, int32_t b);

// Text into the rectangle with the DrawText format flags, in the context's font and text colour.
void DrawTextBox(HDC dc, int32_t x, int32_t y, int32_t width, int32_t height, const std::string& text,
                 uint32_t format);
