// One image or animation frame in memory.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/graphics/dib.h"
#include "platform/graphics/vxgf.h"

struct ImageBuf {
    int32_t StartX = 0;  // top-left corner in the file's coordinates (GI box, GAI canvas)
    int32_t StartY = 0;
    int32_t Width = 0;
    int32_t Height = 0;
    DibPixels Buf;  // 32-bit BGRA pixels bottom row first, or one palette index a pixel
    std::string FormatName;
    int32_t FrameType = 0;  // GI frame type 0..6
    int32_t TransType = 0;  // 0 opaque, 1 fully transparent pixels only, 2 partial alpha
    int32_t Delay = 0;
    std::vector<uint8_t> Palette;  // 256 entries of red, green, blue, alpha for an indexed image
    int32_t PaletteSize = 0;       // 1024 for an indexed image, else 0
    // The GI stream of a GAI frame of a type that is not drawn (5, 6), kept to be written
    // back; its boxes count from StartX, StartY.
    std::vector<uint8_t> GIStream;
};

// A 32-bit image of the DIB's size and pixels; empty for a DIB without pixels.
ImageBuf ImageBuf_FromDIB(HDIB dib);
// A new 32-bit DIB of the image; 0 for an image without (enough) pixels.
HDIB ImageBuf_ToDIB(const ImageBuf& image);
int32_t ImageBuf_Stride(const ImageBuf& image);
int32_t ImageBuf_RowOffset(const ImageBuf& image, int32_t y);
// Reverses the row order of a 32-bit image in place.
void ImageBuf_FlipV(ImageBuf& image);
// Whether a new picture (or frames) of these bytes fits the room left for frames
// (Memory_FramesRoom) once the frames they replace (freed bytes) are let go; when not,
// refusal becomes why ("Not enough memory: ...").
bool ImageBuf_Fits(int64_t bytes, std::string& refusal, int64_t freed = 0);
// The bytes the frames hold (pixels, kept streams, palettes).
int64_t ImageBuf_Bytes(std::span<const ImageBuf> frames);
