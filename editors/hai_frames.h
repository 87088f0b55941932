// The HAI frame pipeline: any frame brought into the form the HAI writer takes,
// 128 x 128 pixels of one index each and a 1024-byte palette (fitted to the size,
// then quantised).
#pragma once

#include <cstdint>

#include "formats/imagebuf.h"

constexpr int32_t kHaiSide = 128;
constexpr int32_t kHaiPaletteBytes = 1024;

// 128 x 128 with a 1024-byte palette and whole buffers: what the lists take as it is.
bool HAICR_FrameReady(const ImageBuf& frame);
// The frame's 32-bit pixels (bottom row first): an indexed frame through its
// palette. Empty when the frame's buffers do not hold its pixels.
ImageBuf HAICR_To32(const ImageBuf& frame);
// A 32-bit frame rescaled to 128 x 128 (32-bit); empty when it cannot be.
ImageBuf HAICR_ScaleTo128(const ImageBuf& frame);
// A 32-bit 128 x 128 frame as indexes and a palette; empty when it is not one.
ImageBuf HAICR_ToIndexed(const ImageBuf& frame);
// Any frame in the writer's form; empty when it has no usable pixels.
ImageBuf HAICR_Normalise(const ImageBuf& frame);
