// The nine-slice painter: a skin picture stretched over a rectangle with its borders kept.
#pragma once

#include <cstdint>

#include "platform/ui/picture.h"
#include "platform/ui/surface_widget.h"

// Paints the part (srcX, srcY, srcWidth, srcHeight) of picture over (x, y, width, height)
// of target: corners unscaled, edges stretched along, the centre both ways (nearest
// neighbour, plain copy). A piece of zero or negative size is skipped; the others still paint.
void PaintNineSlice(SurfaceWidget& target, int32_t x, int32_t y, int32_t width, int32_t height,
                    const Picture& picture, int32_t srcX, int32_t srcY, int32_t srcWidth, int32_t srcHeight,
                    int32_t leftMargin, int32_t rightMargin, int32_t topMargin, int32_t bottomMargin);
