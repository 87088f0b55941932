// Moving a GI stream to a new place in the game's coordinates.
#pragma once

#include <cstdint>

#include "services/buffers.h"

// Adds (dx, dy) in place to the stream's header box (StartX, StartY, FinishX,
// FinishY) and to the rectangle (left, top, right, bottom) of each layer entry the
// header names, up to the layers of its frame type and those the buffer holds whole.
// False, and nothing changed, for a buffer without the GI tag or a whole header box,
// or when a moved value would leave 32 bits.
bool GI_MoveBoxes(ByteBuf& gi, int64_t dx, int64_t dy);
