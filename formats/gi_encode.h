// GI streams from 32-bit pictures: the layer split, the header and layer table,
// and the encodings of each frame type.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "formats/imagebuf.h"
#include "services/buffers.h"

// Encodes the picture as a GI stream of the frame type and transparency class
// (0 opaque, 1 fully transparent pixels only, 2 partial alpha) into out, cropping
// the layers of types 0 to 3 to their non-empty boxes when cropNull is set and the
// picture has transparency. A layered type (1 to 4) given class 0 takes the class of
// the pixels, at least 1. Returns the stream length; 0, with out unchanged, for a picture
// without pixels, a frame type other than 0 to 4, a class other than 0 to 2, or a
// picture too large for a stream of 32-bit sizes.
int32_t GI_Create(ByteBuf& out, const ImageBuf& picture, int32_t frameType, int32_t transType, bool cropNull);
// Whether the picture's edges (StartX + Width, StartY + Height) stay within 32 bits, as
// the box of a stream must.
bool GI_BoxFits(const ImageBuf& picture);

// Writes the header of the box and the layers of the frame type (0 to 4, layers as
// GI_Create makes them); returns the stream length, to which out is cut.
int32_t GI_Write(ByteBuf& out, const std::vector<ImageBuf>& layers, int32_t startX, int32_t startY,
                 int32_t width, int32_t height, int32_t frameType, int32_t bytesPerPixel);
// Frame type 0: entry 1 and the layer's pixels, 5:6:5 (2 bytes) or 32-bit (4), top row first.
int32_t GI_Encode565(ByteBuf& out, const ImageBuf& layer, int32_t bytesPerPixel);
// Frame type 4: entries 1 and 2, the index bytes and the palette.
int32_t GI_EncodeIndexed(ByteBuf& out, const ImageBuf& layer);

// Palette indexes (top row first) and 1024-byte palette of a 32-bit picture; StartX, StartY 0.
ImageBuf GI_ToIndexed8(const ImageBuf& picture);
// GI_ToIndexed8 with the indexes in the alpha bytes of a 32-bit buffer (bottom row first).
ImageBuf GI_Quantize(const ImageBuf& layer);
// The picture cut to the box of its non-empty pixels; an empty image when it has none.
ImageBuf ImageBuf_Crop(const ImageBuf& picture);

int16_t RGBto565(uint8_t blue, uint8_t green, uint8_t red);
// Writes 16 bits at pos, low byte first; nothing when they do not fit.
void Buf_WriteWord(ByteBuf& buf, int32_t pos, int16_t value);
// Position of the entry of layer 1, 2 or 3; 0 for any other number.
int32_t GI_LayerEntryPos(int32_t layer);
// Layers of a frame type; 0 for an unknown type.
int32_t GI_LayerCount(int32_t frameType);

// --- Run-encoded layer streams (frame types 1 to 3) ---------------------------

// Frame types 1 and 2: the entries and streams of the layers; returns the stream length.
int32_t GI_EncodeType12(ByteBuf& out, const std::vector<ImageBuf>& layers, int32_t layerCount);
// Frame type 3: both layers indexed, with their palettes; returns the stream length.
int32_t GI_EncodeType3(ByteBuf& out, const std::vector<ImageBuf>& layers);
// The stream of one layer (sub-header and rows, top row first) in stream; returns its
// length, 0 with an empty stream when the pixels do not hold width x height.
// pixelBytes 2: premultiplied 5:6:5 colour; 1: AlphaTo6 of the alpha, or with indexFlag the alpha byte itself.
int32_t GI_EncodeRows(ByteBuf& stream, std::span<const uint8_t> pixels, int32_t width, int32_t height, int32_t pixelBytes,
                      bool indexFlag);
// One row from pixels at rowOffset into out at position; returns the bytes written,
// 0 when the row or the room for its longest form does not fit.
int32_t GI_EncodeRow(ByteBuf& out, int32_t position, std::span<const uint8_t> pixels, int32_t rowOffset, int32_t width,
                     int32_t pixelBytes, bool indexFlag);
// a over b at alpha: (255 - alpha) * a / 255 + b * alpha / 255, rounded.
uint8_t BlendByte(uint8_t a, uint8_t b, uint8_t alpha);
// 0 is opaque, 63 transparent.
uint8_t AlphaTo6(uint8_t alpha);
